/*
 * Keeps a fixed pool of flat quads that are laid on the road as oil or cracks, grow, stay and
 * shrink, then return to the pool. Initialize must run first, since it builds the patches that
 * SpawnDecal hands out. Each patch sits in exactly one of two lists, unused or used, and moves
 * between them on spawning, expiry or PoolAllDecals. Update drives the size from the remaining
 * lifetime alone.
 */
#include "game/spawning/GroundDecals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Geometry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/spawning/RequestMarker.h"

namespace ovalon {

namespace {

const char* DecalName(DecalTypes type) { return type == DecalTypes::Oil ? "Oil" : "Cracks"; }

}  // namespace

float GroundDecals::SizeAt(float lifeTime) {
  return (1.0f - std::max(0.0f, std::fabs(1.5f - lifeTime) - 1.3f) / 0.2f) * DefaultSize;
}

// Here s is half the side length. The corner order must match the UVs and triangles set up in
// Initialize.
void GroundDecals::WriteVertices(Mesh& mesh, float s) {
  const std::array<Vector3, 4> vertices{Vector3{-s, 0, -s}, Vector3{s, 0, -s}, Vector3{-s, 0, s}, Vector3{s, 0, s}};
  mesh.SetVertices(vertices);
}

void GroundDecals::Initialize() {
  // Registered before the early return, so a repeated call renews the oil query without building a
  // second set of patches.
  CarPhysics::oilQuery.Set(this, scene());
  if (m_initialized) return;
  m_initialized = true;
  m_unusedDecals.reserve(DecalLimit);
  m_usedDecals.reserve(DecalLimit);
  static constexpr std::array<Vector3, 4> normals{Vector3{0, 1, 0}, Vector3{0, 1, 0}, Vector3{0, 1, 0},
                                                  Vector3{0, 1, 0}};
  static constexpr std::array<Vector2, 4> uvs{Vector2{0, 0}, Vector2{1, 0}, Vector2{0, 1}, Vector2{1, 1}};
  // Both triangles are wound so that they face up, in line with the normals.
  static constexpr std::array<int, 6> triangles{0, 2, 1, 1, 2, 3};
  const std::shared_ptr<Material> initial = DecalMaterials.empty() ? nullptr : DecalMaterials.front();
  for (int i = 0; i < DecalLimit; ++i) {
    GameObject* object = scene()->CreateGameObject("Decal " + std::to_string(i), transform());
    auto mesh = std::make_shared<Mesh>("Decal");
    mesh->MarkDynamic();
    WriteVertices(*mesh, DefaultSize);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    auto* renderer = object->AddComponent<MeshRenderer>(initial);
    // Patches lie flat on the road: they cast no shadow of their own.
    renderer->shadowCastingMode = ShadowCastingMode::Off;
    object->AddComponent<MeshFilter>(mesh);
    object->AddComponent<RequestMarker>();
    object->SetActive(false);
    DecalData data;
    data.decalObject = object;
    data.mesh = std::move(mesh);
    data.meshRenderer = renderer;
    data.transform = object->transform();
    m_unusedDecals.push_back(std::move(data));
  }
}

// The ray starts one unit above the point, so a point lying on the surface or slightly under it
// still finds the ground. The main collider wins over the others, which are tried in list order;
// the first hit is taken, not the nearest.
bool GroundDecals::FindGround(Vector3 position, RaycastHit& hit) const {
  const Ray down(position + Vector3::up(), Vector3::down());
  if (GroundCollider && GroundCollider->Raycast(down, hit, groundProbeLength)) return true;
  for (const Collider* road : OtherGroundColliders)
    if (road && road->Raycast(down, hit, groundProbeLength)) return true;
  return false;
}

bool GroundDecals::SpawnDecal(Vector3 position, int type) { return SpawnDecal(position, static_cast<DecalTypes>(type)); }

bool GroundDecals::SpawnDecal(Vector3 position, DecalTypes type) {
  // 1.
  if (m_unusedDecals.empty()) return false;
  // 2. Ground within reach under the point, on the track only.
  RaycastHit hit;
  // Tested before a patch is taken out, so a failed spawn leaves the pool unchanged.
  if (!FindGround(position, hit)) return false;
  // 3.
  const int index = Random::Range(0, static_cast<int>(m_unusedDecals.size()));
  DecalData decal = std::move(m_unusedDecals[static_cast<size_t>(index)]);
  // The entry was moved from, so its slot has to go before the list is used again.
  m_unusedDecals.erase(m_unusedDecals.begin() + index);
  // 4. Flat on the ground, turned at random about its own up axis.
  const Quaternion onGround = Quaternion::FromToRotation(Vector3::up(), hit.normal);
  // The spin is applied first and the tilt to the ground normal second, which keeps the patch
  // flush on a banked road. The lift along the normal holds it just off the surface.
  decal.transform->SetPositionAndRotation(
      hit.point + hit.normal * liftAboveGround,
      onGround * Quaternion::AngleAxis(Random::Range(0.0f, 360.0f), Vector3::up()));
  // 5. It grows from nothing.
  WriteVertices(*decal.mesh, 0.0f);
  const auto t = static_cast<size_t>(type);
  // A type with no material of its own keeps whatever the patch wore last; a negative one becomes
  // a huge index and fails the same test.
  if (t < DecalMaterials.size() && decal.meshRenderer) decal.meshRenderer->SetMaterial(DecalMaterials[t]);
  decal.decalObject->name = DecalName(type);
  decal.decalObject->SetActive(true);
  decal.decalType = type;
  decal.lifeTime = decalLife;
  m_usedDecals.push_back(std::move(decal));
  return true;
}

void GroundDecals::PoolAllDecals() {
  for (DecalData& decal : m_usedDecals) {
    decal.decalObject->SetActive(false);
    decal.lifeTime = 0.0f;
    m_unusedDecals.push_back(std::move(decal));
  }
  m_usedDecals.clear();
}

bool GroundDecals::InOilSpill(Vector3 point) const {
  // Squared lengths avoid a square root. Height counts as well, and a point exactly on the radius
  // is outside.
  return InOilSpill([point](Vector3 centre) { return (centre - point).sqrMagnitude() < oilSqrRadius; });
}

void GroundDecals::Update() {
  const float dt = Time::deltaTime();
  for (size_t i = 0; i < m_usedDecals.size();) {
    DecalData& decal = m_usedDecals[i];
    decal.lifeTime -= dt;
    if (decal.lifeTime <= 0.0f) {
      decal.decalObject->SetActive(false);
      decal.lifeTime = 0.0f;
      m_unusedDecals.push_back(std::move(decal));
      // The next patch slides into slot i, so the loop continues without advancing. The reference
      // to the expired patch must not be used after this.
      m_usedDecals.erase(m_usedDecals.begin() + static_cast<long>(i));
      continue;
    }
    WriteVertices(*decal.mesh, SizeAt(decal.lifeTime));
    ++i;
  }
}

void GroundDecals::OnDestroy() {
  CarPhysics::oilQuery.Clear(this);
  // The patches go with the manager (they are its children unless someone moved them).
  for (std::vector<DecalData>* list : {&m_unusedDecals, &m_usedDecals})
    for (DecalData& decal : *list)
      if (decal.decalObject && !decal.decalObject->isPendingDestroy()) Destroy(decal.decalObject);
  m_unusedDecals.clear();
  m_usedDecals.clear();
}

}  // namespace ovalon
