#pragma once
// Small helpers for the render tests: meshes and textures made in a line, a scene fixture.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace ovalon::test {

// The quad (x0, y0)..(x1, y1) at depth z, clockwise as seen along +z, uv (0, 0)..(1, 1).
inline std::shared_ptr<Mesh> QuadMesh(float x0, float y0, float x1, float y1, float z = 0.0f) {
  auto m = std::make_shared<Mesh>("quad");
  std::vector<Vector3> v = {{x0, y0, z}, {x0, y1, z}, {x1, y1, z}, {x1, y0, z}};
  std::vector<Vector2> uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  std::vector<int> tris = {0, 1, 2, 2, 3, 0};
  m->SetVertices(v);
  m->SetUVs(uv);
  m->SetTriangles(tris);
  return m;
}

// A texture whose texel (x, y) has the colour f(x, y).
template <class F>
std::shared_ptr<Texture2D> MakeTexture(int w, int h, F&& f, FilterMode filter = FilterMode::Point,
                                       TextureWrapMode wrap = TextureWrapMode::Clamp) {
  auto t = std::make_shared<Texture2D>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel32(x, y, f(x, y));
  t->SetFilterMode(filter);
  t->SetWrapMode(wrap);
  t->Apply();
  return t;
}



// Resets the engine around each test; makes objects with a mesh and a material.
class RenderSceneTest : public ::testing::Test {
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
  static constexpr double kDt = 1.0 / 60.0;
};

}  // namespace ovalon::test
