#include "game/presentation/FloodlightShadows.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/MathExtension.h"
#include "game/core/TrackManager.h"

namespace ovalon {

namespace {

// Two quads per shadow, P0-P3-P4-P1 and P1-P4-P5-P2, for shadow i offset by 6 i.
constexpr int kTemplate[12] = {0, 3, 1, 1, 3, 4, 1, 4, 2, 2, 4, 5};

std::vector<FloodlightShadows*>& Live() {
  static std::vector<FloodlightShadows*> live;
  return live;
}

// Rebuilds every shadow after all other per-frame work (the followers and the cameras have moved).
class ShadowSystem final : public EngineSystem {
 public:
  static constexpr int kOrder = 60;
  void OnLateUpdate() override {
    if (Engine::watched()) FloodlightShadows::ForceUpdateAll();
  }
  void OnReset() override { Live().clear(); }
  void EnsureRegistered() {
    if (m_registered) return;
    m_registered = true;
    Engine::AddSystem(this, kOrder);
  }

 private:
  bool m_registered = false;
};

ShadowSystem& System() {
  static ShadowSystem* system = new ShadowSystem();  // lives as long as the engine's system list
  return *system;
}

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

const std::vector<FloodlightShadows*>& FloodlightShadows::all() { return Live(); }

float FloodlightShadows::angleInterval() const {
  return 2.0f * Mathf::PI / static_cast<float>(std::max(1, trackSegments));
}

void FloodlightShadows::Initialize(Transform* body, const Bounds& bounds) {
  m_body = body;
  if (m_mesh) return;
  m_mesh = std::make_shared<Mesh>("FloodlightShadows");
  m_mesh->MarkDynamic();
  if (auto* filter = GetComponent<MeshFilter>()) filter->SetMesh(m_mesh);
  else gameObject()->AddComponent<MeshFilter>(m_mesh);
  m_renderer = GetComponent<MeshRenderer>();

  const Vector3 c = bounds.center, e = bounds.extents;
  const float m = lengthMultiplier;
  topRight = {c.x + m * e.x, kLift, c.z + m * e.z};
  topLeft = {-(c.x + m * e.x), kLift, c.z + m * e.z};
  bottomLeft = {c.x - m * e.x, kLift, c.z - m * e.z};
  bottomRight = {-(c.x - m * e.x), kLift, c.z - m * e.z};

  const int count = std::max(0, shadowCount);
  m_vertices.assign(static_cast<size_t>(count) * 6, Vector3::zero());
  m_colors.assign(m_vertices.size(), Color::white());
  std::vector<int> triangles;
  triangles.reserve(static_cast<size_t>(count) * 12);
  for (int i = 0; i < count; ++i)
    for (int k : kTemplate) triangles.push_back(k + 6 * i);
  m_mesh->SetVertices(m_vertices);
  m_mesh->SetColors(m_colors);
  m_mesh->SetTriangles(triangles);
}

void FloodlightShadows::Join() {
  if (m_joined) return;
  m_joined = true;
  Live().push_back(this);
  System().EnsureRegistered();
}

void FloodlightShadows::Start() { Join(); }

void FloodlightShadows::OnDestroy() {
  auto& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  m_joined = false;
  if (m_mesh) {
    if (auto* filter = GetComponent<MeshFilter>(); filter && filter->mesh() == m_mesh) filter->SetMesh(nullptr);
    m_mesh.reset();
  }
}

void FloodlightShadows::ForceUpdateAll() {
  // A body gone destroys its shadow (later, at the end of the frame): the list stays as it is meanwhile.
  const auto& live = Live();
  for (size_t i = 0; i < live.size(); ++i) live[i]->Rebuild();
}

bool FloodlightShadows::shown() const { return m_renderer && m_renderer->enabled(); }

void FloodlightShadows::Hide() {
  if (m_renderer && m_renderer->enabled()) m_renderer->SetEnabled(false);
}

void FloodlightShadows::Rebuild() {
  if (!m_mesh || isPendingDestroy() || gameObject()->isPendingDestroy()) return;
  Transform* body = m_body.get();
  // 1. The body gone: so is its shadow. Inactive: hidden.
  if (!body) {
    Hide();
    Destroy(gameObject());
    return;
  }
  if (!body->gameObject()->activeInHierarchy()) return Hide();
  // 2. Too far from the camera.
  const Camera* camera = Camera::main();
  const Vector3 bodyPosition = body->position();
  if (!camera) return Hide();
  const float d2 = (camera->transform()->position() - bodyPosition).sqrMagnitude();
  if (d2 > SQR_HIDE_DISTANCE) return Hide();
  const TrackManager* track = TrackManager::instance;
  if (!track) return Hide();
  // 3. The ground below.
  RaycastHit hit;
  if (!Physics::Raycast(bodyPosition + Vector3::up(), Vector3::down(), hit, 4.0f, groundLayers)) return Hide();

  // 4. Shown, faded by distance and by height.
  if (m_renderer && !m_renderer->enabled()) m_renderer->SetEnabled(true);
  const float fadeStart = SQR_HIDE_DISTANCE * 0.8f;  // 4500
  const float a = Mathf::Clamp01(1.0f - (d2 - fadeStart) / (SQR_HIDE_DISTANCE - fadeStart));
  const float b = Mathf::Clamp01(1.0f - (hit.distance - 2.0f));

  // 5. On the ground, facing the way the body does, scaled like it.
  Transform* t = transform();
  Vector3 up = hit.normal;
  t->SetPositionAndRotation(hit.point, MathExtension::YLookRotation(body->forward(), up));
  t->SetLocalScale(body->lossyScale());

  // 6. The light's way: across the track towards the infield.
  const Vector3 position = t->position();
  Vector3 ahead = track->GetLookPointAhead(position, Mathf::PI / 180.0f) - position;
  ahead.y = 0;
  const Vector3 light = (Quaternion::Euler(0, -90.0f, 0) * ahead).normalized();

  // 7. The player's shadows follow the ground out to their far end.
  if (accurateRaycasting) {
    RaycastHit far;
    if (Physics::Raycast(position + light * shadowLength + Vector3::up() * 4.0f, Vector3::down(), far, 10.0f,
                         groundLayers)) {
      up = (hit.normal + far.normal).normalized();
      t->SetRotation(MathExtension::YLookRotation(body->forward(), up));
    }
  }

  // 8. Where in its sweep the car is.
  const float interval = angleInterval();
  const float phi = MathExtension::mod(track->GetTheta(position), interval);

  // 9. Each shadow.
  const int count = static_cast<int>(m_vertices.size() / 6);
  const float length = std::max(shadowLength, 1e-4f);
  for (int i = 0; i < count; ++i) {
    const float sweep = MathExtension::mod(phi / interval + static_cast<float>(i) / static_cast<float>(count), 1.0f);
    const float angle = Mathf::LerpUnclamped(-maxAngle, maxAngle, sweep);
    Vector3 s = t->InverseTransformDirection(Quaternion::Euler(0, angle, 0) * light);
    s.y = 0;
    s = s.normalized();
    const float strength = a * b * (1.0f - std::fabs(sweep - 0.5f) * 2.0f);

    // The corner that reaches furthest along the light is dropped; the one opposite it is P1. Ties go to
    // the first in this order.
    const Vector3* corners[4] = {&topLeft, &bottomLeft, &topRight, &bottomRight};
    int top = 0;
    float best = Vector3::Dot(s, *corners[0]);
    for (int k = 1; k < 4; ++k) {
      const float p = Vector3::Dot(s, *corners[k]);
      if (p > best) {
        best = p;
        top = k;
      }
    }
    Vector3 P0, P1, P2;
    switch (top) {
      case 0: P0 = bottomLeft, P1 = bottomRight, P2 = topRight; break;   // topLeft
      case 1: P0 = bottomRight, P1 = topRight, P2 = topLeft; break;      // bottomLeft
      case 2: P0 = topLeft, P1 = bottomLeft, P2 = bottomRight; break;    // topRight
      default: P0 = topRight, P1 = topLeft, P2 = bottomLeft; break;      // bottomRight
    }
    const float w = Vector3::Dot(s, P1);
    Vector3* v = &m_vertices[static_cast<size_t>(i) * 6];
    v[0] = P0;
    v[1] = P1;
    v[2] = P2;
    v[3] = P0 + s * (shadowLength - (Vector3::Dot(s, P0) - w));
    v[4] = P1 + s * shadowLength;
    v[5] = P2 + s * (shadowLength - (Vector3::Dot(s, P2) - w));
    Color* c = &m_colors[static_cast<size_t>(i) * 6];
    for (int k = 0; k < 6; ++k)
      c[k] = Mix(Color::white(), SHADOW_COLOR, strength * (1.0f - (Vector3::Dot(s, v[k]) - w) / length));
  }
  // 10.
  m_mesh->SetVertices(m_vertices);
  m_mesh->SetColors(m_colors);
}

}  // namespace ovalon
