#pragma once
// Helpers for the platform tests: a scene fixture, an off-screen GL context (only where the Xvfb test run
// asks for it), and the checks a picture of the demo scene must pass.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/GL.h"
#include "engine/platform/ImageFile.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "support/TestMeshes.h"

namespace ovalon::test {

// The quad (x0, y0)..(x1, y1) at depth z, facing a camera that looks along +z.
inline std::shared_ptr<Mesh> FacingQuad(float x0, float y0, float x1, float y1, float z = 0.0f) {
  return QuadMesh(x0, y0, x1, y1, z, /*withNormals=*/true);
}

class PlatformSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
  Scene* scene() { return SceneManager::GetActiveScene(); }
  GameObject* Make(const std::string& name) { return scene()->CreateGameObject(name); }
  GameObject* MakeRenderer(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                           Vector3 position = Vector3::zero()) {
    GameObject* go = Make(name);
    go->transform()->SetPosition(position);
    go->AddComponent<MeshFilter>(std::move(mesh));
    go->AddComponent<MeshRenderer>(std::move(mat));
    return go;
  }
  static std::shared_ptr<Material> MakeMaterial(const char* shader, Color color = Color::white()) {
    auto m = std::make_shared<Material>(shader);
    m->SetColor(color);
    return m;
  }
  Camera* MakeCamera(Vector3 position, Quaternion rotation = Quaternion::identity(), Color background = Color::black()) {
    GameObject* go = Make("Main Camera");
    go->tag = "MainCamera";
    go->transform()->SetPositionAndRotation(position, rotation);
    Camera* cam = go->AddComponent<Camera>();
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return cam;
  }
};

// The GL tests run in the Xvfb test (tests/engine/platform/extra.cmake sets OVALON_GL_TESTS=1); elsewhere
// they are skipped, so a developer's desktop never gets windows popping up.
inline bool GLTestsEnabled() {
  const char* v = std::getenv("OVALON_GL_TESTS");
  return v && std::string(v) == "1";
}

// A hidden window with a GL 3.3 core context, drawing into an RGBA8 + depth framebuffer of its own (reads
// of a hidden window's pixels are not defined).
class OffscreenGL {
 public:
  bool Open(int width, int height) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return Fail("SDL_Init");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    m_window = SDL_CreateWindow("ovalon test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) return Fail("SDL_CreateWindow");
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) return Fail("SDL_GL_CreateContext");
    glGenFramebuffers(1, &m_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glGenRenderbuffers(2, m_buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_buffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, m_buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_buffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return Fail("framebuffer");
    return true;
  }
  void Close() {
    if (m_context) {
      glDeleteFramebuffers(1, &m_fbo);
      glDeleteRenderbuffers(2, m_buffers);
      SDL_GL_DeleteContext(m_context);
    }
    if (m_window) SDL_DestroyWindow(m_window);
    m_context = nullptr;
    m_window = nullptr;
    SDL_Quit();
  }
  const std::string& error() const { return m_error; }

 private:
  bool Fail(const char* what) {
    m_error = std::string(what) + ": " + SDL_GetError();
    return false;
  }
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_context = nullptr;
  GLuint m_fbo = 0;
  GLuint m_buffers[2] = {};
  std::string m_error;
};

// Average colour of the pixels in [x0, x1) x [y0, y1) (y from the bottom).
inline Color MeanColor(const PixelImage& img, int x0, int y0, int x1, int y1) {
  double r = 0, g = 0, b = 0;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      Color32 p = img.At(x, y);
      r += p.r;
      g += p.g;
      b += p.b;
    }
  return n ? Color(static_cast<float>(r / n / 255), static_cast<float>(g / n / 255), static_cast<float>(b / n / 255)) : Color();
}

struct Blob {
  int count = 0;
  float cx = 0, cy = 0;  // centroid, pixels from the bottom-left
};
// The pixels in [x0, x1) x [y0, y1) that match.
template <class Pred>
Blob FindBlobIn(const PixelImage& img, int x0, int y0, int x1, int y1, Pred&& pred) {
  Blob b;
  double sx = 0, sy = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (pred(img.At(x, y))) {
        ++b.count;
        sx += x;
        sy += y;
      }
  if (b.count) {
    b.cx = static_cast<float>(sx / b.count);
    b.cy = static_cast<float>(sy / b.count);
  }
  return b;
}
template <class Pred>
Blob FindBlob(const PixelImage& img, Pred&& pred) {
  return FindBlobIn(img, 0, 0, img.width, img.height, pred);
}

inline int DistinctColors(const PixelImage& img) {
  std::set<uint32_t> colours;
  for (Color32 p : img.pixels) colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
  return static_cast<int>(colours.size());
}

// What a picture of the demo scene shows, wherever it was drawn: not blank, sky above and ground below
// (seen at the sides, away from the UI), the red box right of the centre and the blue box left of it, the
// white title at the top and the orange button at the bottom.
inline void ExpectDemoScenePicture(const PixelImage& img) {
  ASSERT_GT(img.width, 0);
  const int w = img.width, h = img.height;
  EXPECT_GT(DistinctColors(img), 500) << "a lit, textured scene has many shades";
  for (int side = 0; side < 2; ++side) {
    const int x0 = side ? w * 8 / 10 : 0, x1 = side ? w : w * 2 / 10;
    Color sky = MeanColor(img, x0, h * 85 / 100, x1, h);
    EXPECT_GT(sky.b, sky.r + 0.25f) << "sky " << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.b, 0.7f);
    Color ground = MeanColor(img, x0, 0, x1, h * 15 / 100);
    EXPECT_GT(ground.g, ground.r + 0.1f) << "ground " << ground.r << " " << ground.g << " " << ground.b;
    EXPECT_GT(ground.g, ground.b + 0.1f);
  }
  Blob red = FindBlob(img, [](Color32 p) { return p.r > 150 && p.g < 80 && p.b < 80; });
  Blob blue = FindBlob(img, [](Color32 p) { return p.b > 150 && p.r < 80 && p.g < 120; });
  ASSERT_GT(red.count, w * h / 400) << "the red box is missing";
  ASSERT_GT(blue.count, w * h / 400) << "the blue box is missing";
  EXPECT_GT(red.cx, w * 0.55f) << "the red box (at +x) must be right of the centre";
  EXPECT_LT(blue.cx, w * 0.45f) << "the blue box (at -x) must be left of the centre";
  for (const Blob& b : {red, blue}) {
    EXPECT_GT(b.cy, h * 0.2f);
    EXPECT_LT(b.cy, h * 0.7f);
  }
  Blob title = FindBlob(img, [](Color32 p) { return p.r > 235 && p.g > 235 && p.b > 235; });
  EXPECT_GT(title.count, w * h / 1000) << "the title is missing";
  EXPECT_GT(title.cy, h * 0.75f);
  EXPECT_NEAR(title.cx, w * 0.5f, w * 0.05f);
  Blob button = FindBlobIn(img, 0, 0, w, h / 4, [](Color32 p) { return p.r > 220 && p.g > 120 && p.g < 170 && p.b < 60; });
  EXPECT_GT(button.count, w * h / 200) << "the button is missing";
  EXPECT_NEAR(button.cx, w * 0.5f, w * 0.05f);
  // The sparks rise in the middle, between the boxes: warm specks over the ground.
  Blob sparks = FindBlobIn(img, w * 45 / 100, h * 38 / 100, w * 55 / 100, h * 52 / 100,
                           [](Color32 p) { return p.r > 180 && p.g > 110 && p.b < 110; });
  EXPECT_GT(sparks.count, w * h / 10000) << "the sparks are missing";
}

}  // namespace ovalon::test
