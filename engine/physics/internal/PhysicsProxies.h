#pragma once
// The Bullet side of colliders and rigid bodies. Engine-internal: only engine/physics sources include it.
#include "engine/physics/internal/Private.h"

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/FlatGround.h"

namespace ovalon {
class Rigidbody;
class Transform;
}

namespace ovalon::physics {

// The user pointer of every collision object we add: what the filters and queries need to know.
struct ObjectTag {
  Rigidbody* body = nullptr;      // a body's own object: that body; a trigger: the body it rides on
  Collider* collider = nullptr;   // a standalone (static or trigger) collider's object
  uint32_t layers = 0;            // layers of the colliders in the object
  uint32_t collidesWith = 0;      // layers those colliders collide with
  bool trigger = false;
  bool dynamic = false;           // a non-kinematic body
};

enum class ColliderState { Off, Standalone, Attached };

struct ColliderProxy {
  explicit ColliderProxy(Collider& owner) : owner(&owner) {}
  ~ColliderProxy();

  Collider* owner;
  ColliderState state = ColliderState::Off;
  Rigidbody* body = nullptr;  // attachedRigidbody (for solids the body it is part of)

  // The leaf shape, centred on the collider's centre, scaled; its user pointer is the collider.
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::unique_ptr<btTriangleInfoMap> meshEdges;  // smooths contacts over the mesh's inner edges
  std::unique_ptr<FlatGround> flatGround;        // a static mesh lying in one plane: the fast answers
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  bool shapeDirty = true;
  bool builtAsHull = false;
  Vector3 builtScale{1, 1, 1};
  float volume = 0;
  Vector3 unitInertia{1, 1, 1};
  Vector3 scaledCenter;  // the centre offset in the transform's unscaled frame
  Vector3 massCenter;    // centroid of the solid in the leaf's frame

  // Standalone colliders own a collision object.
  std::unique_ptr<btCollisionObject> object;
  ObjectTag tag;
  bool inWorld = false;

  // Attached colliders: the leaf frame relative to the body's transform (unscaled).
  Vector3 offsetPosition;
  Quaternion offsetRotation;

  uint64_t seenVersion = ~0ull;
  int seenLayer = -1;

  // (Re)builds the leaf shape for the collider's current scale. asHull: meshes become convex hulls.
  void BuildShape(bool asHull);
  // World pose of the leaf frame from the collider's transform.
  btTransform LeafWorldTransform() const;
};

struct BodyProxy {
  explicit BodyProxy(Rigidbody& owner);
  ~BodyProxy();

  Rigidbody* owner;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape emptyShape;
  ObjectTag tag;
  std::vector<Collider*> colliders;  // solid colliders that are part of the body, in attachment order

  bool registered = false;  // the component is enabled
  bool inWorld = false;
  bool shapeDirty = true;
  uint64_t seenVersion = ~0ull;

  Vector3 preVelocity;      // velocities going into the current step
  Vector3 preAngularVelocity;
  bool moveRequested = false;
  bool writePending = false;
  Vector3 movePosition;
  Quaternion moveRotation;

  // A kinematic body that stood still when Bullet last worked its velocities out from its poses: that pose,
  // the step, and the velocities they came to (those of standing still, give or take Bullet's rounding).
  btTransform stillPose;
  btVector3 stillLinear, stillAngular;
  btScalar stillStep = 0;
  bool stillKnown = false;
};

// Bullet's allocator is ours from before main (BulletMemory.cpp); the Bullet-side constructors ask for it so
// that it is always linked in.
bool BulletMemoryInstalled();

// Pose of `t` relative to `ancestor`'s position and rotation (ancestor's scale applied to the offsets),
// composed from local poses so that an unchanged hierarchy gives bit-identical results.
void RelativePose(const Transform* t, const Transform* ancestor, Vector3& position, Quaternion& rotation);

}  // namespace ovalon::physics
