#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SpanOps.h"
#include "RenderTestSupport.h"

namespace ovalon {
namespace {

using test::MakeTexture;
using test::QuadMesh;

// An orthographic camera at the origin looking along +z that maps x, y in [0, size] onto the pixels.
struct PixelCamera {
  Matrix4x4 view = Matrix4x4::identity();
  Matrix4x4 proj;
  explicit PixelCamera(float w, float h) : proj(Matrix4x4::Ortho(0, w, 0, h, 0.1f, 100.0f)) {}
};

void Draw(RenderTexture& rt, const Mesh& mesh, const Material& mat, const Matrix4x4& view, const Matrix4x4& proj,
          bool clear = true) {
  Rasterizer& r = Rasterizer::Shared();
  r.Begin(rt, view, proj, Vector3::zero());
  if (clear) r.Clear(true, true, Color::clear());
  r.DrawMesh(mesh, 0, Matrix4x4::identity(), mat);
  r.End();
}

// Adds the same small amount at every covered pixel, so a pixel covered twice (or not at all) shows.
const Shader& CountingShader() {
  static const Shader& s = [] () -> const Shader& {
    CpuProgram p;
    p.blend = BlendMode::Additive;
    p.zWrite = false;
    p.zTest = DepthTest::Always;
    p.cull = CullMode::Off;
    p.useMainTexture = false;
    return ShaderLibrary::Register("Test/Count", p);
  }();
  return s;
}

TEST(RasterizerTest, TrianglesSharingEdgesCoverEachPixelOnce) {
  // A 7 x 5 grid of jittered points split into triangles, all covering the grid's area exactly once. The
  // first columns move whole lattice lines (their cells stay rectangles, drawn as quads); further right each
  // point moves on its own (plain triangles).
  CountingShader();
  const int W = 64, H = 48;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-2.3f, 2.3f);
  const int nx = 7, ny = 5;
  std::vector<float> columnShift(nx), rowShift(ny);
  for (float& c : columnShift) c = jitter(rng);
  for (float& r : rowShift) r = jitter(rng);
  std::vector<Vector3> v;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      bool border = i == 0 || j == 0 || i == nx - 1 || j == ny - 1;
      bool lattice = i < 4;
      float x = 4.0f + i * 9.0f + (i == 0 || i == nx - 1 ? 0.0f : (lattice ? columnShift[i] : (border ? 0.0f : jitter(rng))));
      float y = 3.0f + j * 10.0f + (j == 0 || j == ny - 1 ? 0.0f : (lattice ? rowShift[j] : (border ? 0.0f : jitter(rng))));
      v.push_back({x + 0.37f, y + 0.61f, 5.0f});
    }
  std::vector<int> tris;
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      int a = j * nx + i, b = a + 1, c = a + nx, d = c + 1;
      if ((i + j) % 2) tris.insert(tris.end(), {a, c, d, d, b, a});
      else tris.insert(tris.end(), {a, c, b, b, c, d});
    }
  Mesh mesh;
  mesh.SetVertices(v);
  mesh.SetTriangles(tris);
  Material mat("Test/Count");
  mat.SetColor(Color(10 / 255.0f, 0, 0, 1));
  RenderTexture rt(W, H);
  PixelCamera cam(W, H);
  Draw(rt, mesh, mat, cam.view, cam.proj);
  // The outer border is an exact rectangle: pixel centres in [4.37, 58.37) x [3.61, 43.61).
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      bool inside = x + 0.5f >= 4.37f && x + 0.5f < 58.37f && y + 0.5f >= 3.61f && y + 0.5f < 43.61f;
      ASSERT_EQ(rt.GetPixel32(x, y).r, inside ? 10 : 0) << "pixel " << x << ", " << y;
    }
}

TEST(RasterizerTest, CullingFollowsScreenWinding) {
  const int W = 16;
  PixelCamera cam(W, W);
  auto quad = QuadMesh(2, 2, 14, 14, 5);  // clockwise on screen: a front face
  Mesh reversed;
  reversed.SetVertices(quad->vertices());
  std::vector<int> back = {0, 2, 1, 2, 0, 3};
  reversed.SetTriangles(back);
  struct Case {
    const char* shader;
    bool front, back;
  } cases[] = {{"Unlit/Color", true, false}, {"Sprites/Default", true, true}};
  for (const Case& c : cases) {
    Material mat(c.shader);
    RenderTexture rt(W, W);
    Draw(rt, *quad, mat, cam.view, cam.proj);
    EXPECT_EQ(rt.GetPixel32(8, 8).a, c.front ? 255 : 0) << c.shader;
    Draw(rt, reversed, mat, cam.view, cam.proj);
    EXPECT_EQ(rt.GetPixel32(8, 8).a, c.back ? 255 : 0) << c.shader;
  }
}

// A perspective camera at the origin looking along +z.
struct LookAlongZ {
  Matrix4x4 view = Matrix4x4::identity();
  Matrix4x4 proj = Matrix4x4::Perspective(60.0f, 1.0f, 0.3f, 100.0f);
};

TEST(RasterizerTest, PerspectiveViewKeepsRightOnTheRightAndUpAtTheTop) {
  LookAlongZ cam;
  RenderTexture rt(32, 32, 24);
  Material mat("Unlit/Color");
  // A small quad right of and above the view axis.
  auto quad = QuadMesh(1.0f, 1.0f, 2.0f, 2.0f, 5.0f);
  Draw(rt, *quad, mat, cam.view, cam.proj);
  int left = 0, right = 0, top = 0, bottom = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (rt.GetPixel32(x, y).a) {
        (x >= 16 ? right : left)++;
        (y >= 16 ? top : bottom)++;
      }
  EXPECT_GT(right, 0);
  EXPECT_EQ(left, 0);
  EXPECT_GT(top, 0);
  EXPECT_EQ(bottom, 0);
}

TEST(RasterizerTest, DepthTestKeepsTheNearerSurfaceWhateverTheOrder) {
  LookAlongZ cam;
  auto nearQuad = QuadMesh(-1, -1, 1, 1, 4);
  auto farQuad = QuadMesh(-3, -3, 3, 3, 8);
  Material red("Unlit/Color"), blue("Unlit/Color");
  red.SetColor(Color::red());
  blue.SetColor(Color::blue());
  for (bool nearFirst : {true, false}) {
    RenderTexture rt(32, 32, 24);
    Rasterizer& r = Rasterizer::Shared();
    r.Begin(rt, cam.view, cam.proj, Vector3::zero());
    r.Clear(true, true, Color::clear());
    if (nearFirst) r.DrawMesh(*nearQuad, 0, Matrix4x4::identity(), red);
    r.DrawMesh(*farQuad, 0, Matrix4x4::identity(), blue);
    if (!nearFirst) r.DrawMesh(*nearQuad, 0, Matrix4x4::identity(), red);
    r.End();
    EXPECT_EQ(rt.GetPixel32(16, 16), (Color32{255, 0, 0, 255})) << "near first: " << nearFirst;
    EXPECT_EQ(rt.GetPixel32(16, 24), (Color32{0, 0, 255, 255})) << "near first: " << nearFirst;
  }
}

TEST(RasterizerTest, GeometryBehindTheCameraIsClippedAway) {
  // A floor under the camera reaching from behind it to far ahead: only the lower half of the view sees it.
  LookAlongZ cam;
  Mesh floor;
  std::vector<Vector3> v = {{-50, -1, -20}, {-50, -1, 80}, {50, -1, 80}, {50, -1, -20}};
  std::vector<int> tris = {0, 1, 2, 2, 3, 0};
  floor.SetVertices(v);
  floor.SetTriangles(tris);
  Material mat("Unlit/Color");
  RenderTexture rt(32, 32, 24);
  Draw(rt, floor, mat, cam.view, cam.proj);
  for (int x = 0; x < 32; ++x) {
    EXPECT_EQ(rt.GetPixel32(x, 0).a, 255) << x;   // straight down in front of the camera
    EXPECT_EQ(rt.GetPixel32(x, 20).a, 0) << x;    // above the horizon
  }
}

TEST(RasterizerTest, TexturesArePerspectiveCorrect) {
  // A floor-like quad receding from z = 2 to z = 10 with red in its near half of v and green in its far half.
  LookAlongZ cam;
  Mesh quad;
  std::vector<Vector3> v = {{-1, -1, 2}, {-1, -1, 10}, {1, -1, 10}, {1, -1, 2}};
  std::vector<Vector2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::vector<int> tris = {0, 1, 2, 2, 3, 0};
  quad.SetVertices(v);
  quad.SetUVs(uv);
  quad.SetTriangles(tris);
  auto tex = MakeTexture(1, 2, [](int, int y) { return y == 0 ? Color32{255, 0, 0, 255} : Color32{0, 255, 0, 255}; });
  Material mat("Unlit/Texture");
  mat.SetMainTexture(tex);
  const int S = 64;
  RenderTexture rt(S, S, 24);
  Draw(rt, quad, mat, cam.view, cam.proj);
  // v = 0.5 is world z = 6, which projects to screen y = (0.5 - 0.5 * t / 6) * S with t = 1 / tan(30 deg).
  float t = 1.0f / std::tan(30.0f * Mathf::Deg2Rad);
  float boundary = (0.5f - 0.5f * t / 6.0f) * S;
  int x = S / 2;
  EXPECT_EQ(rt.GetPixel32(x, static_cast<int>(boundary) - 1).r, 255);
  EXPECT_EQ(rt.GetPixel32(x, static_cast<int>(boundary) + 1).g, 255);
  // An affine mapping would put the boundary halfway between the quad's near and far edges on screen.
  float nearY = (0.5f - 0.5f * t / 2.0f) * S, farY = (0.5f - 0.5f * t / 10.0f) * S;
  EXPECT_GT(boundary - (nearY + farY) / 2, 5.0f);
}

TEST(RasterizerTest, SamplingFollowsWrapAndFilterModes) {
  // A 2 x 1 texture, black then white, over a 16 x 4 target through uv scaled by 2 (two copies or clamped).
  auto texel = [](int x, int) { return x == 0 ? Color32{0, 0, 0, 255} : Color32{255, 255, 255, 255}; };
  struct Case {
    TextureWrapMode wrap;
    FilterMode filter;
    int expected[16];
  } cases[] = {
      {TextureWrapMode::Repeat, FilterMode::Point, {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255}},
      {TextureWrapMode::Clamp, FilterMode::Point, {0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      // Bilinear across the first copy: texel centres at u = 0.25 and 0.75 (pixels 1.5 and 5.5), clamped
      // edges, then on into the second copy.
      {TextureWrapMode::Clamp, FilterMode::Bilinear, {0, 0, 32, 96, 159, 223, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
  };
  PixelCamera cam(16, 4);
  auto quad = QuadMesh(0, 0, 16, 4, 5);
  for (const Case& c : cases) {
    auto tex = MakeTexture(2, 1, texel, c.filter, c.wrap);
    Material mat("Unlit/Texture");
    mat.SetMainTexture(tex);
    mat.SetMainTextureScale({2, 1});
    RenderTexture rt(16, 4);
    Draw(rt, *quad, mat, cam.view, cam.proj);
    for (int x = 0; x < 16; ++x)
      EXPECT_NEAR(rt.GetPixel32(x, 2).r, c.expected[x], 1) << "x " << x << " wrap " << static_cast<int>(c.wrap)
                                                           << " filter " << static_cast<int>(c.filter);
  }
}

TEST(RasterizerTest, StretchedTexturesMatchTheSamplerAtEveryPixelCentre) {
  // A 5 x 7 texture of noise over a 40 x 24 target, screen-aligned (rows across the texture) and turned
  // (both coordinates change along a row), against Texture::Sample at each pixel centre's uv.
  std::mt19937 rng(11);
  auto tex = MakeTexture(5, 7, [&](int, int) { return UnpackColor32(static_cast<uint32_t>(rng()) | 0xFF000000u); },
                         FilterMode::Bilinear, TextureWrapMode::Clamp);
  const int W = 40, H = 24;
  PixelCamera cam(W, H);
  Material mat("Unlit/Texture");
  mat.SetMainTexture(tex);
  for (float turn : {0.0f, 20.0f}) {
    // The quad spans the target when not turned; turned, uv still follows the screen affinely.
    Mesh quad;
    Vector2 c{W / 2.0f, H / 2.0f};
    Quaternion q = Quaternion::Euler(0, 0, turn);
    std::vector<Vector3> v;
    for (Vector2 p : {Vector2{0, 0}, Vector2{0, 1.0f * H}, Vector2{1.0f * W, 1.0f * H}, Vector2{1.0f * W, 0}}) {
      Vector3 d = q * Vector3{p.x - c.x, p.y - c.y, 0};
      v.push_back({c.x + d.x, c.y + d.y, 5});
    }
    std::vector<Vector2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    std::vector<int> tris = {0, 1, 2, 2, 3, 0};
    quad.SetVertices(v);
    quad.SetUVs(uv);
    quad.SetTriangles(tris);
    RenderTexture rt(W, H);
    Draw(rt, quad, mat, cam.view, cam.proj);
    // uv of a pixel centre: undo the turn, then scale.
    Quaternion back = Quaternion::Inverse(q);
    int checked = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Vector3 d = back * Vector3{x + 0.5f - c.x, y + 0.5f - c.y, 0};
        float u = (d.x + c.x) / W, w = (d.y + c.y) / H;
        if (u < 0.02f || u > 0.98f || w < 0.02f || w > 0.98f) continue;  // away from the edges
        Color32 want = tex->Sample(u, w), got = rt.GetPixel32(x, y);
        ASSERT_NEAR(got.r, want.r, 2) << turn << ": " << x << ", " << y;
        ASSERT_NEAR(got.g, want.g, 2) << turn << ": " << x << ", " << y;
        ASSERT_NEAR(got.b, want.b, 2) << turn << ": " << x << ", " << y;
        ++checked;
      }
    EXPECT_GT(checked, 300);
  }
}

TEST(RasterizerTest, VertexColoursInterpolateAcrossTheTriangle) {
  Mesh tri;
  std::vector<Vector3> v = {{0, 0, 5}, {0, 30, 5}, {30, 0, 5}};
  std::vector<Color> c = {Color::red(), Color::green(), Color::blue()};
  std::vector<int> idx = {0, 1, 2};
  tri.SetVertices(v);
  tri.SetColors(c);
  tri.SetTriangles(idx);
  Material mat("Sprites/Default");
  PixelCamera cam(32, 32);
  RenderTexture rt(32, 32);
  Draw(rt, tri, mat, cam.view, cam.proj);
  // Pixel (9, 9) has its centre at (9.5, 9.5): weights red 11/30, green 9.5/30, blue 9.5/30.
  Color32 p = rt.GetPixel32(9, 9);
  EXPECT_NEAR(p.r, 255 * 11.0 / 30, 2);
  EXPECT_NEAR(p.g, 255 * 9.5 / 30, 2);
  EXPECT_NEAR(p.b, 255 * 9.5 / 30, 2);
  EXPECT_EQ(p.a, 255);
}

TEST(RasterizerTest, ProgramsWithTheirOwnFragmentFunctionReadMaterialProperties) {
  CpuProgram p;
  p.cull = CullMode::Off;
  p.setup = [](const Material& m, DrawState& s) { s.user[0] = m.GetFloat("_Level"); };
  p.fragment = [](const DrawState& s, const FragmentSpan& span, Color32* out) {
    for (int i = 0; i < span.count; ++i)
      out[i] = Color(span.uv[i].x, span.uv[i].y, s.user[0], 1).ToColor32();
  };
  ShaderLibrary::Register("Test/UvGradient", p);
  Material mat("Test/UvGradient");
  mat.SetFloat("_Level", 0.5f);
  PixelCamera cam(20, 10);
  auto quad = QuadMesh(0, 0, 20, 10, 5);
  RenderTexture rt(20, 10);
  Draw(rt, *quad, mat, cam.view, cam.proj);
  for (auto [x, y] : {std::pair{0, 0}, {7, 3}, {19, 9}}) {
    Color32 c = rt.GetPixel32(x, y);
    EXPECT_NEAR(c.r, 255 * (x + 0.5) / 20, 1);
    EXPECT_NEAR(c.g, 255 * (y + 0.5) / 10, 1);
    EXPECT_EQ(c.b, 128);
  }
}

// The blending loops (each instruction set, vector bodies and tails) against the plain formulas, with and
// without a tint.
TEST(RasterizerTest, AlphaBlendingMatchesTheFormulaForEveryPixel) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> byte(0, 255);
  auto random = [&] {
    int pick = byte(rng) % 4;  // plenty of fully transparent and fully opaque pixels in runs
    uint8_t a = pick == 0 ? 0 : (pick == 1 ? 255 : static_cast<uint8_t>(byte(rng)));
    return Color32{static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), static_cast<uint8_t>(byte(rng)), a};
  };
  auto div = [](int x) { return (x + 127) / 255; };
  const raster::SimdLevel best = raster::simdLevel();
  for (raster::SimdLevel level : {raster::SimdLevel::Scalar, raster::SimdLevel::Sse2, raster::SimdLevel::Avx2}) {
    raster::SetSimdLevel(level);
    SCOPED_TRACE(static_cast<int>(raster::simdLevel()));
    for (uint32_t tintValue : {raster::kWhite, PackColor32({200, 100, 255, 180})}) {
      Color32 tint = UnpackColor32(tintValue);
      const int n = 77;
      std::vector<uint32_t> src(n), dst(n), expected(n);
      for (int i = 0; i < n; ++i) {
        src[i] = PackColor32(random());
        dst[i] = PackColor32(random());
        Color32 s = UnpackColor32(src[i]), d = UnpackColor32(dst[i]);
        if (tintValue != raster::kWhite)
          s = {static_cast<uint8_t>(div(s.r * tint.r)), static_cast<uint8_t>(div(s.g * tint.g)),
               static_cast<uint8_t>(div(s.b * tint.b)), static_cast<uint8_t>(div(s.a * tint.a))};
        int a = s.a;
        auto mix = [&](int sc, int dc) { return static_cast<uint8_t>(div(sc * a + dc * (255 - a))); };
        expected[i] = PackColor32({mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), mix(255, d.a)});
      }
      raster::BlendAlpha(dst.data(), src.data(), n, tintValue);
      for (int i = 0; i < n; ++i) {
        Color32 got = UnpackColor32(dst[i]), want = UnpackColor32(expected[i]);
        EXPECT_NEAR(got.r, want.r, 1) << i;
        EXPECT_NEAR(got.g, want.g, 1) << i;
        EXPECT_NEAR(got.b, want.b, 1) << i;
        EXPECT_NEAR(got.a, want.a, 1) << i;
      }
    }
  }
  raster::SetSimdLevel(best);
}

}  // namespace
}  // namespace ovalon
