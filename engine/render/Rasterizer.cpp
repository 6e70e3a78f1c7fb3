/*
 * Turns mesh triangles into horizontal pixel spans and shades them into a render texture on the
 * CPU. A draw runs between Begin and End: PrepareDraw gathers the state, the vertex stage fills
 * m_transformed in clip space, and index triples are clipped, projected and snapped to a 1/16
 * pixel grid. Coverage is decided in integers on that grid, while depth, uv and colour become
 * planes fitted to the unsnapped positions. Triangle pairs that form a flat screen-aligned
 * rectangle take a shorter path through TryDrawQuad. Both paths only queue triangles and spans,
 * which FlushSpans shades before the draw returns.
 */
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RasterTriangle.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpanOps.h"

namespace ovalon {

namespace {

constexpr int kSubBits = 4;  // vertex positions snap to 1/16 pixel
constexpr int64_t kSub = 1 << kSubBits;
constexpr int64_t kHalf = kSub / 2;

// floor(n / d) for d > 0, through a double estimate corrected exactly.
inline int64_t FloorDiv(int64_t n, int64_t d, double invD) {
  // The rounded estimate can land one off next to an exact multiple, so integer products decide.
  // For n = -7 and d = 2 the estimate -3.5 floors to -4, and -8 <= -7 < -6 confirms it.
  int64_t q = FloorToInt64(static_cast<double>(n) * invD);
  if (q * d > n) --q;
  else if ((q + 1) * d <= n) ++q;
  return q;
}

// Blends in clip space, before the division by w, where position, uv and colour still vary
// linearly along an edge.
VertexOutput Lerp(const VertexOutput& a, const VertexOutput& b, float t) {
  VertexOutput r;
  r.clip = a.clip + (b.clip - a.clip) * t;
  r.uv = a.uv + (b.uv - a.uv) * t;
  r.color = a.color + (b.color - a.color) * t;
  return r;
}

// Signed distance of a clip-space point to the frustum plane i (inside >= 0).
inline float PlaneDistance(const Vector4& c, int i) {
  switch (i) {
    case 0: return c.w + c.x;
    case 1: return c.w - c.x;
    case 2: return c.w + c.y;
    case 3: return c.w - c.y;
    case 4: return c.w + c.z;
    default: return c.w - c.z;
  }
}

// Bit i is set when the point is outside plane i. A distance of exactly zero counts as inside, so
// corners lying on a plane need no clipping.
inline int OutCode(const Vector4& c) {
  int code = 0;
  for (int i = 0; i < 6; ++i)
    if (PlaneDistance(c, i) < 0.0f) code |= 1 << i;
  return code;
}

inline uint32_t PackColor(Color c) { return PackColor32(c.ToColor32()); }

}  // namespace

Rasterizer::Rasterizer() = default;
Rasterizer::~Rasterizer() = default;

Rasterizer& Rasterizer::Shared() {
  static Rasterizer r;
  return r;
}

void Rasterizer::Begin(RenderTexture& target, const Matrix4x4& view, const Matrix4x4& projection,
                       Vector3 cameraPosition) {
  target.Create();
  m_target = &target;
  m_view = view;
  m_projection = projection;
  m_viewProjection = projection * view;
  m_cameraPosition = cameraPosition;
}

void Rasterizer::Clear(bool color, bool depth, Color clearColor) {
  if (m_target) m_target->Clear(color, depth, clearColor.ToColor32());
}

void Rasterizer::End() {
  if (m_target) m_target->MarkChanged();
  m_target = nullptr;
}

// Rebuilds m_state from scratch, so nothing carries over from the previous draw. False means there
// is no target or no CPU program, and the callers then draw nothing. The state borrows the
// material by pointer, so it must live until the spans are flushed.
bool Rasterizer::PrepareDraw(const Material& material, const Matrix4x4& model, const Texture* mainTextureOverride) {
  const Shader* shader = material.shader();
  if (!m_target || !shader || !shader->cpuProgram()) return false;
  m_program = shader->cpuProgram();
  const CpuProgram& p = *m_program;
  m_state = DrawState{};
  DrawState& s = m_state;
  s.material = &material;
  s.model = model;
  s.view = m_view;
  s.projection = m_projection;
  s.modelViewProjection = m_viewProjection * model;
  s.normalMatrix = model.inverse().transpose();
  s.cameraPosition = m_cameraPosition;
  if (p.useMainTexture) s.mainTexture = mainTextureOverride ? mainTextureOverride : material.GetTextureRaw(Material::MainTexId());
  Vector2 scale = material.mainTextureScale(), offset = material.mainTextureOffset();
  s.mainTextureST = {scale.x, scale.y, offset.x, offset.y};
  s.color = p.useMainColor ? material.color() : Color::white();
  s.useVertexColor = p.useVertexColor;
  s.blend = p.blend;
  s.zWrite = p.zWrite;
  s.zTest = p.zTest;
  s.cull = p.cull;
  // Runs last, so that a program's setup finds the defaults filled in and can replace them.
  if (p.setup) p.setup(material, s);
  return true;
}

void Rasterizer::DrawMesh(const Mesh& mesh, int submesh, const Matrix4x4& model, const Material& material,
                          const Texture* mainTextureOverride) {
  const std::vector<int>& indices = mesh.GetTriangles(submesh);
  if (indices.empty()) return;
  // Vertices replaced by fewer after the triangles were set: the mesh is not drawn until it is whole again.
  const int vertexCount = mesh.vertexCount();
  for (int i : indices)
    if (i >= vertexCount) return;
  if (!PrepareDraw(material, model, mainTextureOverride)) return;

  bool hasDepth = m_target->hasDepthBuffer();
  m_depthWrite = hasDepth && m_state.zWrite;
  // Without depth writes, a depth buffer that is still untouched makes the test needless. A draw
  // that writes depth keeps the test even then, because its own triangles may cover one another.
  m_depthTest = hasDepth && m_state.zTest != DepthTest::Always && (m_state.zWrite || !m_target->depthUntouched());
  if (m_depthWrite) m_target->NoteDepthWritten();

  // Vertex stage.
  const auto& pos = mesh.vertices();
  const auto& nrm = mesh.normals();
  const auto& uv = mesh.uv();
  const auto& col = mesh.colors();
  size_t n = pos.size();
  m_transformed.resize(n);
  const Vector4& st = m_state.mainTextureST;
  for (size_t i = 0; i < n; ++i) {
    VertexInput in;
    in.position = pos[i];
    in.normal = i < nrm.size() ? nrm[i] : Vector3::zero();
    in.uv = i < uv.size() ? uv[i] : Vector2::zero();
    in.color = i < col.size() ? col[i] : Color::white();
    VertexOutput& out = m_transformed[i];
    // A program's own vertex function has to write the whole output, since the entry may still
    // hold values from an earlier draw.
    if (m_program->vertex) {
      m_program->vertex(m_state, in, out);
    } else {
      out.clip = m_state.modelViewProjection * Vector4{in.position, 1.0f};
      out.uv = {in.uv.x * st.x + st.z, in.uv.y * st.y + st.w};
      out.color = in.color;
    }
  }
  // Six indices are tried as a quad first. A refusal queues nothing, so the first three are drawn
  // alone and the next try starts at the following triangle. One or two indices left over at the
  // end are ignored.
  for (size_t t = 0; t + 2 < indices.size();) {
    if (t + 5 < indices.size() && TryDrawQuad(&indices[t])) {
      t += 6;
      continue;
    }
    DrawClipped(m_transformed[indices[t]], m_transformed[indices[t + 1]], m_transformed[indices[t + 2]]);
    t += 3;
  }
  FlushSpans();
}

void Rasterizer::DrawFullscreen(const Material& material, const Texture* mainTextureOverride) {
  if (!m_target || !PrepareDraw(material, Matrix4x4::identity(), mainTextureOverride)) return;
  // Set after PrepareDraw, which would otherwise overwrite the matrix and the cull mode.
  m_state.modelViewProjection = Matrix4x4::identity();
  m_state.cull = CullMode::Off;
  m_depthWrite = false;
  m_depthTest = false;
  static const Vector3 kPos[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
  static const Vector2 kUv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  m_transformed.resize(4);
  VertexOutput* v = m_transformed.data();
  const Vector4& st = m_state.mainTextureST;
  for (int i = 0; i < 4; ++i) {
    VertexInput in{kPos[i], Vector3::back(), kUv[i], Color::white()};
    if (m_program->vertex) {
      m_program->vertex(m_state, in, v[i]);
    } else {
      v[i].clip = {kPos[i], 1.0f};
      v[i].uv = {kUv[i].x * st.x + st.z, kUv[i].y * st.y + st.w};
      v[i].color = Color::white();
    }
  }
  static const int kQuad[6] = {0, 1, 2, 2, 3, 0};
  if (!TryDrawQuad(kQuad)) {
    DrawClipped(v[0], v[1], v[2]);
    DrawClipped(v[2], v[3], v[0]);
  }
  FlushSpans();
}

raster::Triangle& Rasterizer::NewTriangle() {
  // The reference holds until the next call, since growing the vector may move its elements; spans
  // therefore keep an index instead.
  m_triangles.emplace_back();
  return m_triangles.back();
}

void Rasterizer::AddSpan(int y, int x0, int x1) {
  m_spans.push_back({y, x0, x1, static_cast<int>(m_triangles.size()) - 1});
}

void Rasterizer::FlushSpans() {
  // Rows in order, each row's spans in triangle order: the result is the same as triangle after triangle
  // (pixels of different rows never interact), but the target and the textures are read row by row.
  const int H = m_target->height();
  // A counting sort. Counts go one slot up, so after the running sum m_rowStart[y] is the first
  // position of row y, and placing a span advances it. With H = 3 and spans on rows 2, 0, 2 the
  // sums are 0, 1, 1, 3: the row 0 span lands in slot 0, the others in 1 and 2.
  m_rowStart.assign(static_cast<size_t>(H) + 1, 0);
  for (const Span& s : m_spans) ++m_rowStart[static_cast<size_t>(s.y) + 1];
  for (int y = 0; y < H; ++y) m_rowStart[static_cast<size_t>(y) + 1] += m_rowStart[static_cast<size_t>(y)];
  m_sorted.resize(m_spans.size());
  for (const Span& s : m_spans) m_sorted[static_cast<size_t>(m_rowStart[static_cast<size_t>(s.y)]++)] = s;
  for (const Span& s : m_sorted) ShadeRun(m_triangles[static_cast<size_t>(s.triangle)], s.y, s.x0, s.x1);
  m_spans.clear();
  m_sorted.clear();
  m_triangles.clear();
}

void Rasterizer::DrawClipped(const VertexOutput& a, const VertexOutput& b, const VertexOutput& c) {
  int oa = OutCode(a.clip), ob = OutCode(b.clip), oc = OutCode(c.clip);
  if (oa & ob & oc) return;  // wholly outside one plane
  if ((oa | ob | oc) == 0) {
    const VertexOutput* v[3] = {&a, &b, &c};
    DrawScreenTriangle(v);
    return;
  }
  // Sutherland-Hodgman against each plane some vertex is outside of.
  VertexOutput bufA[12], bufB[12];
  // A convex polygon gains at most one corner per plane, so 3 + 6 = 9 corners fit in the 12.
  VertexOutput* in = bufA;
  VertexOutput* out = bufB;
  in[0] = a;
  in[1] = b;
  in[2] = c;
  int count = 3;
  int planes = oa | ob | oc;
  for (int p = 0; p < 6 && count >= 3; ++p) {
    if (!(planes & (1 << p))) continue;
    int m = 0;
    for (int i = 0; i < count; ++i) {
      const VertexOutput& cur = in[i];
      const VertexOutput& nxt = in[(i + 1) % count];
      float dc = PlaneDistance(cur.clip, p), dn = PlaneDistance(nxt.clip, p);
      if (dc >= 0.0f) out[m++] = cur;
      // The distances differ in sign, so the divisor is not zero. With dc = 1 and dn = -3, t is 1
      // / 4 and the new corner has distance 1 - 4 * 0.25 = 0.
      if ((dc >= 0.0f) != (dn >= 0.0f) && m < 12) out[m++] = Lerp(cur, nxt, dc / (dc - dn));
    }
    std::swap(in, out);
    count = m;
  }
  for (int i = 1; i + 1 < count; ++i) {
    const VertexOutput* v[3] = {&in[0], &in[i], &in[i + 1]};
    DrawScreenTriangle(v);
  }
}

// Expects w > 0. NDC -1 to 1 maps to 0 to the target's size: x = 0 on a 640 pixel wide target
// gives 320, and X = 320 * 16 = 5120.
void Rasterizer::ToScreen(const VertexOutput& o, bool perspective, ScreenVertex& s) const {
  float q = 1.0f / o.clip.w;
  s.x = (o.clip.x * q * 0.5f + 0.5f) * static_cast<float>(m_target->width());
  s.y = (o.clip.y * q * 0.5f + 0.5f) * static_cast<float>(m_target->height());
  s.z = o.clip.z * q * 0.5f + 0.5f;
  s.X = std::llround(static_cast<double>(s.x) * kSub);
  s.Y = std::llround(static_cast<double>(s.y) * kSub);
  // In perspective, uv and colour are linear on screen only once divided by w, so they are stored
  // times q. Depth is already linear and is left alone.
  float k = perspective ? q : 1.0f;
  s.q = k;
  s.a[0] = o.uv.x * k;
  s.a[1] = o.uv.y * k;
  s.a[2] = o.color.r * k;
  s.a[3] = o.color.g * k;
  s.a[4] = o.color.b * k;
  s.a[5] = o.color.a * k;
}

void Rasterizer::DrawScreenTriangle(const VertexOutput* v[3]) {
  float w0 = v[0]->clip.w;
  // Written as negations so that a NaN is rejected along with zero and negative w.
  if (!(w0 > 0.0f) || !(v[1]->clip.w > 0.0f) || !(v[2]->clip.w > 0.0f)) return;
  float tol = 1e-6f * std::fabs(w0);
  bool perspective = std::fabs(v[1]->clip.w - w0) > tol || std::fabs(v[2]->clip.w - w0) > tol;
  ScreenVertex sv[3];
  const ScreenVertex* pv[3];
  for (int i = 0; i < 3; ++i) {
    ToScreen(*v[i], perspective, sv[i]);
    pv[i] = &sv[i];
  }
  // Vertex colours that agree fold into one constant colour (the common case: none at all).
  Color c0 = v[0]->color;
  bool constColor = !m_state.useVertexColor || (c0 == v[1]->color && c0 == v[2]->color);
  RasterTriangle(pv, perspective, constColor, m_state.useVertexColor ? c0 : Color::white());
}

bool Rasterizer::Orient(const ScreenVertex* v[3]) const {
  // Twice the signed area on the snapped grid, so a sliver that collapses when snapped is dropped
  // too. For (0, 0), (0, 16), (16, 0) it is 0 * 0 - 16 * 16 = -256: clockwise, a front face.
  int64_t area2 = (v[1]->X - v[0]->X) * (v[2]->Y - v[0]->Y) - (v[2]->X - v[0]->X) * (v[1]->Y - v[0]->Y);
  if (area2 == 0) return false;
  bool front = area2 < 0;  // clockwise on screen (y up)
  if ((m_state.cull == CullMode::Back && !front) || (m_state.cull == CullMode::Front && front)) return false;
  // Counter-clockwise from here on, so the inside is where the edge functions are positive.
  if (area2 < 0) std::swap(v[1], v[2]);
  return true;
}

void Rasterizer::SetupTriangle(raster::Triangle& t, const ScreenVertex* const v[3], bool perspective, bool constColor,
                               Color vertexColor) const {
  t.perspective = perspective;
  // Attribute planes from the exact positions (coverage uses the snapped ones), so that a texture mapped
  // one texel per pixel stays exactly that.
  double xs[3], ys[3];
  for (int i = 0; i < 3; ++i) {
    xs[i] = v[i]->x;
    ys[i] = v[i]->y;
  }
  double dx1 = xs[1] - xs[0], dy1 = ys[1] - ys[0], dx2 = xs[2] - xs[0], dy2 = ys[2] - ys[0];
  double invDet = 1.0 / (dx1 * dy2 - dx2 * dy1);
  // Solves for the plane through three corner values. With corners (0, 0), (10, 0), (0, 10) and
  // values 0, 1, 0 the determinant is 100, dx is 1 * 10 / 100 = 0.1 and dy is 0.
  auto plane = [&](double f0, double f1, double f2) {
    raster::Triangle::Plane p;
    p.dx = ((f1 - f0) * dy2 - (f2 - f0) * dy1) * invDet;
    p.dy = ((f2 - f0) * dx1 - (f1 - f0) * dx2) * invDet;
    p.base = f0 - p.dx * xs[0] - p.dy * ys[0];
    return p;
  };
  t.z = plane(v[0]->z, v[1]->z, v[2]->z);
  t.q = plane(v[0]->q, v[1]->q, v[2]->q);
  for (int k = 0; k < 6; ++k) t.attr[k] = plane(v[0]->a[k], v[1]->a[k], v[2]->a[k]);

  t.stateColor = m_state.color;
  t.constColor = constColor;
  // Meaningful only with constColor; otherwise vertexColor is just the first corner's and the
  // colour planes carry the real values.
  t.tint = PackColor(m_state.color * vertexColor);
  const Texture* tex = m_state.mainTexture;
  t.textured = tex && tex->data() && !m_program->fragment;
  if (t.textured) {
    t.sampler = Sampler(*tex);
    if (!perspective) {
      auto scaled = [](const raster::Triangle::Plane& p, double k) {
        return raster::Triangle::Plane{p.base * k, p.dx * k, p.dy * k};
      };
      t.texelU = scaled(t.attr[0], tex->width() * 65536.0);
      t.texelV = scaled(t.attr[1], tex->height() * 65536.0);
      t.dU = std::llround(t.texelU.dx);
      t.dV = std::llround(t.texelV.dx);
      // Every pixel of the target then maps to texel coordinates below 2^46, far from overflowing.
      double limit = 1e9 * 65536.0 / (4.0 * (m_target->width() + m_target->height() + 1));
      t.texelPlanesFit = std::fabs(t.texelU.base) < limit && std::fabs(t.texelU.dx) < limit &&
                         std::fabs(t.texelU.dy) < limit && std::fabs(t.texelV.base) < limit &&
                         std::fabs(t.texelV.dx) < limit && std::fabs(t.texelV.dy) < limit;
    }
  }
}

// Orient comes first because the edge functions assume counter-clockwise corners, and the triangle
// is queued before its spans because AddSpan refers to the newest one.
void Rasterizer::RasterTriangle(const ScreenVertex* v[3], bool perspective, bool constColor, Color vertexColor) {
  if (!Orient(v)) return;
  raster::Triangle& t = NewTriangle();
  SetupTriangle(t, v, perspective, constColor, vertexColor);
  const int64_t X[3] = {v[0]->X, v[1]->X, v[2]->X}, Y[3] = {v[0]->Y, v[1]->Y, v[2]->Y};

  // Edge functions E(px, py) = dx * (py - Ya) - dy * (px - Xa) at pixel centres, inside where E > 0
  // (or E == 0 on left edges and bottom edges).
  struct Edge {
    int64_t A, K, step;  // E + bias at (x, row) = A * x + K; K grows by step per row
    double invA;
  } e[3];
  // Row y has its centre at 16 * y + 8. A lowest Y of 8 gives 15 >> 4 = row 0, while 9 gives 16 >>
  // 4 = row 1.
  int64_t y0 = (std::min({Y[0], Y[1], Y[2]}) - kHalf + kSub - 1) >> kSubBits;  // ceil
  int64_t y1 = (std::max({Y[0], Y[1], Y[2]}) - kHalf) >> kSubBits;            // floor
  int W = m_target->width(), H = m_target->height();
  y0 = std::max<int64_t>(y0, 0);
  y1 = std::min<int64_t>(y1, H - 1);
  if (y0 > y1) return;
  for (int i = 0; i < 3; ++i) {
    int a = i, b = (i + 1) % 3;
    int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
    // Going counter-clockwise with y up, left edges run down and bottom edges run right. In
    // integers, adding 1 turns E >= 0 into E + bias >= 1, so a centre exactly on such an edge is
    // taken.
    int64_t bias = (dy < 0 || (dy == 0 && dx > 0)) ? 1 : 0;
    e[i].A = -kSub * dy;
    e[i].K = dx * (kSub * y0 + kHalf - Y[a]) - dy * (kHalf - X[a]) + bias;
    e[i].step = kSub * dx;
    e[i].invA = e[i].A != 0 ? 1.0 / static_cast<double>(e[i].A < 0 ? -e[i].A : e[i].A) : 0.0;
  }
  for (int64_t y = y0; y <= y1; ++y) {
    // Inside: A * x + K >= 1 for all three edges.
    int64_t xl = 0, xr = W - 1;
    bool empty = false;
    for (Edge& ed : e) {
      // Smallest x with A * x + K >= 1. For A = 16 and K = -40, floor(40 / 16) + 1 = 3: x = 3
      // gives 8, x = 2 gives -8.
      if (ed.A > 0) {
        xl = std::max(xl, FloorDiv(-ed.K, ed.A, ed.invA) + 1);  // x > -K / A
      } else if (ed.A < 0) {
        xr = std::min(xr, FloorDiv(ed.K - 1, -ed.A, ed.invA));  // x <= (K - 1) / -A
      } else if (ed.K < 1) {
        empty = true;
      }
      // Advances even when the row is already empty, as the next row builds on it.
      ed.K += ed.step;
    }
    if (!empty && xl <= xr) AddSpan(static_cast<int>(y), static_cast<int>(xl), static_cast<int>(xr) + 1);
  }
}

}  // namespace ovalon

namespace ovalon {

// Returns true when the six indices are dealt with, drawn or culled, and false when the caller has
// to draw the triangles one by one. Nothing is queued before the last check has passed.
bool Rasterizer::TryDrawQuad(const int* idx) {
  // The second triangle must share two corners with the first and add one.
  int fourth = -1, shared = 0;
  for (int j = 3; j < 6; ++j) {
    bool inFirst = idx[j] == idx[0] || idx[j] == idx[1] || idx[j] == idx[2];
    if (inFirst) ++shared;
    else fourth = idx[j];
  }
  if (shared != 2 || fourth < 0 || idx[0] == idx[1] || idx[1] == idx[2] || idx[0] == idx[2]) return false;
  const VertexOutput* o[4] = {&m_transformed[idx[0]], &m_transformed[idx[1]], &m_transformed[idx[2]],
                              &m_transformed[fourth]};
  // Wholly inside the frustum and affine (equal w at every corner).
  float w0 = o[0]->clip.w;
  if (!(w0 > 0.0f)) return false;
  for (const VertexOutput* v : o)
    if (OutCode(v->clip) != 0 || std::fabs(v->clip.w - w0) > 1e-6f * w0) return false;
  ScreenVertex sv[4];
  for (int i = 0; i < 4; ++i) ToScreen(*o[i], false, sv[i]);
  // Screen-aligned: two distinct x and two distinct y among the corners, each pairing present once.
  int64_t xa = sv[0].X, ya = sv[0].Y, xb = xa, yb = ya;
  for (const ScreenVertex& s : sv) {
    if (s.X != xa) xb = s.X;
    if (s.Y != ya) yb = s.Y;
  }
  if (xa == xb || ya == yb) return false;
  // Bits 0 to 3 stand for the corners of the rectangle: (xb, ya) sets 1 << 1 and (xb, yb) sets 1
  // << 3. Only four different corners reach 0xF.
  int seen = 0;
  for (const ScreenVertex& s : sv) {
    if ((s.X != xa && s.X != xb) || (s.Y != ya && s.Y != yb)) return false;
    seen |= 1 << ((s.X == xb ? 1 : 0) + (s.Y == yb ? 2 : 0));
  }
  if (seen != 0xF) return false;
  // Both triangles face the same way (then both are culled or both drawn).
  const ScreenVertex* second[3];
  for (int j = 0; j < 3; ++j) second[j] = idx[3 + j] == fourth ? &sv[3] : &sv[idx[3 + j] == idx[0] ? 0 : (idx[3 + j] == idx[1] ? 1 : 2)];
  auto area = [](const ScreenVertex* const v[3]) {
    return (v[1]->X - v[0]->X) * (v[2]->Y - v[0]->Y) - (v[2]->X - v[0]->X) * (v[1]->Y - v[0]->Y);
  };
  const ScreenVertex* first[3] = {&sv[0], &sv[1], &sv[2]};
  if ((area(first) < 0) != (area(second) < 0)) return false;
  Color c0 = o[0]->color;
  bool constColor = !m_state.useVertexColor || (c0 == o[1]->color && c0 == o[2]->color && c0 == o[3]->color);
  if (!Orient(first)) return true;  // culled (both)
  // Built locally, so that a later refusal leaves m_triangles untouched.
  raster::Triangle t;
  SetupTriangle(t, first, false, constColor, m_state.useVertexColor ? c0 : Color::white());
  // The fourth corner must lie on the first triangle's attribute planes (an affine quad).
  double x3 = sv[3].x, y3 = sv[3].y;
  // Off the plane, the two triangles would interpolate differently, for example with one corner in
  // another colour, which a single plane cannot express.
  if (std::fabs(t.z.At(x3, y3) - sv[3].z) > 1e-5) return false;
  for (int k = 0; k < 6; ++k)
    if (std::fabs(t.attr[k].At(x3, y3) - sv[3].a[k]) > 1e-5) return false;
  NewTriangle() = t;

  // Pixel centres in [min, max) on both axes: the same pixels the two triangles cover.
  int64_t xmin = std::min(xa, xb), xmax = std::max(xa, xb), ymin = std::min(ya, yb), ymax = std::max(ya, yb);
  // 8 gives pixel 0 and 9 gives pixel 1. Used for both ends it makes the range half-open: 0 to 32
  // gives 0 and 2, so pixels 0 and 1 are filled and an adjoining rectangle starts at 2.
  auto firstCentre = [](int64_t v) { return (v - kHalf + kSub - 1) >> kSubBits; };  // ceil((v - 8) / 16)
  int W = m_target->width(), H = m_target->height();
  int64_t x0 = std::max<int64_t>(firstCentre(xmin), 0), x1 = std::min<int64_t>(firstCentre(xmax), W);
  int64_t y0 = std::max<int64_t>(firstCentre(ymin), 0), y1 = std::min<int64_t>(firstCentre(ymax), H);
  for (int64_t y = y0; y < y1; ++y)
    if (x0 < x1) AddSpan(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
  return true;
}

}  // namespace ovalon
