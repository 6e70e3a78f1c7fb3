/*
 * Copies out canvas draw lists, puts canvases in drawing order and draws the lists on the CPU.
 * Rasterize takes the batches in order, narrows the pixel range to each clip rectangle and passes
 * the triangles to DrawTriangle, which multiplies texture samples by interpolated vertex colours
 * and blends them into the target. Positions are snapped to a fine integer grid, so coverage tests
 * are exact and adjoining triangles neither leave gaps nor blend a shared edge twice.
 */
#include "engine/ui/UIRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/Sampler.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"

namespace ovalon {

void UIRenderer::BuildDrawList(Canvas& canvas, std::vector<UIVertex>& vertices, std::vector<UIBatch>& batches) {
  // Has to come first, since the copies below are only as current as the canvas's last update.
  canvas.UpdateCanvas();
  vertices.assign(canvas.m_vertices.begin(), canvas.m_vertices.end());
  batches.assign(canvas.m_batches.begin(), canvas.m_batches.end());
}

void UIRenderer::GetCanvasesInDrawOrder(std::vector<Canvas*>& out) {
  out.clear();
  for (Canvas* c : UISystem::instance().canvases())
    if (c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    // Breaks ties explicitly, because std::sort does not keep equal elements in their original
    // order.
    return a->m_enableOrder < b->m_enableOrder;
  });
}

namespace {

constexpr int kSub = 256;  // sub-pixel steps of the snapped vertex positions

struct Snapped {
  int64_t x, y;
  const UIVertex* v;
};

// Edges that own the pixels exactly on them: one of the two triangles sharing an edge, so a quad's
// diagonal is blended once.
bool OwnsEdge(const Snapped& a, const Snapped& b) {
  int64_t dy = b.y - a.y, dx = b.x - a.x;
  // Two triangles wound the same way walk their shared edge in opposite directions, so exactly one
  // of them passes: one sees dy = -256, the other +256. This depends on DrawTriangle having made
  // the winding uniform.
  return dy < 0 || (dy == 0 && dx < 0);
}

// Weighted average for values from 0 to 255, where 127 rounds to nearest: 200 over 100 at alpha
// 128 is (25600 + 12700 + 127) / 255 = 150.
inline uint8_t Blend(int src, int dst, int a) { return static_cast<uint8_t>((src * a + dst * (255 - a) + 127) / 255); }

void DrawTriangle(const UIVertex& v0, const UIVertex& v1, const UIVertex& v2, const Sampler& sampler, int x0, int y0,
                  int x1, int y1, Color32* pixels, int width) {
  // 64 bits are needed for the products below: at 4000 pixels a snapped coordinate is 1024000, and
  // two of those multiplied far exceed 32 bits.
  Snapped s[3] = {{std::llround(v0.position.x * kSub), std::llround(v0.position.y * kSub), &v0},
                  {std::llround(v1.position.x * kSub), std::llround(v1.position.y * kSub), &v1},
                  {std::llround(v2.position.x * kSub), std::llround(v2.position.y * kSub), &v2}};
  int64_t area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[1].y - s[0].y) * (s[2].x - s[0].x);
  // Twice the signed area; a collapsed triangle covers nothing and would divide by zero below.
  if (area == 0) return;
  // Either winding is accepted; swapping two vertices makes the inside the positive side of every
  // edge.
  if (area < 0) {
    std::swap(s[1], s[2]);
    area = -area;
  }
  int64_t minX = std::min({s[0].x, s[1].x, s[2].x}), maxX = std::max({s[0].x, s[1].x, s[2].x});
  int64_t minY = std::min({s[0].y, s[1].y, s[2].y}), maxY = std::max({s[0].y, s[1].y, s[2].y});
  // Rounded outwards, as the division truncates toward zero: a triangle from x = 2.7 to 5.2 scans
  // pixels 1 to 5, and the edge test rejects the extra ones.
  int bx0 = std::max<int>(x0, static_cast<int>(minX / kSub) - 1), bx1 = std::min<int>(x1, static_cast<int>(maxX / kSub) + 1);
  int by0 = std::max<int>(y0, static_cast<int>(minY / kSub) - 1), by1 = std::min<int>(y1, static_cast<int>(maxY / kSub) + 1);
  if (bx0 >= bx1 || by0 >= by1) return;

  // Edge i is opposite vertex i.
  const Snapped* ea[3] = {&s[1], &s[2], &s[0]};
  const Snapped* eb[3] = {&s[2], &s[0], &s[1]};
  bool owns[3];
  for (int i = 0; i < 3; ++i) owns[i] = OwnsEdge(*ea[i], *eb[i]);
  const double inv = 1.0 / static_cast<double>(area);
  const UIVertex* tv[3] = {s[0].v, s[1].v, s[2].v};

  for (int y = by0; y < by1; ++y) {
    // Coverage is tested at the pixel's centre, half a pixel past its corner.
    int64_t py = static_cast<int64_t>(y) * kSub + kSub / 2;
    for (int x = bx0; x < bx1; ++x) {
      int64_t px = static_cast<int64_t>(x) * kSub + kSub / 2;
      int64_t w[3];
      bool inside = true;
      for (int i = 0; i < 3 && inside; ++i) {
        // Twice the area spanned by edge i and the pixel centre. The three values add up to area,
        // so dividing by it gives the weight of the opposite vertex.
        w[i] = (eb[i]->x - ea[i]->x) * (py - ea[i]->y) - (eb[i]->y - ea[i]->y) * (px - ea[i]->x);
        inside = w[i] > 0 || (w[i] == 0 && owns[i]);
      }
      if (!inside) continue;
      double b0 = static_cast<double>(w[0]) * inv, b1 = static_cast<double>(w[1]) * inv, b2 = 1.0 - b0 - b1;
      float u = static_cast<float>(b0 * tv[0]->uv.x + b1 * tv[1]->uv.x + b2 * tv[2]->uv.x);
      float v = static_cast<float>(b0 * tv[0]->uv.y + b1 * tv[1]->uv.y + b2 * tv[2]->uv.y);
      auto lerp = [&](uint8_t Color32::*ch) {
        return b0 * (tv[0]->color.*ch) + b1 * (tv[1]->color.*ch) + b2 * (tv[2]->color.*ch);
      };
      Color32 t = sampler.Sample(u, v);
      int sr = static_cast<int>(std::lround(t.r * lerp(&Color32::r) / 255.0));
      int sg = static_cast<int>(std::lround(t.g * lerp(&Color32::g) / 255.0));
      int sb = static_cast<int>(std::lround(t.b * lerp(&Color32::b) / 255.0));
      int sa = static_cast<int>(std::lround(t.a * lerp(&Color32::a) / 255.0));
      sa = std::clamp(sa, 0, 255);
      if (sa == 0) continue;
      Color32& d = pixels[static_cast<size_t>(y) * width + x];
      d.r = Blend(std::clamp(sr, 0, 255), d.r, sa);
      d.g = Blend(std::clamp(sg, 0, 255), d.g, sa);
      d.b = Blend(std::clamp(sb, 0, 255), d.b, sa);
      // Not Blend, which would multiply the source alpha by itself: 128 over 128 gives 128 + 64 =
      // 192.
      d.a = static_cast<uint8_t>(sa + (d.a * (255 - sa) + 127) / 255);
    }
  }
}

}  // namespace

void UIRenderer::Rasterize(const std::vector<UIVertex>& vertices, const std::vector<UIBatch>& batches, Texture& target) {
  const int w = target.width(), h = target.height();
  Color32* pixels = target.mutableData();
  for (const UIBatch& b : batches) {
    if (!b.texture || b.vertexCount < 3) continue;
    Sampler sampler(*b.texture);
    int x0 = 0, y0 = 0, x1 = w, y1 = h;
    if (b.clip) {
      // Pixels whose centres lie inside the clip rectangle.
      x0 = std::max(x0, static_cast<int>(std::ceil(b.clipRect.xMin() - 0.5f)));
      // The upper bounds are exclusive, so clip rectangles that meet share no pixel: an edge at
      // 10.5 ends one before pixel 10 and starts the other with it.
      y0 = std::max(y0, static_cast<int>(std::ceil(b.clipRect.yMin() - 0.5f)));
      x1 = std::min(x1, static_cast<int>(std::ceil(b.clipRect.xMax() - 0.5f)));
      y1 = std::min(y1, static_cast<int>(std::ceil(b.clipRect.yMax() - 0.5f)));
      if (x0 >= x1 || y0 >= y1) continue;
    }
    // Keeps a batch within the vertices given; the i + 2 test then drops an incomplete triple.
    const int end = std::min(b.firstVertex + b.vertexCount, static_cast<int>(vertices.size()));
    for (int i = b.firstVertex; i + 2 < end; i += 3)
      DrawTriangle(vertices[static_cast<size_t>(i)], vertices[static_cast<size_t>(i) + 1],
                   vertices[static_cast<size_t>(i) + 2], sampler, x0, y0, x1, y1, pixels, w);
  }
  target.MarkChanged();
}

void UIRenderer::RasterizeCanvases(Texture& target) {
  static std::vector<Canvas*> canvases;
  GetCanvasesInDrawOrder(canvases);
  for (Canvas* c : canvases) Rasterize(c->vertices(), c->batches(), target);
}

}  // namespace ovalon
