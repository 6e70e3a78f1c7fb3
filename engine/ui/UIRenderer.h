#pragma once
// The UI's drawing output: a draw list per canvas, for the window's OpenGL backend and for the CPU.
//
// Draw list format (what a backend draws):
//   * UIVertex: position in screen pixels (origin at the bottom-left corner of the screen, y up, the same as
//     input positions and GL window coordinates), texture coordinates (v up, (0, 0) = bottom-left texel
//     corner, as Texture stores rows bottom first), and an 8-bit RGBA colour with straight (not
//     premultiplied) alpha.
//   * Vertices come in triples: every three consecutive vertices are one triangle (no index buffer).
//     Winding is not meaningful: draw without face culling.
//   * UIBatch: a run of vertices [firstVertex, firstVertex + vertexCount) drawn with one texture (never
//     null: untextured widgets use Texture2D::whiteTexture()) and, when `clip` is set, only inside
//     `clipRect` (screen pixels, same orientation as the vertices; for GL: glScissor(x, y, width, height)
//     after rounding outwards).
//   * Batches are in back-to-front order; draw them in order, without depth testing, blending with
//     out = src.rgb * src.a + dst.rgb * (1 - src.a), outA = src.a + dst.a * (1 - src.a).
//   * The fragment colour is texture sample (the texture's own filter and wrap modes) times vertex colour.
//   * Canvases are drawn after the 3D scene, in UIRenderer::GetCanvasesInDrawOrder order.
//
// For the window, per frame after Engine::Frame (or from the render system's screen renderer):
//   std::vector<Canvas*> canvases;                    // keep it around, it is refilled
//   UIRenderer::GetCanvasesInDrawOrder(canvases);
//   for (Canvas* c : canvases) {
//     if (c->drawVersion() != lastVersionOf(c)) upload(c->vertices());   // changed this frame
//     for (const UIBatch& b : c->batches()) draw(b);   // upload b.texture when its version() changed
//   }
// Or build a copy at any time: UIRenderer::BuildDrawList(canvas, vertices, batches).
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Canvas;
class Texture;

struct UIVertex {
  Vector2 position;  // screen pixels, y up
  Vector2 uv;
  Color32 color;     // straight alpha
};

struct UIBatch {
  const Texture* texture = nullptr;
  int firstVertex = 0;
  int vertexCount = 0;
  bool clip = false;
  Rect clipRect;  // screen pixels, used when clip is set
};

class UIRenderer {
 public:
  // Updates `canvas` (layout, geometry) and copies its draw list into the two vectors (cleared first).
  static void BuildDrawList(Canvas& canvas, std::vector<UIVertex>& vertices, std::vector<UIBatch>& batches);
  // Root canvases that are active and enabled, in drawing order (sortingOrder, then enabling order).
  static void GetCanvasesInDrawOrder(std::vector<Canvas*>& out);

  // Draws a draw list on the CPU into `target` (pixel row 0 at the bottom, so screen pixel (x, y) is texel
  // (x, y)), blended over what is there, and marks the target changed.
  static void Rasterize(const std::vector<UIVertex>& vertices, const std::vector<UIBatch>& batches, Texture& target);
  // Every root canvas, in drawing order, into `target` (for headless screenshots; the target is usually
  // the screen's size).
  static void RasterizeCanvases(Texture& target);
};

}  // namespace ovalon
