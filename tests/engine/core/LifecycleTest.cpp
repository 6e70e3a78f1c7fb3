#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace ovalon {
namespace {

std::vector<std::string> g_calls;

class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string tag) : m_tag(std::move(tag)) {}
  void Awake() override { g_calls.push_back(m_tag + ".Awake"); }
  void OnEnable() override { g_calls.push_back(m_tag + ".OnEnable"); }
  void Start() override { g_calls.push_back(m_tag + ".Start"); }
  void Update() override { g_calls.push_back(m_tag + ".Update"); }
  void OnDisable() override { g_calls.push_back(m_tag + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(m_tag + ".OnDestroy"); }

 private:
  std::string m_tag;
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(Lifecycle, ActivationThroughParentRunsAwakeAndOnEnableInSceneOrder) {
  Scene* scene = SceneManager::GetActiveScene();
  GameObject* parent = scene->CreateGameObject("parent");
  parent->SetActive(false);
  GameObject* child = scene->CreateGameObject("child", parent->transform());
  parent->AddComponent<Recorder>("p");
  child->AddComponent<Recorder>("c");
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"}));
  g_calls.clear();
  Engine::Frame(1.0 / 60);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Start", "c.Start", "p.Update", "c.Update"}));
  g_calls.clear();
  parent->SetActive(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  g_calls.clear();
  Destroy(parent);
  Engine::Frame(1.0 / 60);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDestroy", "c.OnDestroy"}));
}

}  // namespace
}  // namespace ovalon
