#pragma once
// The CPU rasterizer: draws meshes with a material's CPU program into a RenderTexture.
//
// Conventions: camera (view) space is left-handed, x right, y up, z forward; the projection maps it to GL
// clip space (w = view z for perspective). NDC x = -1 is pixel column 0 and y = -1 is pixel row 0, the
// bottom row, the same orientation as Texture2D (GetPixel(x, 0) is the bottom row). Pixel centres sit at
// half-integer coordinates; triangle edges follow a top-left style rule, so triangles sharing an edge
// cover each pixel once. Clockwise triangles on screen are front faces. Depth is NDC z mapped to [0, 1].
#include <cstdint>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/render/CpuProgram.h"

namespace ovalon {

class Material;
class Mesh;
class RenderTexture;
class Texture;
namespace raster {
struct Triangle;
}

class Rasterizer {
 public:
  Rasterizer();
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Starts drawing into the whole of `target`.
  void Begin(RenderTexture& target, const Matrix4x4& view, const Matrix4x4& projection, Vector3 cameraPosition);
  void Clear(bool color, bool depth, Color clearColor);
  // Draws one submesh. `mainTextureOverride` replaces the material's "_MainTex" (blits).
  // Materials whose shader has no CPU form draw nothing.
  void DrawMesh(const Mesh& mesh, int submesh, const Matrix4x4& model, const Material& material,
                const Texture* mainTextureOverride = nullptr);
  // A quad over the whole target, uv (0, 0) at the bottom-left corner, with depth testing off.
  void DrawFullscreen(const Material& material, const Texture* mainTextureOverride);
  // Ends drawing: the target's contents count as changed.
  void End();

  // The process-wide rasterizer the cameras and blits use (rendering happens on the main thread).
  static Rasterizer& Shared();

 private:
  struct ScreenVertex {
    float x, y, z, q;  // pixels, depth [0, 1], 1 / w (1 when the triangle is affine)
    int64_t X, Y;      // x and y snapped to 1/16 pixel
    float a[6];        // u, v, r, g, b, a (times q)
  };

  bool PrepareDraw(const Material& material, const Matrix4x4& model, const Texture* mainTextureOverride);
  void DrawClipped(const VertexOutput& a, const VertexOutput& b, const VertexOutput& c);
  void DrawScreenTriangle(const VertexOutput* v[3]);
  void ToScreen(const VertexOutput& o, bool perspective, ScreenVertex& s) const;
  // Applies culling; false when the triangle is culled or degenerate. Leaves it counter-clockwise.
  bool Orient(const ScreenVertex* v[3]) const;
  void SetupTriangle(raster::Triangle& t, const ScreenVertex* const v[3], bool perspective, bool constColor,
                     Color vertexColor) const;
  void RasterTriangle(const ScreenVertex* v[3], bool perspective, bool constColor, Color vertexColor);
  // Two triangles forming a screen-aligned rectangle with affine attributes, drawn row by row in one pass.
  bool TryDrawQuad(const int* indices);
  void ShadeRun(const raster::Triangle& t, int y, int x0, int x1);
  // A draw's triangles are set up first and their spans gathered, then shaded row by row.
  struct Span {
    int y, x0, x1, triangle;
  };
  raster::Triangle& NewTriangle();
  void AddSpan(int y, int x0, int x1);  // of the newest triangle
  void FlushSpans();

  RenderTexture* m_target = nullptr;
  Matrix4x4 m_view, m_projection, m_viewProjection;
  Vector3 m_cameraPosition;
  const CpuProgram* m_program = nullptr;
  DrawState m_state;
  bool m_depthTest = false;
  bool m_depthWrite = false;
  uint32_t m_constColor = 0;  // state colour packed, for the fast paths
  std::vector<VertexOutput> m_transformed;
  std::vector<raster::Triangle> m_triangles;
  std::vector<Span> m_spans, m_sorted;
  std::vector<int> m_rowStart;
};

}  // namespace ovalon
