/*
 * Keeps the registered canvases and raycasters, and in each late update brings the active root
 * canvases up to date. UpdateCanvas advances fades and selection states while gathering layout
 * components, runs the layout, then updates the meshes and hashes the values that decide the
 * picture. The draw list is rebuilt only when that hash differs from the one stored in the canvas.
 * The controller, element and item vectors are scratch space shared by all canvases, so one canvas
 * must be finished before the next begins.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIWalk.h"

namespace ovalon {

namespace {

template <class T>
void AddOnce(std::vector<T*>& v, T* x) {
  if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
template <class T>
void RemoveKeepingOrder(std::vector<T*>& v, T* x) {
  auto it = std::find(v.begin(), v.end(), x);
  if (it != v.end()) v.erase(it);
}

// A running hash of the values that decide what a canvas draws, eight bytes at a time.
struct Signature {
  uint64_t h = 1469598103934665603ull;
  // Each word is mixed into the state left by the earlier ones, so the order of the values counts
  // as well as the values.
  void Word(uint64_t w) {
    h ^= w + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h *= 0xFF51AFD7ED558CCDull;
  }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    while (n >= 8) {
      uint64_t w;
      // Copied rather than cast, since the bytes may not be aligned for a uint64_t.
      std::memcpy(&w, b, 8);
      Word(w);
      b += 8;
      n -= 8;
    }
    if (n > 0) {
      uint64_t w = 0;
      std::memcpy(&w, b, n);
      // Mixing in the length tells tails apart that hold the same bits: one zero byte and two zero
      // bytes hash differently.
      Word(w ^ (static_cast<uint64_t>(n) << 56));
    }
  }
  // Hashes the raw bytes, so T must have no padding, whose stray values would look like changes. A
  // pointer counts by its address, not by what it points to.
  template <class T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
};

}  // namespace

UISystem::UISystem() {
  m_canvases.reserve(16);
  m_updateList.reserve(16);
  m_raycasters.reserve(16);
  m_controllers.reserve(64);
  m_elementOwners.reserve(256);
  m_elements.reserve(256);
  m_items.reserve(256);
}

UISystem& UISystem::instance() {
  static UISystem system;
  return system;
}

void UISystem::EnsureRegistered() {
  // OnReset leaves this flag set, so the engine is given the system only once.
  if (m_registered) return;
  m_registered = true;
  Engine::AddSystem(this, kOrder);
}

void UISystem::Add(Canvas* c) {
  EnsureRegistered();
  // Each call hands out a higher number, so among equal sortingOrder values the canvas added last
  // is drawn on top.
  c->m_enableOrder = m_nextCanvasOrder++;
  AddOnce(m_canvases, c);
}
void UISystem::Remove(Canvas* c) { RemoveKeepingOrder(m_canvases, c); }
void UISystem::Add(GraphicRaycaster* r) {
  EnsureRegistered();
  AddOnce(m_raycasters, r);
}
void UISystem::Remove(GraphicRaycaster* r) { RemoveKeepingOrder(m_raycasters, r); }

void UISystem::OnReset() {
  m_canvases.clear();
  m_raycasters.clear();
  m_controllers.clear();
  m_elementOwners.clear();
  m_elements.clear();
  m_items.clear();
}

void UISystem::OnLateUpdate() {
  // Walks a copy, so a canvas added or removed during the updates does not shift the vector under
  // the loop.
  m_updateList.assign(m_canvases.begin(), m_canvases.end());
  float udt = Time::unscaledDeltaTime(), sdt = Time::deltaTime();
  for (Canvas* c : m_updateList)
    if (c->isActiveAndEnabled() && c->isRootCanvas()) UpdateCanvas(*c, udt, sdt);
}

void UISystem::RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out) {
  out.clear();
  for (GraphicRaycaster* r : m_raycasters) r->Raycast(screenPoint, out);
  // Frontmost hit first: all three keys sort descending, the reverse of back-to-front drawing.
  std::sort(out.begin(), out.end(), [](const RaycastResult& a, const RaycastResult& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.canvasIndex != b.canvasIndex) return a.canvasIndex > b.canvasIndex;
    return a.depth > b.depth;
  });
}

void UISystem::UpdateCanvas(Canvas& canvas, float unscaledDt, float scaledDt) {
  canvas.ApplyScreen();
  const float scale = canvas.currentScaleFactor();

  // 1. States and fades; gather the layout components (fitters of an object before its groups).
  m_controllers.clear();
  m_elementOwners.clear();
  auto gather = [&](GameObject&, RectTransform* rt, const detail::UIWalkState&) {
    if (!rt) return;
    const std::vector<UIBehaviour*>& list = rt->behaviours();
    if (rt->kinds() & (UIBehaviour::kGraphic | UIBehaviour::kSelectable)) {
      for (size_t i = 0; i < list.size(); ++i) {  // a state change may enable or disable components
        UIBehaviour* b = list[i];
        const uint8_t k = b->kinds();
        if (k & UIBehaviour::kGraphic) static_cast<Graphic*>(b)->AdvanceTween(unscaledDt, scaledDt);
        if (k & UIBehaviour::kSelectable) static_cast<Selectable*>(b)->UpdateSelectionState();
      }
    }
    // Read afresh, because the state changes above may have altered which components are listed.
    const uint8_t kinds = rt->kinds();
    if (!(kinds & (UIBehaviour::kLayoutElement | UIBehaviour::kLayoutController))) return;
    for (UIBehaviour* b : list) {
      if (b->kinds() & UIBehaviour::kLayoutElement) m_elementOwners.push_back(b);
      if ((b->kinds() & UIBehaviour::kLayoutController) && b->IsSelfController())
        m_controllers.push_back(b->AsLayoutController());
    }
    if (!(kinds & UIBehaviour::kLayoutController)) return;
    for (UIBehaviour* b : list)
      if ((b->kinds() & UIBehaviour::kLayoutController) && !b->IsSelfController())
        m_controllers.push_back(b->AsLayoutController());
  };
  detail::WalkUI(*canvas.gameObject(), gather);

  // 2. Layout.
  if (!m_controllers.empty()) RunLayout();

  // Meshes and the draw list are only ever drawn: a canvas nobody watches stops here (and is brought up to
  // date on the first frame it is seen again).
  if (!Engine::watched()) return;

  // 3. Rectangles and meshes, and what the canvas would draw.
  m_items.clear();
  Signature sig;
  Vector2 screen = Canvas::screenSize();
  sig.Add(screen);
  sig.Add(scale);
  auto collect = [&](GameObject&, RectTransform* rt, const detail::UIWalkState& s) {
    if (!rt || !(rt->kinds() & UIBehaviour::kGraphic)) return;
    for (UIBehaviour* b : rt->behaviours()) {
      if (!(b->kinds() & UIBehaviour::kGraphic)) continue;
      auto* g = static_cast<Graphic*>(b);
      // Has to precede the hashing below, or a mesh rebuilt in this frame would go unnoticed until
      // the next one.
      g->UpdateGeometry(scale);
      Item item{g, s.group.alpha, s.clip, s.clipRect.x, s.clipRect.y, s.clipRect.width, s.clipRect.height};
      m_items.push_back(item);
      const Matrix4x4& m = g->transform()->localToWorldMatrix();
      // Hashing the address in walk order means that swapping two siblings also triggers a
      // rebuild.
      sig.Add(g);
      sig.Add(g->meshVersion());
      sig.Add(g->mainTexture());
      // The same six numbers that BuildDrawList applies: both axes and the translation in x and y.
      // Moving a graphic only in z therefore causes no rebuild.
      float affine[6] = {m(0, 0), m(1, 0), m(0, 1), m(1, 1), m(0, 3), m(1, 3)};
      sig.Add(affine);
      sig.Add(g->color);
      sig.Add(g->tint());
      sig.Add(item.alpha);
      sig.Add(item.clip);
      // Without clipping the rectangle has no effect on the picture, so a change in it must not
      // cause a rebuild.
      if (item.clip) sig.Add(s.clipRect);
    }
  };
  detail::WalkUI(*canvas.gameObject(), collect);

  // 4. The draw list, when something changed.
  if (sig.h != canvas.m_signature || canvas.m_drawVersion == 0) {
    canvas.m_signature = sig.h;
    BuildDrawList(canvas);
    ++canvas.m_drawVersion;
  }
}

void UISystem::RunLayout() {
  m_elements.clear();
  for (UIBehaviour* b : m_elementOwners) m_elements.push_back(b->AsLayoutElement());
  // Inputs are calculated from the last gathered element back to the first, then controllers run
  // from first to last, so sizes are collected up the tree and assigned down it. The horizontal
  // pass finishes before the vertical one starts, because a height can depend on the final width,
  // as with wrapped text.
  for (size_t i = m_elements.size(); i-- > 0;) m_elements[i]->CalculateLayoutInputHorizontal();
  for (ILayoutController* c : m_controllers) c->SetLayoutHorizontal();
  for (size_t i = m_elements.size(); i-- > 0;) m_elements[i]->CalculateLayoutInputVertical();
  for (ILayoutController* c : m_controllers) c->SetLayoutVertical();
}

void UISystem::BuildDrawList(Canvas& canvas) {
  std::vector<UIVertex>& verts = canvas.m_vertices;
  std::vector<UIBatch>& batches = canvas.m_batches;
  verts.clear();
  batches.clear();
  for (const Item& item : m_items) {
    Graphic* g = item.graphic;
    const std::vector<UIMeshVertex>& mesh = g->mesh();
    if (mesh.empty()) continue;
    const Color base = g->color, tint = g->tint();
    // Skipping graphics that cannot be seen before the batch test keeps them from splitting a
    // batch that their neighbours can share. Since base.a also scales vertices with their own
    // colour, zero hides the whole mesh.
    if (base.a * tint.a * item.alpha <= 0.0f) continue;
    if (item.clip && (item.clipW <= 0.0f || item.clipH <= 0.0f)) continue;
    const Texture* tex = g->mainTexture();
    Rect clip(item.clipX, item.clipY, item.clipW, item.clipH);
    // Only consecutive items can share a batch, as reordering would change what covers what:
    // textures A, A, B, A with equal clipping give three batches.
    if (batches.empty() || batches.back().texture != tex || batches.back().clip != item.clip ||
        (item.clip && !(batches.back().clipRect == clip))) {
      UIBatch b;
      b.texture = tex;
      b.firstVertex = static_cast<int>(verts.size());
      b.clip = item.clip;
      b.clipRect = item.clip ? clip : Rect{};
      batches.push_back(b);
    }
    const Matrix4x4& m = g->transform()->localToWorldMatrix();
    const float m00 = m(0, 0), m10 = m(1, 0), m01 = m(0, 1), m11 = m(1, 1), tx = m(0, 3), ty = m(1, 3);
    for (const UIMeshVertex& v : mesh) {
      // A vertex with its own colour keeps its RGB but still takes the graphic's alpha, so
      // coloured words fade with the rest: 0.8 at base alpha 0.5, tint alpha 1 and group alpha 0.5
      // ends at 0.2.
      Color c = v.useGraphicColor ? base : Color(v.color.r, v.color.g, v.color.b, v.color.a * base.a);
      c = c * tint;
      c.a *= item.alpha;
      UIVertex out;
      out.position = {m00 * v.position.x + m01 * v.position.y + tx, m10 * v.position.x + m11 * v.position.y + ty};
      out.uv = v.uv;
      out.color = c.ToColor32();
      verts.push_back(out);
    }
    // Set again after each mesh, because the next graphic may extend the same batch.
    batches.back().vertexCount = static_cast<int>(verts.size()) - batches.back().firstVertex;
  }
}

}  // namespace ovalon
