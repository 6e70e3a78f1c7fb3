/*
 * Keeps a graphic's mesh and tint up to date and tests it against screen points. UpdateGeometry
 * calls OnPopulateMesh, which subclasses override, only when something that shapes the mesh has
 * changed. The tint lives outside the mesh, so a fade neither rebuilds it nor raises its version.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }

Canvas* Graphic::canvas() const {
  Canvas* found = nullptr;
  // Goes on to the top without stopping at the first canvas, so the outermost one wins.
  for (const RectTransform* r = rectTransform(); r; r = r->parentRect())
    if (Canvas* c = r->canvasHere()) found = c;
  return found;
}

const Texture* Graphic::mainTexture() const { return Texture2D::whiteTexture().get(); }

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
  if (!useRGB && !useAlpha) return;
  // Starts from the current tint, so channels not selected keep their value and a new fade takes
  // over from a running one without a jump.
  Color to = m_tint;
  if (useRGB) to.r = target.r, to.g = target.g, to.b = target.b;
  if (useAlpha) to.a = target.a;
  // Finishing here also keeps a zero duration away from the division in StepTween.
  if (duration <= 0.0f || to == m_tint) {
    m_tint = to;
    m_tweenActive = false;
    return;
  }
  m_tweenFrom = m_tint;
  m_tweenTo = to;
  m_tweenElapsed = 0;
  m_tweenDuration = duration;
  m_tweenUnscaled = ignoreTimeScale;
  m_tweenActive = true;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  CrossFadeColor(Color(1, 1, 1, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::StepTween(float unscaledDt, float scaledDt) {
  m_tweenElapsed += m_tweenUnscaled ? unscaledDt : scaledDt;
  // After 0.05 of 0.2 seconds t is 0.25. Clamping stops a long frame from overshooting the target.
  float t = Mathf::Clamp01(m_tweenElapsed / m_tweenDuration);
  m_tint = Color::Lerp(m_tweenFrom, m_tweenTo, t);
  if (t >= 1.0f) m_tweenActive = false;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  Vector2 local = rt->ScreenPointToLocal(screenPoint);
  Rect r = rt->rect();
  // Closed on every edge, so a point on the shared edge of two touching widgets hits the front one.
  if (!(local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax())) return false;
  return RaycastLocal(local);
}

void Graphic::UpdateGeometry(float scaleFactor) {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  bool changed = SettingsChanged();  // always called, so the snapshot stays current
  if (!m_dirty && !changed && r == m_lastRect && scaleFactor == m_lastScale) return;
  // Cleared before the mesh is filled, so a SetVerticesDirty made during OnPopulateMesh still
  // counts for the next update.
  m_dirty = false;
  m_lastRect = r;
  m_lastScale = scaleFactor;
  m_mesh.clear();
  OnPopulateMesh(m_mesh, scaleFactor);
  ++m_meshVersion;
}

void Graphic::OnPopulateMesh(std::vector<UIMeshVertex>& out, float scaleFactor) {
  (void)scaleFactor;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  AddQuad(out, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {0, 0}, {1, 1});
}

// Writes six vertices, the triangles a-b-c and c-d-a, which share the diagonal from bottom left to
// top right.
void Graphic::AddQuad(std::vector<UIMeshVertex>& out, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax) {
  UIMeshVertex a{{min.x, min.y}, {uvMin.x, uvMin.y}, Color::white(), true};
  UIMeshVertex b{{min.x, max.y}, {uvMin.x, uvMax.y}, Color::white(), true};
  UIMeshVertex c{{max.x, max.y}, {uvMax.x, uvMax.y}, Color::white(), true};
  UIMeshVertex d{{max.x, min.y}, {uvMax.x, uvMin.y}, Color::white(), true};
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
  out.push_back(c);
  out.push_back(d);
  out.push_back(a);
}

void Graphic::AddTriangle(std::vector<UIMeshVertex>& out, const UIMeshVertex& a, const UIMeshVertex& b,
                          const UIMeshVertex& c) {
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

}  // namespace ovalon
