// The car livery compositor's shape: 53 alpha-blended, textured, tinted layers drawn by an orthographic
// camera into a 1024 x 1024 target, one texel per pixel, against pixman compositing the same layers (OVER of
// a8r8g8b8 sources, the tint applied beforehand) as the yardstick. The layers are quads (as the overlay,
// wheel and slot artwork are) or, in the second variant, meshes of 98 triangles each with their inner
// corners moved (as projected decals are), which the rasterizer must draw triangle by triangle, or, in
// the third, artwork of 384 texels stretched over each layer with bilinear filtering (pixman: a scale
// transform and its bilinear filter). There the results differ where transparent and opaque texels meet:
// we filter straight alpha, as the GPU does with these textures, pixman premultiplied colours.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

using namespace ovalon;

namespace {

constexpr int kTarget = 1024;
constexpr int kLayers = 53;

// One layer's artwork, livery-like: transparent surroundings, an opaque shape with soft edges and a
// half-transparent band.
std::shared_ptr<Texture2D> MakeArtwork(int size, int seed) {
  auto t = std::make_shared<Texture2D>(size, size);
  t->SetWrapMode(TextureWrapMode::Clamp);
  Color32* p = t->mutableData();
  float cx = size * (0.4f + 0.2f * ((seed * 7) % 5) / 4.0f), cy = size * (0.5f + 0.1f * ((seed * 3) % 3 - 1));
  float radius = size * (0.25f + 0.05f * (seed % 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      float a = std::clamp((radius - d) / 2.0f + 0.5f, 0.0f, 1.0f);       // disc with a 2-texel soft edge
      bool band = ((x + y + seed * 13) / 48) % 3 == 0 && y > size / 8;      // diagonal translucent stripes
      if (band) a = std::max(a, 0.5f);
      uint8_t r = static_cast<uint8_t>((x * 255) / size), g = static_cast<uint8_t>((y * 255) / size);
      uint8_t b = static_cast<uint8_t>(((x ^ y) + seed * 29) & 0xFF);
      p[static_cast<size_t>(y) * size + x] = {r, g, b, static_cast<uint8_t>(std::lround(a * 255.0f))};
    }
  }
  t->Apply();
  return t;
}

constexpr int kScaledSize = 384;  // artwork side in the stretched variant

struct Layer {
  std::shared_ptr<Texture2D> texture;  // one texel per target pixel
  std::shared_ptr<Texture2D> scaled;   // the same artwork at kScaledSize, stretched over the layer, bilinear
  int x, y, size;                      // target pixels covered
  Color color;
};

std::vector<Layer>& Layers() {
  static std::vector<Layer> layers = [] {
    std::vector<Layer> ls(kLayers);
    for (int i = 0; i < kLayers; ++i) {
      Layer& l = ls[i];
      l.size = 640 + (i * 37) % 385;
      l.x = (i * 53) % (kTarget - l.size + 1);
      l.y = (i * 91) % (kTarget - l.size + 1);
      l.texture = MakeArtwork(l.size, i);
      l.scaled = MakeArtwork(kScaledSize, i);
      l.scaled->SetFilterMode(FilterMode::Bilinear);
      // Decal layers are tinted; the overlay and the wheel artwork (the last two) are drawn white.
      l.color = i >= kLayers - 2 ? Color::white()
                                 : Color{0.6f + 0.4f * ((i * 5) % 7) / 6.0f, 0.8f, 1.0f - 0.05f * (i % 9), 1.0f};
    }
    return ls;
  }();
  return layers;
}

// The layer's mesh in compositor space (the target's [0, 1]^2 is the square (-0.5, -0.5)..(0.5, 0.5)):
// one quad, or a grid of cells x cells with the inner points moved (uv follows the points).
std::shared_ptr<Mesh> LayerMesh(const Layer& l, int cells) {
  std::vector<Vector3> v;
  std::vector<Vector2> uv;
  std::vector<int> tris;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      float fx = static_cast<float>(i) / cells, fy = static_cast<float>(j) / cells;
      if (i > 0 && i < cells && j > 0 && j < cells) {
        fx += 0.3f / cells * std::sin(i * 2.1f + j * 0.7f);
        fy += 0.3f / cells * std::cos(i * 1.3f + j * 1.9f);
      }
      float px = l.x + fx * l.size, py = l.y + fy * l.size;
      v.push_back({px / kTarget - 0.5f, py / kTarget - 0.5f, 0.0f});
      uv.push_back({fx, fy});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      int a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      tris.insert(tris.end(), {a, c, d, d, b, a});
    }
  auto m = std::make_shared<Mesh>();
  m->SetVertices(v);
  m->SetUVs(uv);
  m->SetTriangles(tris);
  return m;
}

const Color32 kBase{40, 90, 200, 255};

// The compositor: a disabled orthographic camera at (0, -200, 0) looking along +z, half-height 0.5, near
// 0.5, far 53.5, and one object per layer at camera position + (0, 0, 53 - i).
struct Compositor {
  Camera* camera = nullptr;
  // Each compositor keeps to its own render layer, so that one camera does not see the other's layers.
  Compositor(int cells, int layer, bool stretched = false) {
    Scene* scene = SceneManager::GetActiveScene();
    GameObject* cam = scene->CreateGameObject("Texture Camera");
    cam->transform()->SetPosition({0, -200, 0});
    camera = cam->AddComponent<Camera>();
    camera->SetEnabled(false);
    camera->orthographic = true;
    camera->orthographicSize = 0.5f;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 53.5f;
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::FromColor32(kBase);
    camera->cullingMask = 1 << layer;
    const auto& ls = Layers();
    for (int i = 0; i < kLayers; ++i) {
      GameObject* go = scene->CreateGameObject("Layer " + std::to_string(i), cam->transform());
      go->transform()->SetLocalPosition({0, 0, static_cast<float>(kLayers - i)});
      auto mat = std::make_shared<Material>("Sprites/Default");
      mat->SetMainTexture(stretched ? ls[i].scaled : ls[i].texture);
      mat->SetColor(ls[i].color);
      go->AddComponent<MeshFilter>(LayerMesh(ls[i], cells));
      go->AddComponent<MeshRenderer>(mat);
      go->layer = layer;
    }
  }
  void Render(RenderTexture& target) {
    camera->targetTexture = &target;
    camera->Render();
  }
};

struct Pixman {
  std::vector<pixman_image_t*> sources;
  std::vector<uint32_t> destBits;
  pixman_image_t* dest = nullptr;
  // Stretched: the kScaledSize artwork scaled over the layer with bilinear filtering.
  explicit Pixman(bool stretched) {
    for (Layer& l : Layers()) {
      const Texture2D& tex = stretched ? *l.scaled : *l.texture;
      int side = tex.width();
      // Premultiplied a8r8g8b8 with the layer colour applied, the same rows in the same memory order.
      auto* img = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, nullptr, side * 4);
      auto* bits = pixman_image_get_data(img);
      Color32 tint = l.color.ToColor32();
      const Color32* src = tex.data();
      for (int i = 0; i < side * side; ++i) {
        auto mul = [](int a, int b) { return (a * b + 127) / 255; };
        int a = mul(src[i].a, tint.a);
        int r = mul(mul(src[i].r, tint.r), a), g = mul(mul(src[i].g, tint.g), a), b = mul(mul(src[i].b, tint.b), a);
        bits[i] = (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
      }
      if (stretched) {
        pixman_transform_t t;
        double k = static_cast<double>(side) / l.size;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(k), pixman_double_to_fixed(k));
        pixman_image_set_transform(img, &t);
        pixman_image_set_filter(img, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        pixman_image_set_repeat(img, PIXMAN_REPEAT_PAD);
      }
      sources.push_back(img);
    }
    destBits.resize(static_cast<size_t>(kTarget) * kTarget);
    dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTarget, kTarget, destBits.data(), kTarget * 4);
  }
  ~Pixman() {
    for (auto* s : sources) pixman_image_unref(s);
    pixman_image_unref(dest);
  }
  void Render() {
    uint32_t base = (255u << 24) | (kBase.r << 16) | (kBase.g << 8) | kBase.b;
    std::fill(destBits.begin(), destBits.end(), base);
    const auto& ls = Layers();
    for (size_t i = 0; i < ls.size(); ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, sources[i], nullptr, dest, 0, 0, 0, 0, ls[i].x, ls[i].y, ls[i].size,
                               ls[i].size);
  }
};

template <class F>
double MedianMs(F&& f, int runs) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

Pixman& SharedPixman(bool stretched) {
  static Pixman plain(false), scaled(true);
  return stretched ? scaled : plain;
}

// Largest per-channel difference between the two results (they should agree within rounding).
int MaxDifference(const RenderTexture& ours, const Pixman& pm) {
  int worst = 0;
  for (size_t i = 0; i < pm.destBits.size(); ++i) {
    Color32 a = ours.data()[i];
    uint32_t b = pm.destBits[i];
    int d[3] = {std::abs(a.r - static_cast<int>((b >> 16) & 0xFF)), std::abs(a.g - static_cast<int>((b >> 8) & 0xFF)),
                std::abs(a.b - static_cast<int>(b & 0xFF))};
    worst = std::max({worst, d[0], d[1], d[2]});
  }
  return worst;
}

void RunLivery(benchmark::State& state, int cells, bool stretched) {
  static Compositor quads(1, 8), meshes(7, 9), stretchedQuads(1, 10, true);
  Compositor& compositor = stretched ? stretchedQuads : (cells == 1 ? quads : meshes);
  RenderTexture target(kTarget, kTarget, 24);
  Pixman& pm = SharedPixman(stretched);
  compositor.Render(target);
  pm.Render();
  int diff = MaxDifference(target, pm);
  double pixmanMs = MedianMs([&] { pm.Render(); }, 15);
  std::vector<double> times;
  for (auto _ : state) {
    auto a = std::chrono::steady_clock::now();
    compositor.Render(target);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
    times.push_back(ms);
    state.SetIterationTime(ms / 1000.0);
  }
  std::sort(times.begin(), times.end());
  double median = times[times.size() / 2];
  state.counters["median_ms"] = median;
  state.counters["pixman_ms"] = pixmanMs;
  state.counters["ratio"] = median / pixmanMs;
  state.counters["max_channel_diff"] = diff;
}

void BM_RasterizerLivery(benchmark::State& state) { RunLivery(state, 1, false); }
BENCHMARK(BM_RasterizerLivery)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RasterizerLiveryTriangles(benchmark::State& state) { RunLivery(state, 7, false); }
BENCHMARK(BM_RasterizerLiveryTriangles)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Artwork at 384 texels stretched over each layer with bilinear filtering (pixman: scale transform,
// bilinear filter).
void BM_RasterizerLiveryStretched(benchmark::State& state) { RunLivery(state, 1, true); }
BENCHMARK(BM_RasterizerLiveryStretched)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PixmanLivery(benchmark::State& state) {
  Pixman& pm = SharedPixman(false);
  for (auto _ : state) {
    pm.Render();
    benchmark::DoNotOptimize(pm.destBits.data());
  }
}
BENCHMARK(BM_PixmanLivery)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
