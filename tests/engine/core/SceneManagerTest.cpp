// Scene loading: by name, single and additive, in the background with activation held back.
#include "CoreTestSupport.h"

namespace ovalon::test {
namespace {

using SceneLoading = CoreTest;

void RegisterTestScenes() {
  SceneManager::RegisterScene("title", [](Scene& s) { s.CreateGameObject("titleRoot")->AddComponent<Recorder>("t"); });
  SceneManager::RegisterScene("gameplay", [](Scene& s) {
    GameObject* root = s.CreateGameObject("gameplayRoot");
    root->AddComponent<Recorder>("g");
    // Objects made while a scene is being built wait for the whole scene before Awake.
    Instantiate([](GameObject& go) { go.name = "spawned"; go.AddComponent<Recorder>("spawned"); });
    EXPECT_TRUE(journal().empty() || journal().back() != "g.Awake");
  });
}

TEST_F(SceneLoading, BackgroundLoadHoldsAtPointNineUntilActivationIsAllowed) {
  RegisterTestScenes();
  SceneManager::LoadScene("title");
  Take();
  auto op = SceneManager::LoadSceneAsync("gameplay");
  op->allowSceneActivation = false;
  bool completed = false;
  op->completed = [&](AsyncOperation&) { completed = true; };
  float last = 0;
  for (int i = 0; i < 20; ++i) {
    Engine::Frame(kDt);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
  Journal j = Take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "g.Awake"), 0);

  op->allowSceneActivation = true;
  Engine::Frame(kDt);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "gameplay");
  EXPECT_EQ(SceneManager::GetSceneByName("title"), nullptr);
  j = Take();
  // The old scene goes at the end of the frame, then the new one wakes up, whole.
  Journal tail(j.end() - 6, j.end());
  EXPECT_EQ(tail, (Journal{"t.OnDisable", "t.OnDestroy", "g.Awake", "g.OnEnable", "spawned.Awake",
                           "spawned.OnEnable"}));
  EXPECT_EQ(GameObject::Find("spawned")->scene(), SceneManager::GetActiveScene());
}

TEST_F(SceneLoading, AdditiveLoadsKeepTheActiveSceneAndUnloadDestroys) {
  RegisterTestScenes();
  SceneManager::LoadScene("title");
  SceneManager::LoadScene("gameplay", LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
  Take();
  SceneManager::UnloadScene(SceneManager::GetSceneByName("gameplay"));
  EXPECT_EQ(Take(), (Journal{"g.OnDisable", "spawned.OnDisable", "g.OnDestroy", "spawned.OnDestroy"}));
  EXPECT_EQ(SceneManager::sceneCount(), 1);

  LogCapture log;
  SceneManager::LoadScene("nowhere");
  EXPECT_TRUE(log.Contains("\"nowhere\" is not registered"));
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
}

TEST_F(SceneLoading, LoadRequestedDuringAFrameHappensAtItsEnd) {
  RegisterTestScenes();
  SceneManager::LoadScene("title");
  struct Loader : Behaviour {
    void Update() override {
      SceneManager::LoadScene("gameplay");
      EXPECT_EQ(SceneManager::GetActiveScene()->name(), "title");
    }
  };
  GameObject::Find("titleRoot")->AddComponent<Loader>();
  Engine::Frame(kDt);
  EXPECT_EQ(SceneManager::GetActiveScene()->name(), "gameplay");
}

}  // namespace
}  // namespace ovalon::test
