/*
 * Checks the pieces that move pixels and hold drawing data: blits and region copies, mesh setters,
 * material properties and the pool of temporary textures. Sources are filled with a pattern that
 * encodes each texel's position, so one pixel read from a target tells where it came from. Version
 * counters show that content changed. Shader globals, the active render texture and the texture
 * pool outlive a single object, so the tests that use them put them back.
 */
#include "engine/render/Graphics.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

namespace ovalon::test {
namespace {

// Texel (3, 2) becomes (30, 20, 7, 255). Coordinates must stay below 26, or ten times the value no
// longer fits a byte.
Color32 Pattern(int x, int y) { return {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * y), 7, 255}; }

TEST(GraphicsTest, BlitCopiesOrRunsTheMaterialsProgramOverTheWholeTarget) {
  auto src = MakeTexture(8, 4, Pattern);
  RenderTexture same(8, 4), doubled(16, 8);
  Graphics::Blit(*src, &same);
  Graphics::Blit(*src, &doubled);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(same.GetPixel32(x, y), Pattern(x, y));
      // Each source texel covers 2 x 2 pixels; the odd column and even row must still give it
      // unmixed.
      EXPECT_EQ(doubled.GetPixel32(2 * x + 1, 2 * y), Pattern(x, y));  // point-filtered source, scaled up
    }

  // A pass with its own program that reads "_MainTex" and a float, like the livery's final pass.
  CpuProgram p;
  // A pass over the whole target must not depend on which way its surface faces or on any depth,
  // so culling and depth are switched off.
  p.cull = CullMode::Off;
  p.zTest = DepthTest::Always;
  p.zWrite = false;
  // Setup puts the material's float into the draw state, where the fragment function below picks
  // it up without a lookup by name.
  p.setup = [](const Material& m, DrawState& s) { s.user[0] = m.GetFloat("_Offset"); };
  p.fragment = [](const DrawState& s, const FragmentSpan& span, Color32* out) {
    for (int i = 0; i < span.count; ++i) {
      Color32 c = s.mainTexture->Sample(span.uv[i].x + s.user[0], span.uv[i].y);
      out[i] = {static_cast<uint8_t>(255 - c.r), c.g, c.b, c.a};
    }
  };
  ShaderLibrary::Register("Test/InvertShifted", p);
  Material pass("Test/InvertShifted");
  pass.SetFloat("_Offset", 1.0f / 8.0f);  // one texel to the right
  RenderTexture out(8, 4);
  Graphics::Blit(*src, &out, &pass);
  EXPECT_EQ(out.GetPixel32(2, 1), (Color32{255 - 30, 10, 7, 255}));
  // Pixel 7 samples at 7.5/8 + 1/8, past the right edge, and gets the last texel's red of 70,
  // inverted to 185.
  EXPECT_EQ(out.GetPixel32(7, 3), (Color32{255 - 70, 30, 7, 255}));  // clamped at the edge
}

TEST(GraphicsTest, ReadPixelsAndCopyTextureMoveRegionsAndClipAtTheEdges) {
  RenderTexture rt(8, 8);
  Graphics::Blit(*MakeTexture(8, 8, Pattern), &rt);
  Texture2D tex(4, 4);
  // This form of ReadPixels takes its source from the active texture. It is set back to null
  // afterwards, as the static pointer would outlive the local texture.
  RenderTexture::active = &rt;
  tex.ReadPixels(Rect(2, 3, 4, 4), 0, 0);
  RenderTexture::active = nullptr;
  EXPECT_EQ(tex.GetPixel32(0, 0), Pattern(2, 3));
  EXPECT_EQ(tex.GetPixel32(3, 3), Pattern(5, 6));
  // Partly outside the source: only the overlap is copied.
  Texture2D edge(4, 4);
  edge.ReadPixels(rt, Rect(6, 6, 4, 4), 1, 1);
  EXPECT_EQ(edge.GetPixel32(1, 1), Pattern(6, 6));
  // Only columns and rows 6 and 7 exist in the source, so 2 x 2 texels arrive at (1, 1) to (2, 2)
  // and (3, 3) keeps its zeros.
  EXPECT_EQ(edge.GetPixel32(2, 2), Pattern(7, 7));
  EXPECT_EQ(edge.GetPixel32(3, 3), (Color32{0, 0, 0, 0}));

  RenderTexture screen(6, 6);
  uint64_t version = screen.version();
  // A 4 x 4 block placed at (3, 3) would reach 7 in a 6 x 6 target; it is cut to 3 x 3 and ends
  // with source texel (6, 6) at (5, 5).
  Graphics::CopyTexture(rt, 4, 4, 4, 4, screen, 3, 3);
  EXPECT_EQ(screen.GetPixel32(3, 3), Pattern(4, 4));
  EXPECT_EQ(screen.GetPixel32(5, 5), Pattern(6, 6));
  EXPECT_GT(screen.version(), version);
  EXPECT_FALSE(Graphics::CopyTexture(rt, screen));  // sizes differ
}

TEST(MeshTest, SettersBumpTheVersionAndBadIndicesAreRefused) {
  Mesh m("m");
  uint64_t v0 = m.version();
  std::vector<Vector3> verts = {{0, 0, 0}, {0, 2, 0}, {3, 2, 1}};
  m.SetVertices(verts);
  EXPECT_GT(m.version(), v0);
  std::vector<int> good = {0, 1, 2}, bad = {0, 1, 3};
  EXPECT_TRUE(m.SetTriangles(good));
  EXPECT_EQ(m.bounds().min(), (Vector3{0, 0, 0}));
  EXPECT_EQ(m.bounds().max(), (Vector3{3, 2, 1}));
  {
    LogCapture log;
    EXPECT_FALSE(m.SetTriangles(bad));
    EXPECT_TRUE(log.Contains("outside"));
  }
  // The refused call left the earlier triangles in place.
  EXPECT_EQ(m.GetTriangles(), good);
  // Fewer vertices under the same triangles: the mesh is skipped when drawn, not read past its end.
  std::vector<Vector3> two = {{0, 0, 0}, {0, 2, 0}};
  // Shrinking the vertices does not recheck the triangles, so index 2 now points past the two that
  // remain.
  m.SetVertices(two);
  RenderTexture rt(4, 4);
  Rasterizer::Shared().Begin(rt, Matrix4x4::identity(), Matrix4x4::identity(), Vector3::zero());
  Rasterizer::Shared().DrawMesh(m, 0, Matrix4x4::identity(), Material("Unlit/Color"));
  Rasterizer::Shared().End();
  EXPECT_EQ(rt.GetPixel32(1, 1).a, 0);
  m.SetVertices(verts);
  // Writing submesh 2 creates the missing ones up to it: submesh 1 is empty, and 3 + 0 + 3 makes
  // six indices.
  EXPECT_TRUE(m.SetTriangles(good, 2));
  EXPECT_EQ(m.subMeshCount(), 3);
  EXPECT_EQ(m.triangles().size(), 6u);
  m.Clear();
  EXPECT_EQ(m.vertexCount(), 0);
  EXPECT_EQ(m.subMeshCount(), 1);
}

TEST(MeshTest, RecalculatedNormalsFaceTheViewerOfClockwiseTriangles) {
  auto quad = QuadMesh(-1, -1, 1, 1);  // clockwise seen from -z looking along +z
  quad->RecalculateNormals();
  for (const Vector3& n : quad->normals()) EXPECT_EQ(n, (Vector3{0, 0, -1}));
}

// A lookup takes the material's own value first, then the global one, and for a float ends at 0. A
// copy takes over the values but can then change without touching its source.
TEST(MaterialTest, PropertiesFallBackOnGlobalsAndCopiesAreIndependent) {
  Shader::ClearGlobals();
  Material m("Unlit/Transparent");
  EXPECT_EQ(m.renderQueue(), 3000);  // the shader's
  m.SetRenderQueue(2999);
  EXPECT_EQ(m.renderQueue(), 2999);
  // -1 removes the override, so the shader's queue counts again.
  m.SetRenderQueue(-1);
  EXPECT_EQ(m.renderQueue(), 3000);
  EXPECT_EQ(m.color(), Color::white());

  Shader::SetGlobalFloat("_ShadowBlur", 0.001f);
  EXPECT_EQ(m.GetFloat("_ShadowBlur"), 0.001f);
  m.SetFloat("_ShadowBlur", 0.5f);
  EXPECT_EQ(m.GetFloat("_ShadowBlur"), 0.5f);
  EXPECT_FALSE(m.HasProperty("_BlurFull"));
  EXPECT_EQ(m.GetFloat("_BlurFull"), 0.0f);

  auto tex = std::make_shared<Texture2D>(2, 2);
  m.SetMainTexture(tex);
  Material copy(m);
  copy.SetFloat("_ShadowBlur", 2.0f);
  copy.SetColor(Color::red());
  EXPECT_EQ(m.GetFloat("_ShadowBlur"), 0.5f);
  EXPECT_EQ(m.color(), Color::white());
  EXPECT_EQ(copy.mainTexture(), tex);  // textures are shared
  EXPECT_EQ(Shader::PropertyName(Shader::PropertyToID("_Skew")), "_Skew");
  Shader::ClearGlobals();

  Material unknown("No/SuchShader");
  EXPECT_EQ(unknown.shader(), nullptr);
  EXPECT_EQ(unknown.renderQueue(), 2000);
}

// The pool returns a released texture for the same size and depth. While b is still held it cannot
// be chosen, so c has to be a.
TEST(RenderTextureTest, TemporariesAreHandedOutAgainOnceReleased) {
  auto a = RenderTexture::GetTemporary(32, 32, 24);
  auto b = RenderTexture::GetTemporary(32, 32, 24);
  EXPECT_NE(a, b);
  RenderTexture::ReleaseTemporary(a);
  auto c = RenderTexture::GetTemporary(32, 32, 24);
  EXPECT_EQ(c, a);
  auto d = RenderTexture::GetTemporary(32, 32, 0);
  EXPECT_NE(d, a);
  EXPECT_FALSE(d->hasDepthBuffer());
  // a is left out because c is the same texture, which would otherwise be released twice.
  for (auto& t : {b, c, d}) RenderTexture::ReleaseTemporary(t);
  RenderTexture::ReleaseUnusedTemporaries();
}

}  // namespace
}  // namespace ovalon::test
