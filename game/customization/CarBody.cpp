#include "game/customization/CarBody.h"

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/presentation/GraphicsManager.h"

namespace ovalon {

namespace {
// The plain look of a body until liveries are painted.
constexpr const char* kPlainShader = "Standard";

// The local box of a mesh collider's vertices.
bool MeshBounds(const MeshCollider& collider, Vector3& mn, Vector3& mx) {
  const std::vector<Vector3>& v = collider.vertices();
  if (v.empty()) return false;
  mn = mx = v[0];
  for (const Vector3& p : v) {
    mn = Vector3::Min(mn, p);
    mx = Vector3::Max(mx, p);
  }
  return true;
}
}  // namespace

void CarBody::Start() {
  Initialize();
  if (m_centerOfMassPending) ApplyCenterOfMass();
}

void CarBody::Initialize() {
  if (m_initialized) return;
  m_initialized = true;
  m_transform = transform();

  // 1. The car around the body; its object is active while the body is measured.
  m_rigidbody = GetComponentInParent<Rigidbody>();
  // The car is the object of its rigid body (its physics and drivers sit beside it).
  GameObject* physicsObject = m_rigidbody ? m_rigidbody->gameObject() : nullptr;
  const bool physicsWasActive = physicsObject && physicsObject->activeSelf();
  if (physicsObject && !physicsWasActive) physicsObject->SetActive(true);

  // 2-4. The collision mesh, measured for the centre of mass.
  meshCollider = GetComponentInChildren<MeshCollider>(true);
  meshFilter = meshCollider ? meshCollider->GetComponent<MeshFilter>() : nullptr;
  ApplyCenterOfMass();

  // 5. Front wheels steer on pivots of their own.
  BuildFrontWheelPivots();

  // 6. The floodlight shadow under the car (a body set up before the effects pool starts gets it then).
  GraphicsManager::RequestFloodlightShadows(m_transform, bounds(), m_transform->root()->gameObject()->CompareTag("Player"));

  // 7.
  if (physicsObject && !physicsWasActive) physicsObject->SetActive(false);
}

void CarBody::ApplyCenterOfMass() {
  if (!meshCollider) meshCollider = GetComponentInChildren<MeshCollider>(true);
  if (!m_rigidbody || !meshCollider) return;
  // The casts need the collision mesh in the physics world: a body under a car that is not live yet (a
  // racer waiting in its pool) is measured once it is.
  if (!meshCollider->gameObject()->activeInHierarchy()) {
    m_centerOfMassPending = true;
    return;
  }
  m_centerOfMassPending = false;
  // The mesh only collides while it is measured; the body's box does the colliding.
  const bool wasEnabled = meshCollider->enabled();
  meshCollider->SetEnabled(true);
  Physics::SyncTransforms();
  RaycastHit hit;
  Transform* t = m_transform;
  if (!meshCollider->Raycast(Ray(t->TransformPoint({0, -10, 0}), t->up()), hit, Physics::Infinity)) {
    Log::Error("Bottom cast missed: " + gameObject()->name);
  } else {
    const float bottom = t->InverseTransformPoint(hit.point).y;
    if (!meshCollider->Raycast(Ray(t->TransformPoint({0, 10, 0}), -t->up()), hit, Physics::Infinity)) {
      Log::Error("Top cast missed: " + gameObject()->name);
    } else {
      const float top = t->InverseTransformPoint(hit.point).y;
      // A fifth of the way up the body, taken into the rigid body's frame (the body may sit offset in it).
      const Vector3 point = t->TransformPoint({0, Mathf::Lerp(bottom, top, 0.2f), 0});
      Vector3 c = m_rigidbody->centerOfMass();
      c.y = m_rigidbody->transform()->InverseTransformPoint(point).y;
      m_rigidbody->SetCenterOfMass(c);
    }
  }
  meshCollider->SetEnabled(wasEnabled);
}

void CarBody::BuildFrontWheelPivots() {
  const size_t n = wheels.size();
  isFrontWheel.assign(n, false);
  frontWheelParents.clear();
  if (n == 0) return;
  float averageZ = 0;
  for (Transform* w : wheels) averageZ += m_transform->InverseTransformPoint(w->position()).z;
  averageZ /= static_cast<float>(n);
  for (size_t i = 0; i < n; ++i) {
    Transform* wheel = wheels[i];
    if (!(m_transform->InverseTransformPoint(wheel->position()).z > averageZ)) continue;
    isFrontWheel[i] = true;
    Transform* parent = wheel->parent();
    GameObject* pivot = gameObject()->scene()->CreateGameObject(wheel->gameObject()->name + "_Parent", parent);
    pivot->transform()->SetLocalPositionAndRotation(wheel->localPosition(), Quaternion::identity());
    pivot->transform()->SetSiblingIndex(wheel->GetSiblingIndex());
    wheel->SetParent(pivot->transform(), true);
    frontWheelParents.push_back(pivot->transform());
  }
}

void CarBody::ApplyPlainMaterial() {
  if (!CarMaterial) {
    CarMaterial = std::make_shared<Material>(kPlainShader);
    CarMaterial->SetName(gameObject()->name + " paint");
  }
  CarMaterial->SetColor(plainColor);
  GetComponentsInChildren(renderers, true);
  for (MeshRenderer* r : renderers) {
    if (r->gameObject()->CompareTag("IgnoreMaterial")) continue;
    std::vector<std::shared_ptr<Material>> slots(std::max<size_t>(1, r->materials().size()), CarMaterial);
    r->SetMaterials(std::move(slots));
  }
}

void CarBody::SetSteer(float steerInput) {
  lastFrameSteer = currentFrameSteer;
  currentFrameSteer = steerInput;
}

void CarBody::Update() {
  if (!m_initialized) return;
  if (m_centerOfMassPending) ApplyCenterOfMass();
  const float dt = Time::deltaTime();
  const float target = Mathf::Lerp(lastFrameSteer, currentFrameSteer, static_cast<float>(Time::interpolationFactor()));
  steer = Mathf::MoveTowards(steer, target, kSteerRate * dt);
  // Quaternion::Euler(0, angle, 0) with its two turns by nothing worked out once: the same product, bit for
  // bit, without two sines, two cosines and two normalisations per car and frame.
  static const Quaternion noPitch = Quaternion::AngleAxis(0.0f, Vector3::right());
  static const Quaternion noRoll = Quaternion::AngleAxis(0.0f, Vector3::forward());
  const Quaternion pivotRotation = Quaternion::AngleAxis(steer * kMaxSteerAngle, Vector3::up()) * noPitch * noRoll;
  for (Transform* pivot : frontWheelParents) pivot->SetLocalRotation(pivotRotation);

  // The wheels turning with the road only shows.
  if (!m_rigidbody || wheels.empty() || !Engine::watched()) return;
  const Vector3 velocity = m_rigidbody->velocity();
  const float rearDistance = m_transform->InverseTransformDirection(velocity).z * dt;
  const float frontDistance = frontWheelParents.empty()
                                  ? rearDistance
                                  : frontWheelParents[0]->InverseTransformDirection(velocity).z * dt;
  for (size_t i = 0; i < wheels.size(); ++i) {
    Transform* wheel = wheels[i];
    const float diameter = wheel->localScale().y;
    if (diameter <= 0) continue;
    const float distance = isFrontWheel[i] ? frontDistance : rearDistance;
    wheel->Rotate({distance * 360.0f / (diameter * Mathf::PI), 0, 0});
  }
}

Bounds CarBody::bounds() const {
  Transform* body = ownTransform();
  Vector3 mn, mx;
  Transform* space = nullptr;
  const MeshCollider* mesh = meshCollider ? meshCollider : GetComponentInChildren<MeshCollider>(true);
  if (mesh && MeshBounds(*mesh, mn, mx)) {
    space = mesh->transform();
  } else if (const BoxCollider* box = GetComponentInChildren<BoxCollider>(true)) {
    mn = box->center() - box->size() * 0.5f;
    mx = box->center() + box->size() * 0.5f;
    space = box->transform();
  } else {
    return Bounds(Vector3::zero(), Vector3::zero());
  }
  const Vector3 M = body->InverseTransformPoint(space->TransformPoint(mx));
  const Vector3 m = body->InverseTransformPoint(space->TransformPoint(mn));
  return Bounds({(M.x + m.x) * 0.5f, M.y * 0.5f, (M.z + m.z) * 0.5f}, {M.x - m.x, M.y, M.z - m.z});
}

bool CarBody::GetIsRightWheel(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= isFrontWheel.size() || static_cast<size_t>(i) >= wheels.size()) return false;
  const Transform* wheel = wheels[static_cast<size_t>(i)];
  Transform* body = ownTransform();
  // A wheel below the body (on it or on a steering pivot): its place in the body's frame from the local
  // poses in between, without world matrices.
  Vector3 p = wheel->localPosition();
  for (const Transform* t = wheel->parent(); t; t = t->parent()) {
    if (t == body) return p.x > 0;
    p = t->localRotation() * Vector3::Scale(t->localScale(), p) + t->localPosition();
  }
  return body->InverseTransformPoint(wheel->position()).x > 0;
}

Vector3 CarBody::RearWheelForward() const { return ownTransform()->forward(); }
Vector3 CarBody::RearWheelRight() const { return ownTransform()->right(); }
Vector3 CarBody::RearWheelUp() const { return ownTransform()->up(); }
Vector3 CarBody::FrontWheelForward() const {
  return frontWheelParents.empty() ? RearWheelForward() : frontWheelParents[0]->forward();
}
Vector3 CarBody::FrontWheelRight() const {
  return frontWheelParents.empty() ? RearWheelRight() : frontWheelParents[0]->right();
}
Vector3 CarBody::FrontWheelUp() const {
  return frontWheelParents.empty() ? RearWheelUp() : frontWheelParents[0]->up();
}

void CarBody::DestroyBody() {
  CarMaterial.reset();
  renderers.clear();
  Destroy(gameObject());
}

void CarBody::OnDestroy() { CarMaterial.reset(); }

}  // namespace ovalon
