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
#include "support/TestMeshes.h"

namespace ovalon::test {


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
