/*
 * Mirrors the scene's colliders and rigid bodies into a Bullet world and writes the simulated
 * poses back. A solid collider joins the nearest usable body above it; a trigger, or a solid with
 * no such body, gets a collision object of its own. Changes to a body's make-up mostly just mark
 * it dirty, and FlushRebuilds rebuilds it before the next step or raycast. A step syncs
 * transforms, prepares velocities, runs Bullet, writes poses back and collects contacts, which are
 * delivered after the step. The change versions stored in the proxies tell outside moves from the
 * system's own writes.
 */
#include "engine/physics/internal/PhysicsSystem.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/MassProperties.h"
#include "engine/physics/internal/PhysicsProxies.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace ovalon {

using physics::BodyProxy;
using physics::ColliderProxy;
using physics::ColliderState;

namespace {
// Layer 3 gives 8. A layer outside 0 to 31 gives no bit, since shifting that far would be
// undefined.
uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }

// Keeps the order of the rest, which matters for a body's collider list, and does nothing when the
// value is absent.
template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  auto it = std::find(list.begin(), list.end(), value);
  if (it != list.end()) list.erase(it);
}
}  // namespace

PhysicsSystem& PhysicsSystem::Get() {
  // Never destroyed: the Engine keeps a pointer to it until the process ends.
  static PhysicsSystem* instance = [] {
    auto* system = new PhysicsSystem();
    Engine::AddSystem(system, 0);
    return system;
  }();
  return *instance;
}

PhysicsSystem::PhysicsSystem() : m_matrix(std::make_unique<physics::LayerMatrix>()) {
  m_colliders.reserve(256);
  m_bodies.reserve(64);
  m_scratch.reserve(64);
  m_contactScratch.reserve(64);
  m_massScratch.reserve(16);
}

PhysicsSystem::~PhysicsSystem() = default;

// Made on first need from the current matrix and gravity, so settings changed while there is no
// world still take effect.
physics::PhysicsWorld& PhysicsSystem::EnsureWorld() {
  if (!m_world) m_world = std::make_unique<physics::PhysicsWorld>(*m_matrix, m_gravity);
  return *m_world;
}

// The world lives only while something is registered. A raised m_dispatchDepth holds it through
// moments when the lists are empty for a short while.
void PhysicsSystem::ReleaseWorldIfEmpty() {
  if (!m_world || !m_colliders.empty() || !m_bodies.empty() || m_dispatchDepth > 0) return;
  m_world.reset();
  m_tracker.Clear();
}

// ---------------------------------------------------------------------------------------------------------
// Registration

Rigidbody* PhysicsSystem::FindBodyFor(const Collider& collider) const {
  // Starts at the collider's own object, so the nearest body wins, and an unusable body is passed
  // over in favour of one further up.
  for (const Transform* t = collider.transform(); t; t = t->parent()) {
    Rigidbody* body = t->gameObject()->GetComponent<Rigidbody>();
    // A body whose object is going inactive, or that is being destroyed, takes no colliders.
    if (body && !body->isPendingDestroy() && body->gameObject()->activeInHierarchy()) return body;
  }
  return nullptr;
}

bool PhysicsSystem::WantsRegistration(const Collider& collider) const {
  return collider.gameObject()->activeInHierarchy() && collider.enabled() && !collider.isPendingDestroy();
}

// Registering twice is harmless because only an Off collider gets through. A trigger under a body
// still remembers that body in its proxy, though it stays out of the body's shape and mass.
void PhysicsSystem::RegisterCollider(Collider& collider) {
  ColliderProxy& p = collider.proxy();
  if (p.state != ColliderState::Off) return;
  p.seenLayer = collider.gameObject()->layer;
  p.body = FindBodyFor(collider);
  if (p.body && !collider.isTrigger()) {
    p.state = ColliderState::Attached;
    BodyProxy& bp = p.body->proxy();
    bp.colliders.push_back(&collider);
    // Nothing enters the world here: the body picks the collider up at its next rebuild.
    MarkBodyDirty(*p.body);
  } else {
    p.state = ColliderState::Standalone;
    AddStandalone(collider);
  }
  m_colliders.push_back(&collider);
}

// Undoes the link to the body or the world but leaves m_colliders alone, so callers must take the
// collider out of that list themselves.
void PhysicsSystem::Detach(Collider& collider) {
  ColliderProxy& p = collider.proxy();
  if (p.state == ColliderState::Attached && p.body) {
    BodyProxy& bp = p.body->proxy();
    EraseValue(bp.colliders, &collider);
    MarkBodyDirty(*p.body);
    // The body's compound must stop naming this collider's shape before the shape can go away. A body
    // whose object is going inactive leaves the world itself before anything is freed.
    if (bp.inWorld && p.body->gameObject()->activeInHierarchy()) RebuildBody(*p.body);
  } else if (p.state == ColliderState::Standalone) {
    RemoveStandalone(collider);
  }
  p.state = ColliderState::Off;
  p.body = nullptr;
}

void PhysicsSystem::UnregisterCollider(Collider& collider) {
  if (collider.proxy().state == ColliderState::Off) return;
  Detach(collider);
  EraseValue(m_colliders, &collider);
  m_tracker.Forget(&collider);
  ReleaseWorldIfEmpty();
}

// The collider comes back at the end of m_colliders and of its body's list. The latter can change
// which collider is first and so gives the body its friction and bounciness.
void PhysicsSystem::ReregisterCollider(Collider& collider) {
  if (collider.proxy().state == ColliderState::Off) return;
  ++m_dispatchDepth;  // keep the world while the collider is briefly out
  UnregisterCollider(collider);
  --m_dispatchDepth;
  RegisterCollider(collider);
}

void PhysicsSystem::AddStandalone(Collider& collider) {
  physics::PhysicsWorld& world = EnsureWorld();
  ColliderProxy& p = collider.proxy();
  // A mesh that was last part of a body is a convex hull, so it is rebuilt as triangles for
  // standing alone.
  if (p.shapeDirty || p.builtAsHull || !p.shape || p.builtScale != collider.transform()->lossyScale())
    p.BuildShape(false);
  if (!p.object) p.object = std::make_unique<btCollisionObject>();
  btCollisionObject& object = *p.object;
  object.setCollisionShape(p.shape.get());
  object.setUserPointer(&p.tag);
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (collider.isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (p.meshEdges) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;  // edge smoothing
  object.setCollisionFlags(flags);
  object.setFriction(collider.friction());
  object.setRestitution(collider.bounciness());
  object.setWorldTransform(p.LeafWorldTransform());
  object.setInterpolationWorldTransform(object.getWorldTransform());
  // Static solids rest with sleeping bodies; triggers stay awake to notice anything that enters.
  object.forceActivationState(collider.isTrigger() ? ACTIVE_TAG : ISLAND_SLEEPING);

  // The tag must be complete before AddObject, because the pair filter reads its layers when pairs
  // form.
  p.tag = physics::ObjectTag{};
  p.tag.body = p.body;
  p.tag.collider = &collider;
  p.tag.layers = LayerBit(p.seenLayer);
  p.tag.collidesWith = m_matrix->CollidesWith(p.tag.layers);
  p.tag.trigger = collider.isTrigger();
  world.AddObject(&object);
  p.inWorld = true;
  p.seenVersion = collider.transform()->changeVersion();
}

// The object and its shape are kept for reuse. Clearing inWorld makes a second call do nothing.
void PhysicsSystem::RemoveStandalone(Collider& collider) {
  ColliderProxy& p = collider.proxy();
  if (p.inWorld && m_world) m_world->RemoveObject(p.object.get());
  p.inWorld = false;
}

void PhysicsSystem::RegisterBody(Rigidbody& body) {
  BodyProxy& bp = body.proxy();
  if (bp.registered) return;
  bp.registered = true;
  EnsureWorld();
  m_bodies.push_back(&body);
  // Colliders already in the world below this body (a body added at run time) become part of it.
  body.GetComponentsInChildren(m_scratch);
  for (size_t i = 0; i < m_scratch.size(); ++i) {
    Collider* c = m_scratch[i];
    ColliderProxy& p = c->proxy();
    // Colliders that are Off find this body on their own when they register.
    if (p.state == ColliderState::Off || p.body == &body) continue;
    // A collider below a nested body still belongs to that nearer one and is left there.
    if (FindBodyFor(*c) == &body) ReregisterCollider(*c);
  }
  m_scratch.clear();
  RebuildBody(body);
}

void PhysicsSystem::UnregisterBody(Rigidbody& body) {
  BodyProxy& bp = body.proxy();
  if (!bp.registered) return;
  bp.registered = false;
  if (bp.inWorld && m_world) m_world->RemoveBody(bp.body.get());
  bp.inWorld = false;
  // The body may outlive its colliders' shapes, so it is pointed at its own empty shape.
  bp.body->setCollisionShape(&bp.emptyShape);
  EraseValue(m_bodies, &body);

  // Its colliders (and the triggers riding on it) move to the next body up, become static, or leave
  // with their own objects when those are going inactive.
  m_scratch.assign(bp.colliders.begin(), bp.colliders.end());
  for (Collider* c : m_colliders)
    if (c->proxy().state == ColliderState::Standalone && c->proxy().body == &body) m_scratch.push_back(c);
  bp.colliders.clear();
  ++m_dispatchDepth;
  for (size_t i = 0; i < m_scratch.size(); ++i) {
    Collider* c = m_scratch[i];
    ColliderProxy& p = c->proxy();
    if (p.state == ColliderState::Standalone) RemoveStandalone(*c);  // attached ones left with the body
    // Set by hand because RegisterCollider ignores a collider that is not Off.
    p.state = ColliderState::Off;
    p.body = nullptr;
    EraseValue(m_colliders, c);
    m_tracker.Forget(c);
    if (WantsRegistration(*c)) RegisterCollider(*c);
  }
  --m_dispatchDepth;
  m_scratch.clear();
  // Checked only after the colliders have found new places, so a world they still use is kept.
  ReleaseWorldIfEmpty();
}

// ---------------------------------------------------------------------------------------------------------
// Body shapes

void PhysicsSystem::RebuildBody(Rigidbody& body) {
  // Works in a fixed order: leave the world, refresh the leaf shapes, derive mass and centre,
  // assemble the shape around that centre, set pose and flags, then enter the world again. Bullet
  // caches contact data for each pair by shape, so the shape must not change while the body is in
  // the world.
  BodyProxy& bp = body.proxy();
  btRigidBody& rb = *bp.body;
  Transform* bodyTransform = body.transform();
  if (bp.inWorld && m_world) m_world->RemoveBody(&rb);
  bp.inWorld = false;
  // BuildShape below may free the leaf the body is using, so the body lets go of it first.
  rb.setCollisionShape(&bp.emptyShape);

  // Leaves and their frames in the body's frame.
  std::vector<physics::MassElement>& elements = m_massScratch;
  elements.clear();
  uint32_t layers = 0;
  for (Collider* c : bp.colliders) {
    ColliderProxy& p = c->proxy();
    Transform* t = c->transform();
    // Bodies need convex shapes, so a mesh that stood alone as triangles is rebuilt as a hull
    // here.
    if (p.shapeDirty || !p.builtAsHull || !p.shape || p.builtScale != t->lossyScale()) p.BuildShape(true);
    Vector3 position;
    Quaternion rotation;
    physics::RelativePose(t, bodyTransform, position, rotation);
    // Relative to the transform, not yet to the centre of mass, which is only known once all
    // leaves have been gathered.
    p.offsetPosition = position + rotation * p.scaledCenter;
    p.offsetRotation = rotation;
    p.seenVersion = t->changeVersion();
    p.seenLayer = c->gameObject()->layer;
    layers |= LayerBit(p.seenLayer);
    // The mass centre differs from the leaf's origin only for hulls, whose vertices need not
    // surround it evenly.
    elements.push_back(
        physics::MassElement{p.offsetPosition + rotation * p.massCenter, rotation, p.unitInertia, p.volume});
  }
  physics::MassDistribution mass = physics::ComputeMassDistribution(elements);
  if (!body.m_customCenterOfMass) body.m_centerOfMass = mass.centerOfMass;
  // A single 2 x 1 x 4 box at mass 1200 gets (1700, 2000, 500). A centre or inertia set by the
  // game is left as it is.
  if (!body.m_customInertia) body.m_inertia = mass.unitInertia * body.m_mass;
  Vector3 com = body.m_centerOfMass;

  // One collider whose frame is the body's frame needs no compound. The compound is kept and refilled, so
  // a pooled body coming back into use allocates nothing.
  btCollisionShape* shape = &bp.emptyShape;
  if (bp.compound)
    while (bp.compound->getNumChildShapes() > 0) bp.compound->removeChildShapeByIndex(bp.compound->getNumChildShapes() - 1);
  // Bullet takes a body's origin as its centre of mass, so the lone shape must sit exactly there,
  // unrotated. The comparison is exact, and a rounding difference merely leads to the compound,
  // which places the shape just as well.
  if (bp.colliders.size() == 1 && bp.colliders[0]->proxy().offsetRotation == Quaternion::identity() &&
      bp.colliders[0]->proxy().offsetPosition == com) {
    shape = bp.colliders[0]->proxy().shape.get();
  } else if (!bp.colliders.empty()) {
    if (!bp.compound) bp.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(bp.colliders.size()));
    for (Collider* c : bp.colliders) {
      ColliderProxy& p = c->proxy();
      // With the centre of mass at (0, 0.2, 0), a box centred at (0, 0.5, 0) becomes a child at
      // (0, 0.3, 0).
      bp.compound->addChildShape(physics::ToBt(p.offsetPosition - com, p.offsetRotation), p.shape.get());
    }
    shape = bp.compound.get();
  }
  rb.setCollisionShape(shape);
  if (!bp.colliders.empty()) {
    // Bullet holds one friction and one restitution per body, so the first attached collider
    // speaks for all.
    rb.setFriction(bp.colliders[0]->friction());
    rb.setRestitution(bp.colliders[0]->bounciness());
  }

  bp.tag = physics::ObjectTag{};
  bp.tag.body = &body;
  bp.tag.layers = layers;
  // The body is filtered as a whole: parts on layers 3 and 5 give the mask 40, and the body
  // collides with whatever the matrix returns for that mask.
  bp.tag.collidesWith = m_matrix->CollidesWith(layers);
  bp.tag.dynamic = !body.m_isKinematic;
  rb.setUserPointer(&bp.tag);

  body.ApplyMassProperties();
  Vector3 position = bodyTransform->position();
  Quaternion rotation = bodyTransform->rotation();
  btTransform pose = physics::ToBt(position + rotation * com, rotation);
  rb.setWorldTransform(pose);
  rb.setInterpolationWorldTransform(pose);
  // The world-space inertia depends on the rotation, so it follows the new pose.
  rb.updateInertiaTensor();
  bp.seenVersion = bodyTransform->changeVersion();
  bp.shapeDirty = false;
  ApplyBodyFlags(body);
  // An unregistered body is prepared in full but stays out of the world.
  if (bp.registered) {
    EnsureWorld().AddBody(&rb);
    bp.inWorld = true;
  }
}

// The body's flag says what to rebuild; the shared flag lets FlushRebuilds return at once when
// nothing has changed.
void PhysicsSystem::MarkBodyDirty(Rigidbody& body) {
  body.proxy().shapeDirty = true;
  m_bodiesDirty = true;
}

void PhysicsSystem::FlushRebuilds() {
  if (!m_bodiesDirty) return;
  // Cleared before the loop, so that a body marked during the rebuilds is still picked up by a
  // later flush.
  m_bodiesDirty = false;
  for (size_t i = 0; i < m_bodies.size(); ++i)
    if (m_bodies[i]->proxy().shapeDirty) RebuildBody(*m_bodies[i]);
}

// An attached collider waits for its body's rebuild, while a standalone one is replaced at once.
// One that is Off just keeps the dirty flag until it registers.
void PhysicsSystem::ColliderShapeChanged(Collider& collider) {
  ColliderProxy& p = collider.proxy();
  p.shapeDirty = true;
  if (p.state == ColliderState::Attached && p.body) MarkBodyDirty(*p.body);
  else if (p.state == ColliderState::Standalone) UpdateCollider(collider);
}

// Rebuilds this one body without waiting for a flush. The shared flag may stay set, which costs
// the next flush only a look through the list.
void PhysicsSystem::EnsureBodyCurrent(Rigidbody& body) {
  BodyProxy& bp = body.proxy();
  if (!bp.registered) return;
  bool dirty = bp.shapeDirty;
  for (Collider* c : bp.colliders) dirty = dirty || c->proxy().shapeDirty;
  if (dirty) RebuildBody(body);
}

void PhysicsSystem::EnsureColliderCurrent(Collider& collider) {
  ColliderProxy& p = collider.proxy();
  if (p.state == ColliderState::Attached && p.body) {
    if (p.shapeDirty || !p.shape || p.builtScale != collider.transform()->lossyScale()) MarkBodyDirty(*p.body);
    EnsureBodyCurrent(*p.body);
  } else if (p.state == ColliderState::Standalone) {
    UpdateCollider(collider);
  }
}

void PhysicsSystem::ApplyBodyFlags(Rigidbody& body) {
  BodyProxy& bp = body.proxy();
  btRigidBody& rb = *bp.body;
  // Both bits are cleared because Bullet treats a body with either as immovable by forces; only
  // the kinematic one may come back.
  int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (body.m_isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb.setCollisionFlags(flags);
  // Bullet gives a body the world's gravity when it is added unless this flag is set, so zeroing
  // the gravity alone would not last.
  rb.setFlags(body.m_useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  rb.setGravity(body.m_useGravity && !body.m_isKinematic ? physics::ToBt(m_gravity) : btVector3(0, 0, 0));
  if (body.m_isKinematic) {
    // A sleeping kinematic body would not have its moves turned into velocity, so it is kept awake
    // for good.
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    rb.forceActivationState(ACTIVE_TAG);
    rb.setDeactivationTime(0);
  }
  bp.tag.dynamic = !body.m_isKinematic;
}

void PhysicsSystem::RefreshBody(Rigidbody& body) {
  BodyProxy& bp = body.proxy();
  // Pairs are filtered when they form: leaving and re-entering lets the filter see the new flags.
  if (bp.inWorld && m_world) m_world->RemoveBody(bp.body.get());
  ApplyBodyFlags(body);
  if (bp.inWorld && m_world) m_world->AddBody(bp.body.get());
}

// Moves the Bullet body to its Transform's pose and leaves its velocities alone. Pending rebuilds
// come first, since they can shift the centre of mass used for the pose.
void PhysicsSystem::TeleportBody(Rigidbody& body) {
  BodyProxy& bp = body.proxy();
  if (!bp.registered) return;
  EnsureBodyCurrent(body);
  Transform* t = body.transform();
  Vector3 position = t->position();
  Quaternion rotation = t->rotation();
  btTransform pose = physics::ToBt(position + rotation * body.m_centerOfMass, rotation);
  btRigidBody& rb = *bp.body;
  rb.setWorldTransform(pose);
  // Bullet works out a kinematic body's velocity from this pose to the world one. Setting both
  // makes the move a jump, not a sweep that would fling whatever it touches.
  rb.setInterpolationWorldTransform(pose);
  rb.updateInertiaTensor();
  if (!body.m_isKinematic) rb.activate(true);
  // The broadphase box is moved now, so queries made before the next step find the body at its new
  // place.
  if (bp.inWorld && m_world) m_world->dynamics().updateSingleAabb(&rb);
  bp.seenVersion = t->changeVersion();
  // The colliders are checked on their own: a teleport may come with a new scale or child pose.
}

// ---------------------------------------------------------------------------------------------------------
// Synchronisation

void PhysicsSystem::UpdateCollider(Collider& collider) {
  ColliderProxy& p = collider.proxy();
  Transform* t = collider.transform();
  uint64_t version = t->changeVersion();
  int layer = collider.gameObject()->layer;
  if (version == p.seenVersion && layer == p.seenLayer && !p.shapeDirty) return;

  Rigidbody* body = FindBodyFor(collider);
  bool attachedNow = body && !collider.isTrigger();
  // Catches a new, lost or different body, and a collider switched between solid and trigger while
  // its body stayed the same.
  if (body != p.body || attachedNow != (p.state == ColliderState::Attached)) {
    ReregisterCollider(collider);  // moved under another body (or out from under one)
    return;
  }
  if (p.state == ColliderState::Attached) {
    Vector3 position;
    Quaternion rotation;
    physics::RelativePose(t, body->transform(), position, rotation);
    // When the body and its child move together, the relative pose comes out bit-identical, so
    // ordinary driving causes no rebuild.
    bool moved = position + rotation * p.scaledCenter != p.offsetPosition || rotation != p.offsetRotation;
    if (moved || layer != p.seenLayer || p.shapeDirty || t->lossyScale() != p.builtScale)
      MarkBodyDirty(*body);
    p.seenVersion = version;
    return;
  }

  physics::PhysicsWorld& world = EnsureWorld();
  bool rebuild = p.shapeDirty || t->lossyScale() != p.builtScale;
  if (rebuild || layer != p.seenLayer) {
    // New shape or new layer: leave and re-enter so the pair filter sees it.
    RemoveStandalone(collider);
    // Stored before AddStandalone, which builds the tag's layer mask from it.
    p.seenLayer = layer;
    if (rebuild) p.BuildShape(false);
    AddStandalone(collider);
    return;
  }
  // Only the pose changed, so the object stays in the world and keeps its pairs.
  p.object->setWorldTransform(p.LeafWorldTransform());
  p.object->setInterpolationWorldTransform(p.object->getWorldTransform());
  world.dynamics().updateSingleAabb(p.object.get());
  p.seenVersion = version;
}

void PhysicsSystem::SyncTransforms() {
  if (!m_world) return;
  // Bodies go first, then colliders, and rebuilds last, so several changed colliders on one body
  // cost a single rebuild.
  for (Rigidbody* body : m_bodies) {
    BodyProxy& bp = body->proxy();
    if (bp.inWorld && body->transform()->changeVersion() != bp.seenVersion) TeleportBody(*body);
  }
  // Collect first: an update may re-register a collider and reorder the list.
  m_scratch.clear();
  for (Collider* c : m_colliders) {
    const ColliderProxy& p = c->proxy();
    if (p.shapeDirty || c->transform()->changeVersion() != p.seenVersion || c->gameObject()->layer != p.seenLayer)
      m_scratch.push_back(c);
  }
  for (size_t i = 0; i < m_scratch.size(); ++i)
    if (m_scratch[i]->proxy().state != ColliderState::Off) UpdateCollider(*m_scratch[i]);
  m_scratch.clear();
  FlushRebuilds();
}

void PhysicsSystem::PreStep(float dt) {
  SyncTransforms();
  for (Rigidbody* body : m_bodies) {
    BodyProxy& bp = body->proxy();
    btRigidBody& rb = *bp.body;
    if (body->m_isKinematic) {
      if (bp.moveRequested) {
        // Bullet derives the kinematic velocity from the last pose to this one.
        rb.setWorldTransform(physics::ToBt(bp.movePosition + bp.moveRotation * body->m_centerOfMass, bp.moveRotation));
        bp.moveRequested = false;
        bp.writePending = true;
      }
      continue;
    }
    if (rb.isActive()) {
      // Dividing cannot reverse the motion however large the drag: drag 0.5 over a 0.02 s step
      // divides by 1.01, taking 10 to about 9.9.
      btVector3 v = rb.getLinearVelocity() / (1.0f + body->m_drag * dt);
      btVector3 w = rb.getAngularVelocity() / (1.0f + body->m_angularDrag * dt);
      float limit = body->m_maxAngularVelocity;
      // Squared lengths spare a root for bodies below the limit. At a limit of 7, a spin of 14 is
      // halved and keeps its axis.
      if (w.length2() > limit * limit) w *= limit / w.length();
      rb.setLinearVelocity(v);
      rb.setAngularVelocity(w);
    }
    // Taken after drag and the spin limit but before Bullet runs, so contacts have not yet altered
    // these values.
    bp.preVelocity = physics::FromBt(rb.getLinearVelocity());
    bp.preAngularVelocity = physics::FromBt(rb.getAngularVelocity());
  }
}

void PhysicsSystem::PostStep() {
  for (Rigidbody* body : m_bodies) {
    BodyProxy& bp = body->proxy();
    btRigidBody& rb = *bp.body;
    Transform* t = body->transform();
    if (body->m_isKinematic) {
      // A kinematic body is written back only when a requested move was applied in this step;
      // otherwise its Transform already leads.
      if (!bp.writePending) continue;
      bp.writePending = false;
    } else {
      if (!rb.isActive()) continue;
      btVector3 w = rb.getAngularVelocity();
      float limit = body->m_maxAngularVelocity;
      // Limited again because contacts and torques can add spin during the step.
      if (w.length2() > limit * limit) rb.setAngularVelocity(w * (limit / w.length()));
    }
    const btTransform& pose = rb.getWorldTransform();
    Quaternion rotation = physics::FromBt(pose.getRotation());
    // Reverses the centre of mass offset: an unrotated body with its centre at (0, 0.5, 0) and a
    // Bullet pose at (0, 2, 0) puts the Transform at (0, 1.5, 0).
    t->SetPositionAndRotation(physics::FromBt(pose.getOrigin()) - rotation * body->m_centerOfMass, rotation);
    // Without this the next SyncTransforms would take the system's own write for a teleport.
    bp.seenVersion = t->changeVersion();
    // The same holds for the solid colliders carried along. Triggers riding on the body are not in
    // this list, so SyncTransforms still sees their change and moves their objects.
    for (Collider* c : bp.colliders) c->proxy().seenVersion = c->transform()->changeVersion();
  }
}

void PhysicsSystem::Step(float dt) {
  if (!m_world) return;
  PreStep(dt);
  m_world->Step(dt);
  PostStep();
  // Runs after PostStep, so contacts are gathered with the Transforms already at their new poses.
  // DeliverCallbacks hands them out later, from OnAfterFixedStep.
  CollectContacts();
}

void PhysicsSystem::OnFixedStep(float dt) { Step(dt); }

void PhysicsSystem::OnAfterFixedStep() { DeliverCallbacks(); }

void PhysicsSystem::OnReset() {
  // Scenes are gone by now; anything still registered is cut loose.
  while (!m_colliders.empty()) UnregisterCollider(*m_colliders.back());
  while (!m_bodies.empty()) UnregisterBody(*m_bodies.back());
  // Colliders were removed before bodies, so UnregisterBody had none left to register again
  // elsewhere.
  m_tracker.Clear();
  m_world.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Settings and queries

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  auto set = [&](int row, int column) {
    uint32_t bit = 1u << column;
    uint32_t& r = m_matrix->rows[static_cast<size_t>(row)];
    // A set bit means the two layers collide. Ignoring 3 and 5 clears bit 5 in row 3 and bit 3 in
    // row 5, which keeps the matrix symmetric.
    r = ignore ? r & ~bit : r | bit;
  };
  set(a, b);
  set(b, a);
  if (!m_world) return;
  // Existing objects take the new matrix: their pairs are filtered again.
  for (Collider* c : m_colliders) {
    ColliderProxy& p = c->proxy();
    if (p.state == ColliderState::Standalone) {
      RemoveStandalone(*c);
      AddStandalone(*c);
    }
  }
  // A rebuild fills the tag from the new matrix and re-enters the world; SyncTransforms then runs
  // these rebuilds at once.
  for (Rigidbody* body : m_bodies) MarkBodyDirty(*body);
  SyncTransforms();
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
  // Layers out of range are reported as not ignored, in line with IgnoreLayerCollision leaving
  // them alone.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return !((m_matrix->rows[static_cast<size_t>(a)] >> b) & 1u);
}

void PhysicsSystem::SetGravity(Vector3 gravity) {
  m_gravity = gravity;
  if (!m_world) return;
  m_world->SetGravity(gravity);
  // Each Bullet body carries its own gravity, so the new value is handed to every one that uses
  // it.
  for (Rigidbody* body : m_bodies)
    if (body->m_useGravity) body->proxy().body->setGravity(physics::ToBt(gravity));
}

bool PhysicsSystem::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                            QueryTriggerInteraction triggers) {
  if (!m_world) return false;
  // Pending rebuilds are run, but not SyncTransforms, so a Transform changed since the last sync
  // is not looked for here.
  FlushRebuilds();
  bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? m_queriesHitTriggers
                                                                    : triggers == QueryTriggerInteraction::Collide;
  return m_world->RaycastClosest(origin, direction, maxDistance, layerMask, hitTriggers, hit);
}

int PhysicsSystem::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& hits, float maxDistance,
                              int layerMask, QueryTriggerInteraction triggers) {
  // Cleared before the world check, so the caller never sees hits left from an earlier query.
  hits.clear();
  if (!m_world) return 0;
  FlushRebuilds();
  bool hitTriggers = triggers == QueryTriggerInteraction::UseGlobal ? m_queriesHitTriggers
                                                                    : triggers == QueryTriggerInteraction::Collide;
  m_world->RaycastAll(origin, direction, maxDistance, layerMask, hitTriggers, hits);
  return static_cast<int>(hits.size());
}

}  // namespace ovalon
