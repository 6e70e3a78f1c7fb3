/*
 * Lays out UI rectangles around one global version counter. A setter stores its value and then
 * either bumps the counter, when a size may change, or marks only this object's layout stale;
 * rectangles and layouts remember the version they were made under and are recomputed on a
 * mismatch. Sizes are pulled from the parent by recursion, while positions are written into the
 * Transform, so the whole chain must be applied before a world matrix is read. A slot table finds
 * rectangles by object handle, and each rectangle keeps its enabled UI components in object order.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIBehaviour.h"

namespace ovalon {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
float& Ref(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

namespace {
// The screen size the current version was made under. It starts at zero, so the first query with a
// real screen size bumps the version.
int g_screenWidth = 0, g_screenHeight = 0;

// Most UI objects carry one or two UI components; room for this many is made when the rectangle is created,
// so a widget built hidden and shown for the first time in a race lists its components without allocating.
constexpr size_t kListedAtCreation = 4;
}  // namespace

RectTransform::RectTransform() {
  ++s_rectVersion;  // a parent rectangle may have appeared
  m_behaviours.reserve(kListedAtCreation);
}

uint64_t RectTransform::CurrentRectVersion() {
  const int sw = Screen::width(), sh = Screen::height();
  if (sw != g_screenWidth || sh != g_screenHeight) {
    g_screenWidth = sw;
    g_screenHeight = sh;
    ++s_rectVersion;
  }
  return s_rectVersion;
}

// Slow path of Of: searches by component type and records a hit, growing the table to the object's
// slot. The generation is stored with it so a later object in the same slot does not match. A miss
// is not recorded, so an object without a rectangle is searched again on the next call.
RectTransform* RectTransform::Find(const GameObject* go) {
  if (!go) return nullptr;
  RectTransform* r = go->GetComponent<RectTransform>();
  if (r) {
    const ObjectHandle h = go->handle();
    if (h.slot >= s_bySlot.size()) s_bySlot.resize(static_cast<size_t>(h.slot) + 1);
    s_bySlot[h.slot] = {r, h.generation};
  }
  return r;
}

void RectTransform::OnDestroyInternal() {
  // Rectangles below this one may have been sized from it, so their caches must go too.
  ++s_rectVersion;
  const uint32_t slot = gameObject()->handle().slot;
  // The entry is cleared only if it still points here, since the slot may already name another
  // rectangle.
  if (slot < s_bySlot.size() && s_bySlot[slot].rect == this) s_bySlot[slot] = {};
}

// Rebuilt from the whole list, because two components can share a bit: taking one away must not
// clear what the other still provides.
void RectTransform::NoteKinds() {
  uint8_t kinds = 0;
  for (const UIBehaviour* b : m_behaviours) kinds |= b->m_kinds;
  m_kinds = kinds;
}

void RectTransform::List(UIBehaviour* b) {
  b->m_listedBy = this;
  // A component can be reported twice, by its own enabling and by the sweep in OnEnableInternal;
  // the second report must not add a second entry.
  if (std::find(m_behaviours.begin(), m_behaviours.end(), b) != m_behaviours.end()) return;
  uint8_t kinds = 0;
  if (b->AsGraphic()) kinds |= UIBehaviour::kGraphic;
  if (b->AsSelectable()) kinds |= UIBehaviour::kSelectable;
  if (b->AsCanvasGroup()) kinds |= UIBehaviour::kCanvasGroup;
  if (b->IsMask()) kinds |= UIBehaviour::kMask;
  if (b->AsLayoutElement()) kinds |= UIBehaviour::kLayoutElement;
  if (b->AsLayoutController()) kinds |= UIBehaviour::kLayoutController;
  b->m_kinds = kinds;
  // Keep component order: the index of each listed component on the object.
  auto indexOf = [go = gameObject()](const Component* c) {
    for (int i = 0; i < go->componentCount(); ++i)
      if (go->GetComponentAt(i) == c) return i;
    // A component not found on the object sorts after the ones that are.
    return go->componentCount();
  };
  const int index = indexOf(b);
  // Stops at the first entry that comes later on the object: with components 0 and 3 listed,
  // component 2 goes between them.
  auto it = m_behaviours.begin();
  while (it != m_behaviours.end() && indexOf(*it) < index) ++it;
  m_behaviours.insert(it, b);
  NoteKinds();
}

void RectTransform::Unlist(UIBehaviour* b) {
  std::erase(m_behaviours, b);
  NoteKinds();
}

void RectTransform::OnTransformParentChanged() {
  ++s_rectVersion;
  ApplyLayout();
}

void RectTransform::OnEnableInternal() {
  ++s_rectVersion;  // a parent rectangle may have appeared
  // UI components enabled before this rectangle was added list themselves now.
  GameObject* go = gameObject();
  for (int i = 0; i < go->componentCount(); ++i) {
    Component* c = go->GetComponentAt(i);
    if (!c->isActiveAndEnabled()) continue;
    if (auto* b = dynamic_cast<UIBehaviour*>(c)) List(b);
    // A canvas that has already registered itself is kept.
    if (auto* canvas = dynamic_cast<Canvas*>(c); canvas && !m_rootCanvas) m_rootCanvas = canvas;
  }
}

// Without a parent rectangle the size is zero, so the anchors add nothing and sizeDelta alone is
// the size.
Vector2 RectTransform::ParentSize() const {
  RectTransform* p = parentRect();
  return p ? p->rect().size() : Vector2{};
}

void RectTransform::InvalidateRects() { ++s_rectVersion; }

// Returns the cached rectangle while the version holds; otherwise the size comes from the root
// canvas or, recursively, from the parent. With a parent 800 wide, anchors at 0.25 and 0.75 and a
// sizeDelta of -20, the width is 400 - 20 = 380, and a pivot of 0.5 puts xMin at -190.
Rect RectTransform::rect() const {
  if (m_rectVersion == CurrentRectVersion()) return m_rect;
  Vector2 size;
  if (m_rootCanvas && m_rootCanvas->isRootCanvas()) {
    size = m_rootCanvas->canvasSize();
  } else {
    size = Mul(ParentSize(), m_anchorMax - m_anchorMin) + m_sizeDelta;
  }
  m_rect = Rect(-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y);
  // The comparison at the top has already counted in the screen size, so the plain counter is
  // current here.
  m_rectVersion = s_rectVersion;
  return m_rect;
}

// The pivot splits sizeDelta between the two corners. With sizeDelta 100, pivot 0.5 and position
// 10, the offsets are -40 and 60.
Vector2 RectTransform::offsetMin() const { return m_anchoredPosition - Mul(m_sizeDelta, m_pivot); }
Vector2 RectTransform::offsetMax() const { return m_anchoredPosition + Mul(m_sizeDelta, Vector2::one() - m_pivot); }

void RectTransform::Changed() {
  // Moving leaves all sizes alone, so cached rectangles stay valid. Versions start at 1 and only
  // grow, so 0 matches none and forces this layout to run.
  m_layoutVersion = 0;
  ApplyLayout();
}
// For changes that can alter the size: the bump also outdates the rectangles of children, which
// depend on this one.
void RectTransform::Reshaped() {
  ++s_rectVersion;
  m_layoutVersion = 0;
  ApplyLayout();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  if (v == m_anchorMin) return;
  m_anchorMin = v;
  Reshaped();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (v == m_anchorMax) return;
  m_anchorMax = v;
  Reshaped();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  if (min == m_anchorMin && max == m_anchorMax) return;
  m_anchorMin = min;
  m_anchorMax = max;
  Reshaped();
}
void RectTransform::SetPivot(Vector2 v) {
  if (v == m_pivot) return;
  m_pivot = v;
  Reshaped();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (v == m_anchoredPosition) return;
  m_anchoredPosition = v;
  Changed();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == m_sizeDelta) return;
  m_sizeDelta = v;
  Reshaped();
}
// The size shrinks by the corner's movement and the position takes the share that holds the
// opposite corner still. With size 100, pivot 0.5 and position 0, moving the low offset from -50
// to -30 gives size 80 and position 10, so the high offset is still 50.
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  m_sizeDelta -= d;
  m_anchoredPosition += Mul(d, Vector2::one() - m_pivot);
  Reshaped();
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  m_sizeDelta += d;
  m_anchoredPosition += Mul(d, m_pivot);
  Reshaped();
}
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  m_anchorMin = {0, 0};
  m_anchorMax = {1, 1};
  // offsetMin = (left, bottom), offsetMax = (-right, -top)
  m_sizeDelta = {-(left + right), -(bottom + top)};
  // Solves offsetMin for the position. Insets of 10 left and 30 right with pivot 0.5 give
  // sizeDelta -40 and position 10 - 20 = -10, which puts the offsets at 10 and -30.
  m_anchoredPosition = {left + m_sizeDelta.x * m_pivot.x, bottom + m_sizeDelta.y * m_pivot.y};
  Reshaped();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int a = static_cast<int>(axis);
  Vector2 sd = m_sizeDelta;
  // The size formula of rect() turned round: to be 300 wide over half of an 800 wide parent,
  // sizeDelta must be 300 - 400 = -100.
  Ref(sd, a) = size - At(ParentSize(), a) * (At(m_anchorMax, a) - At(m_anchorMin, a));
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  Vector2 amin = m_anchorMin, amax = m_anchorMax, sd = m_sizeDelta, ap = m_anchoredPosition;
  Ref(amin, a) = Ref(amax, a) = end ? 1.0f : 0.0f;
  Ref(sd, a) = size;
  // The position refers to the pivot, not the edge. At the right edge with inset 10, size 100 and
  // pivot 0.5 it is -10 - 50 = -60, leaving the rectangle's own right edge at -10.
  Ref(ap, a) = end ? -inset - size * (1.0f - At(m_pivot, a)) : inset + size * At(m_pivot, a);
  // Repeating the same placement must not bump the version, which would outdate every cached
  // rectangle.
  if (amin == m_anchorMin && amax == m_anchorMax && sd == m_sizeDelta && ap == m_anchoredPosition) return;
  m_anchorMin = amin;
  m_anchorMax = amax;
  m_sizeDelta = sd;
  m_anchoredPosition = ap;
  Reshaped();
}

void RectTransform::Layout() {
  // A root canvas is placed by the canvas itself, not by anchors. A nested canvas goes on to the
  // normal layout below.
  if (m_rootCanvas && m_rootCanvas->isRootCanvas()) {
    m_rootCanvas->ApplyScreen();
    return;
  }
  // (ApplyLayout has found the layout out of date.)
  Transform* t = transform();
  const Vector3 lp = t->localPosition();
  const uint64_t version = CurrentRectVersion();
  RectTransform* p = parentRect();
  Rect pr = p ? p->rect() : Rect{};
  // Local positions are measured from the parent's pivot, so the anchors start at the parent
  // rectangle's low corner. For a centred parent 800 wide that is -400; anchors at 1 then give
  // 400, and an anchored position of -60 gives local x 340.
  Vector2 pmin{pr.xMin(), pr.yMin()};
  Vector2 amin = pmin + Mul(pr.size(), m_anchorMin);
  Vector2 amax = pmin + Mul(pr.size(), m_anchorMax);
  Vector2 ref = amin + Mul(amax - amin, m_pivot);
  Vector3 want{ref.x + m_anchoredPosition.x, ref.y + m_anchoredPosition.y, lp.z};
  if (!(want == lp)) t->SetLocalPosition(want);
  m_layoutVersion = version;
  // Read back from the Transform, so the next check compares against what it really holds. If
  // other code moves the object, that check fails and the layout is written again.
  m_laidOut = t->localPosition();
}

// Collects rectangles upwards, then applies them parents first. The walk ends at the first parent
// without a RectTransform, or after 128 levels.
void RectTransform::RefreshChain() const {
  constexpr int kMaxDepth = 128;
  RectTransform* chain[kMaxDepth];
  int n = 0;
  for (RectTransform* r = const_cast<RectTransform*>(this); r && n < kMaxDepth; r = r->parentRect()) chain[n++] = r;
  for (int i = n - 1; i >= 0; --i) chain[i]->ApplyLayout();
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = {r.xMin(), r.yMin(), 0};
  corners[1] = {r.xMin(), r.yMax(), 0};
  corners[2] = {r.xMax(), r.yMax(), 0};
  corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  // The matrix below includes the positions of all parents, so these must be written before it is
  // read.
  RefreshChain();
  GetLocalCorners(corners);
  const Matrix4x4& m = transform()->localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint3x4(corners[i]);
}

Rect RectTransform::worldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    // Rotation or a negative scale can make any of the corners the outermost, so all four are
    // compared.
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

Vector2 RectTransform::ScreenPointToLocal(Vector2 screenPoint) const {
  RefreshChain();
  // Screen-space canvases: the screen point lies on the rectangle's own plane.
  float z = transform()->position().z;
  Vector3 p = transform()->worldToLocalMatrix().MultiplyPoint3x4({screenPoint.x, screenPoint.y, z});
  return {p.x, p.y};
}

// The point is taken into local space, where the rectangle is upright whatever the object's
// rotation. Points on the edges count as inside.
bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  Vector2 p = ScreenPointToLocal(screenPoint);
  Rect r = rect();
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

GameObject* CreateUIObject(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  GameObject* go = scene->CreateGameObject(std::move(name), parent);
  go->AddComponent<RectTransform>();
  RectTransform::Of(go);  // into the look-up table now, not when the object first shows
  return go;
}

GameObject* CreateUIObject(std::string name, Component* parent) {
  return CreateUIObject(std::move(name), parent ? parent->transform() : nullptr);
}

GameObject* CreateUIObject(std::string name, GameObject* parent) {
  return CreateUIObject(std::move(name), parent ? parent->transform() : nullptr);
}

GameObject* CreateUIObject(std::string name, Transform* parent, Vector2 anchor, Vector2 position, Vector2 size) {
  GameObject* go = CreateUIObject(std::move(name), parent);
  RectTransform* rt = go->GetComponent<RectTransform>();
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetAnchoredPosition(position);
  rt->SetSizeDelta(size);
  return go;
}

}  // namespace ovalon
