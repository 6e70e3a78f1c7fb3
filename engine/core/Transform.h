#pragma once
// Position, rotation and scale of an object, and its place in the hierarchy. World poses are cached and
// recomputed lazily when the transform or an ancestor changed: the world rotation and scale, the world
// position and the local-to-world matrix each when first asked for, so that reading a rotation never builds
// a matrix.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  // Local pose (relative to the parent).
  Vector3 localPosition() const { return m_localPosition; }
  Quaternion localRotation() const { return m_localRotation; }
  Vector3 localScale() const { return m_localScale; }
  Vector3 localEulerAngles() const { return m_localRotation.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

  // World pose.
  Vector3 position() const;
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  // World scale, ignoring the skew a rotated, non-uniformly scaled parent would add.
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }
  void SetUp(Vector3 u) { SetRotation(Quaternion::FromToRotation(Vector3::up(), u)); }

  const Matrix4x4& localToWorldMatrix() const;
  const Matrix4x4& worldToLocalMatrix() const;

  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  // Directions: rotation only (length kept).
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
  // Vectors: rotation and scale, no translation.
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

  void Translate(Vector3 delta, bool worldSpace = false);
  // Rotates by Euler angles (degrees), in local space by default.
  void Rotate(Vector3 euler, bool worldSpace = false);
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  void LookAt(Vector3 target, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

  // Hierarchy.
  Transform* parent() const { return m_parent; }
  Transform* root() const;
  // Moves under a new parent (null: a root of the object's scene). With worldPositionStays the world pose is
  // kept (the local pose changes), otherwise the local pose is kept. Parenting under a descendant is refused.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(m_children.size()); }
  Transform* GetChild(int index) const { return m_children[static_cast<size_t>(index)]; }
  const std::vector<Transform*>& children() const { return m_children; }
  // A descendant by path of child names ("a/b"); null when there is none.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(-1); }
  void DetachChildren();

  // Changes whenever this transform's world pose may have changed (its own local pose, an ancestor's, or the
  // parent). Physics compares it with the value it saw after its own last write.
  uint64_t changeVersion() const;

 private:
  friend class GameObject;
  friend class Scene;
  friend void detail::DestroyObjectNow(GameObject*);
  void MarkChanged();
  void MarkWorldDirty();
  // Bring the cached world rotation and scale, the world position, or the matrix (which brings the position
  // too) up to date; each needs only the same part of the ancestors (the position: the parent's matrix).
  void UpdateRotation() const;
  void UpdatePosition() const;
  void UpdateMatrix() const;

  Vector3 m_localPosition;
  Quaternion m_localRotation;
  Vector3 m_localScale{1, 1, 1};
  Transform* m_parent = nullptr;
  std::vector<Transform*> m_children;
  uint64_t m_stamp = 0;

  // Which cached parts are up to date. Computing a part of a transform computes a part of every ancestor
  // first, so a transform with nothing up to date has descendants with nothing up to date.
  enum : uint8_t { kRotationFresh = 1, kPositionFresh = 2, kMatrixFresh = 4, kVersionFresh = 8 };
  mutable uint8_t m_fresh = 0;
  mutable uint64_t m_version = 0;  // changeVersion(), while kVersionFresh
  mutable bool m_inverseDirty = true;
  mutable Vector3 m_worldPosition;
  mutable Quaternion m_worldRotation;
  mutable Vector3 m_worldScale{1, 1, 1};
  mutable Matrix4x4 m_localToWorld;
  mutable Matrix4x4 m_worldToLocal;
};

}  // namespace ovalon

#include "engine/core/GameObject.h"
