#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/Canvas.h"

namespace ovalon {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
float& Ref(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform()->parent();
  if (!p) return nullptr;
  if (p != m_cachedParent || !m_cachedParentRect) {
    m_cachedParent = p;
    m_cachedParentRect = p->gameObject()->GetComponent<RectTransform>();
  }
  return m_cachedParentRect.get();
}

void RectTransform::OnTransformParentChanged() {
  m_cachedParent = nullptr;
  m_cachedParentRect.Reset();
  ApplyLayout();
}

void RectTransform::OnEnableInternal() {
  // A canvas added before this rectangle links itself here.
  if (!m_rootCanvas)
    if (Canvas* c = GetComponent<Canvas>(); c && c->isActiveAndEnabled()) m_rootCanvas = c;
}

Vector2 RectTransform::ParentSize() const {
  RectTransform* p = parentRect();
  return p ? p->rect().size() : Vector2{};
}

Rect RectTransform::rect() const {
  Vector2 size;
  if (m_rootCanvas && m_rootCanvas->isRootCanvas()) {
    size = m_rootCanvas->canvasSize();
  } else {
    size = Mul(ParentSize(), m_anchorMax - m_anchorMin) + m_sizeDelta;
  }
  return Rect(-m_pivot.x * size.x, -m_pivot.y * size.y, size.x, size.y);
}

Vector2 RectTransform::offsetMin() const { return m_anchoredPosition - Mul(m_sizeDelta, m_pivot); }
Vector2 RectTransform::offsetMax() const {
  return m_anchoredPosition + Mul(m_sizeDelta, Vector2::one() - m_pivot);
}

void RectTransform::Changed() { ApplyLayout(); }

void RectTransform::SetAnchorMin(Vector2 v) {
  if (v == m_anchorMin) return;
  m_anchorMin = v;
  Changed();
}
void RectTransform::SetAnchorMax(Vector2 v) {
  if (v == m_anchorMax) return;
  m_anchorMax = v;
  Changed();
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  if (min == m_anchorMin && max == m_anchorMax) return;
  m_anchorMin = min;
  m_anchorMax = max;
  Changed();
}
void RectTransform::SetPivot(Vector2 v) {
  if (v == m_pivot) return;
  m_pivot = v;
  Changed();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  if (v == m_anchoredPosition) return;
  m_anchoredPosition = v;
  Changed();
}
void RectTransform::SetSizeDelta(Vector2 v) {
  if (v == m_sizeDelta) return;
  m_sizeDelta = v;
  Changed();
}
void RectTransform::SetOffsetMin(Vector2 v) {
  Vector2 d = v - offsetMin();
  m_sizeDelta -= d;
  m_anchoredPosition += Mul(d, Vector2::one() - m_pivot);
  Changed();
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 d = v - offsetMax();
  m_sizeDelta += d;
  m_anchoredPosition += Mul(d, m_pivot);
  Changed();
}
void RectTransform::Stretch(float left, float bottom, float right, float top) {
  m_anchorMin = {0, 0};
  m_anchorMax = {1, 1};
  // offsetMin = (left, bottom), offsetMax = (-right, -top)
  m_sizeDelta = {-(left + right), -(bottom + top)};
  m_anchoredPosition = {left + m_sizeDelta.x * m_pivot.x, bottom + m_sizeDelta.y * m_pivot.y};
  Changed();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int a = static_cast<int>(axis);
  Vector2 sd = m_sizeDelta;
  Ref(sd, a) = size - At(ParentSize(), a) * (At(m_anchorMax, a) - At(m_anchorMin, a));
  SetSizeDelta(sd);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  Vector2 amin = m_anchorMin, amax = m_anchorMax, sd = m_sizeDelta, ap = m_anchoredPosition;
  Ref(amin, a) = Ref(amax, a) = end ? 1.0f : 0.0f;
  Ref(sd, a) = size;
  Ref(ap, a) = end ? -inset - size * (1.0f - At(m_pivot, a)) : inset + size * At(m_pivot, a);
  if (amin == m_anchorMin && amax == m_anchorMax && sd == m_sizeDelta && ap == m_anchoredPosition) return;
  m_anchorMin = amin;
  m_anchorMax = amax;
  m_sizeDelta = sd;
  m_anchoredPosition = ap;
  Changed();
}

void RectTransform::ApplyLayout() {
  if (m_rootCanvas && m_rootCanvas->isRootCanvas()) {
    m_rootCanvas->ApplyScreen();
    return;
  }
  RectTransform* p = parentRect();
  Rect pr = p ? p->rect() : Rect{};
  Vector2 pmin{pr.xMin(), pr.yMin()};
  Vector2 amin = pmin + Mul(pr.size(), m_anchorMin);
  Vector2 amax = pmin + Mul(pr.size(), m_anchorMax);
  Vector2 ref = amin + Mul(amax - amin, m_pivot);
  Vector3 lp = transform()->localPosition();
  Vector3 want{ref.x + m_anchoredPosition.x, ref.y + m_anchoredPosition.y, lp.z};
  if (!(want == lp)) transform()->SetLocalPosition(want);
}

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

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
  Vector2 p = ScreenPointToLocal(screenPoint);
  Rect r = rect();
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

GameObject* CreateUIObject(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : SceneManager::GetActiveScene();
  GameObject* go = scene->CreateGameObject(std::move(name), parent);
  go->AddComponent<RectTransform>();
  return go;
}

GameObject* CreateUIObject(std::string name, Component* parent) {
  return CreateUIObject(std::move(name), parent ? parent->transform() : nullptr);
}

GameObject* CreateUIObject(std::string name, GameObject* parent) {
  return CreateUIObject(std::move(name), parent ? parent->transform() : nullptr);
}

}  // namespace ovalon
