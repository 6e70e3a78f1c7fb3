#pragma once
// A small call journal for the core tests: behaviours write "<tag>.<Hook>" lines into it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace ovalon::test {

using Journal = std::vector<std::string>;
Journal& journal();

class Recorder : public Behaviour {
 public:
  explicit Recorder(std::string tag) : m_tag(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const std::string& what) { journal().push_back(m_tag + "." + what); }
  const std::string& tag() const { return m_tag; }

 private:
  std::string m_tag;
};

// Resets the engine around each test and clears the journal.
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    journal().clear();
  }
  void TearDown() override {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
  }
  Scene* scene() { return SceneManager::GetActiveScene(); }
  GameObject* Make(const std::string& name, GameObject* parent = nullptr) {
    return scene()->CreateGameObject(name, parent ? parent->transform() : nullptr);
  }
  // Journal lines since the last Take(), then forgets them.
  Journal Take() {
    Journal j = journal();
    journal().clear();
    return j;
  }
  static constexpr double kDt = 1.0 / 60.0;
};

}  // namespace ovalon::test
