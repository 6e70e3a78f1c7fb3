/*
 * Stores local poses and derives world poses from them on demand, through the chain of parents.
 * Each setter writes local values and calls MarkChanged, which stamps the transform and clears the
 * cached parts of its subtree; the getters then rebuild just the part they need, ancestors first.
 * SetParent relinks the hierarchy, moves objects between scenes when needed, and tells the engine
 * and the components afterwards.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace ovalon {

namespace {
// The subtrees whose parent changed, one list per nesting level (a callback may move other objects), kept
// so that moving an object allocates nothing once the lists have grown.
std::deque<std::vector<GameObject*>>& SubtreeLists() {
  // A deque, because a nested move may append a list while an outer SetParent still holds a
  // reference to its own; growing at the end leaves such references valid.
  static auto* lists = new std::deque<std::vector<GameObject*>>();
  return *lists;
}
size_t g_subtreeDepth = 0;
// One counter for all transforms, so a later change anywhere has a higher stamp than every earlier
// one.
uint64_t g_stamp = 0;

// A zero parent scale gives 0 instead of infinity or NaN.
float SafeDiv(float a, float b) { return b != 0.0f ? a / b : 0.0f; }
}  // namespace

Transform::Transform() { m_stamp = ++g_stamp; }
Transform::~Transform() = default;

void Transform::MarkChanged() {
  m_stamp = ++g_stamp;
  MarkWorldDirty();
}

// Because of the early stop, many writes in a row with no read between them walk the subtree only
// once.
void Transform::MarkWorldDirty() {
  // Nothing up to date here means nothing up to date below, so the walk stops there.
  if (m_fresh == 0) return;
  m_fresh = 0;
  m_inverseDirty = true;
  for (Transform* child : m_children) child->MarkWorldDirty();
}

uint64_t Transform::changeVersion() const {
  // The latest stamp of this transform and its ancestors, kept like the world pose until one of them changes.
  if (!(m_fresh & kVersionFresh)) {
    // With an own stamp of 12 and a parent version of 30 the result is 30. Asking the parent also
    // marks its version fresh, which keeps the rule that a fresh part here means a fresh part in
    // every ancestor.
    m_version = m_parent ? std::max(m_stamp, m_parent->changeVersion()) : m_stamp;
    m_fresh |= kVersionFresh;
  }
  return m_version;
}

void Transform::UpdateRotation() const {
  if (m_fresh & kRotationFresh) return;
  if (m_parent) {
    m_parent->UpdateRotation();
    m_worldRotation = m_parent->m_worldRotation * m_localRotation;
    // Scales multiply per axis: a parent's (2, 1, 1) and a local (3, 1, 1) give (6, 1, 1).
    m_worldScale = Vector3::Scale(m_parent->m_worldScale, m_localScale);
  } else {
    m_worldRotation = m_localRotation;
    m_worldScale = m_localScale;
  }
  m_fresh |= kRotationFresh;
}

void Transform::UpdatePosition() const {
  if (m_fresh & kPositionFresh) return;
  if (m_parent) {
    // The parent's full matrix is needed, since its rotation and scale both move the child's
    // origin.
    m_parent->UpdateMatrix();
    m_worldPosition = m_parent->m_localToWorld.MultiplyPoint3x4(m_localPosition);
  } else {
    m_worldPosition = m_localPosition;
  }
  m_fresh |= kPositionFresh;
}

void Transform::UpdateMatrix() const {
  if (m_fresh & kMatrixFresh) return;
  // Besides the position, this ensures the parent's matrix used below is current: a position can
  // only be fresh while the parent's matrix is, as any change to the parent clears both.
  UpdatePosition();
  Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
  m_localToWorld = m_parent ? m_parent->m_localToWorld * local : local;
  m_fresh |= kMatrixFresh;
  // The inverse is left to worldToLocalMatrix, so transforms that are never asked for it don't pay
  // for it.
  m_inverseDirty = true;
}

void Transform::SetLocalPosition(Vector3 p) {
  m_localPosition = p;
  MarkChanged();
}
void Transform::SetLocalRotation(Quaternion q) {
  m_localRotation = q;
  MarkChanged();
}
void Transform::SetLocalScale(Vector3 s) {
  m_localScale = s;
  MarkChanged();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
  m_localPosition = p;
  m_localRotation = q;
  MarkChanged();
}

Vector3 Transform::position() const {
  UpdatePosition();
  return m_worldPosition;
}
Quaternion Transform::rotation() const {
  UpdateRotation();
  return m_worldRotation;
}
Vector3 Transform::lossyScale() const {
  UpdateRotation();
  return m_worldScale;
}
const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateMatrix();
  return m_localToWorld;
}
// The reference points at the cache, so its contents change when the matrix is rebuilt after a
// later move.
const Matrix4x4& Transform::worldToLocalMatrix() const {
  UpdateMatrix();
  if (m_inverseDirty) {
    m_worldToLocal = m_localToWorld.inverse();
    m_inverseDirty = false;
  }
  return m_worldToLocal;
}

void Transform::SetPosition(Vector3 p) {
  // Only local values are stored, so the world point is taken back through the parent's inverse
  // matrix.
  m_localPosition = m_parent ? m_parent->worldToLocalMatrix().MultiplyPoint3x4(p) : p;
  MarkChanged();
}
void Transform::SetRotation(Quaternion q) {
  // World rotation is parent times local, so local is the parent's inverse times world.
  m_localRotation = m_parent ? Quaternion::Inverse(m_parent->rotation()) * q : q;
  MarkChanged();
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  if (m_parent) {
    m_localPosition = m_parent->worldToLocalMatrix().MultiplyPoint3x4(p);
    m_localRotation = Quaternion::Inverse(m_parent->rotation()) * q;
  } else {
    m_localPosition = p;
    m_localRotation = q;
  }
  MarkChanged();
}

void Transform::Translate(Vector3 delta, bool worldSpace) {
  // A local delta is rotated but not scaled: (0, 0, 1) moves one world unit along forward whatever
  // the object's scale.
  SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vector3 euler, bool worldSpace) {
  Quaternion q = Quaternion::Euler(euler);
  // Multiplying on the left turns about the world axes, on the right about the object's own axes.
  if (worldSpace) SetRotation(q * rotation());
  else SetLocalRotation(m_localRotation * q);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // The offset from the point is turned and the object turns with it: around the origin, 180
  // degrees about up takes (1, 0, 0) to (-1, 0, 0).
  SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
  Vector3 f = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (f.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(f, worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->m_parent) t = t->m_parent;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->m_parent)
    if (t == ancestor) return true;
  return false;
}

// Empty parts are skipped, so "a//b" equals "a/b" and an empty path returns this transform. Each
// step takes the first child with that name and does not go back to try a later one of the same
// name.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty()) continue;
    const Transform* next = nullptr;
    for (Transform* child : current->m_children)
      if (child->gameObject()->name == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // Nothing happens for the current parent; the sibling order stays too.
  if (newParent == m_parent) return;
  // IsChildOf is true for the transform itself, so this also refuses making an object its own
  // parent. It is checked before anything has changed.
  if (newParent && newParent->IsChildOf(this)) {
    Log::Error("Cannot parent \"" + gameObject()->name + "\" under its own descendant \"" +
               newParent->gameObject()->name + "\"");
    return;
  }
  GameObject* go = gameObject();
  Scene* from = go->scene();
  // Without a new parent the object becomes a root of the scene it is already in.
  Scene* to = newParent ? newParent->gameObject()->scene() : from;
  Vector3 wp, ws;
  Quaternion wr;
  // Read before the links change, because these values are computed through the old parent.
  if (worldPositionStays) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
  } else if (from) {
    from->RemoveRoot(go);
  }
  m_parent = newParent;
  if (to != from && from && to) from->MoveSubtree(go, to);
  if (newParent) newParent->m_children.push_back(this);
  else if (to) to->AddRoot(go);
  // The cached world pose came from the old parent and must go, even when the local pose is kept.
  MarkChanged();
  if (worldPositionStays) {
    Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
    // World scale 2 under a parent of scale 4 becomes local scale 0.5. The field is written
    // directly because SetPositionAndRotation, called next, marks the change.
    m_localScale = {SafeDiv(ws.x, ps.x), SafeDiv(ws.y, ps.y), SafeDiv(ws.z, ps.z)};
    SetPositionAndRotation(wp, wr);
  }
  Engine::NotifyStructureChanged();
  // The new parent may be active where the old one was not, or the reverse.
  go->PropagateActivation();
  auto& lists = SubtreeLists();
  if (g_subtreeDepth == lists.size()) lists.emplace_back();
  // Each running SetParent takes its own level, so one called from OnTransformParentChanged fills
  // the next list and leaves this one alone. The depth must go down again at the end.
  std::vector<GameObject*>& subtree = lists[g_subtreeDepth++];
  subtree.clear();
  go->CollectSubtree(subtree);
  for (GameObject* o : subtree)
    for (int i = 0; i < o->componentCount(); ++i) o->GetComponentAt(i)->OnTransformParentChanged();
  subtree.clear();
  --g_subtreeDepth;
}

int Transform::GetSiblingIndex() const {
  if (m_parent) {
    auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
  }
  Scene* sc = gameObject()->scene();
  return sc ? sc->RootIndex(gameObject()) : 0;
}

// The index counts after the object is taken out: with A, B, C, moving A to 2 gives B, C, A. Under
// a parent, a negative or too large index means last. World poses don't depend on sibling order,
// so nothing is marked changed.
void Transform::SetSiblingIndex(int index) {
  if (m_parent) {
    auto& s = m_parent->m_children;
    s.erase(std::find(s.begin(), s.end(), this));
    size_t at = index < 0 || static_cast<size_t>(index) > s.size() ? s.size() : static_cast<size_t>(index);
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(at), this);
  } else if (Scene* sc = gameObject()->scene()) {
    sc->RemoveRoot(gameObject());
    sc->AddRoot(gameObject(), index);
  }
  Engine::NotifyStructureChanged();
}

void Transform::DetachChildren() {
  // A copy, since each SetParent call erases the child from m_children. The children become roots
  // and keep their world pose.
  std::vector<Transform*> children = m_children;
  for (Transform* c : children) c->SetParent(nullptr, true);
}

}  // namespace ovalon
