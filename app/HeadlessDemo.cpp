#include "HeadlessDemo.h"

#include <cmath>
#include <cstring>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace ovalon {

namespace {

constexpr float kXRadius = 60.0f;
constexpr float kZRadius = 35.0f;

int g_laps = 0;

// Drives round the ellipse, changing pace every few seconds.
class DemoCar : public Behaviour {
 public:
  void Awake() override {
    m_angle = Random::Range(0.0f, 2.0f * Mathf::PI);
    m_speed = Random::Range(20.0f, 30.0f);
  }
  void Start() override { StartRoutine(ChangePace()); }
  void FixedUpdate() override {
    float circumference = 2.0f * Mathf::PI * std::sqrt((kXRadius * kXRadius + kZRadius * kZRadius) * 0.5f);
    float before = m_angle;
    m_angle += m_speed / circumference * 2.0f * Mathf::PI * Time::deltaTime();
    if (std::floor(before / (2.0f * Mathf::PI)) != std::floor(m_angle / (2.0f * Mathf::PI))) ++g_laps;
    Vector3 p{kXRadius * std::cos(m_angle), 0.5f, kZRadius * std::sin(m_angle)};
    Vector3 ahead{-kXRadius * std::sin(m_angle), 0.0f, kZRadius * std::cos(m_angle)};
    transform()->SetPositionAndRotation(p, Quaternion::LookRotation(ahead));
  }

 private:
  Routine ChangePace() {
    while (true) {
      co_await WaitForSeconds(Random::Range(1.5f, 4.0f));
      m_speed = Mathf::Clamp(m_speed + Random::Range(-5.0f, 5.0f), 15.0f, 40.0f);
    }
  }
  float m_angle = 0;
  float m_speed = 0;
};

// The pit light blinks in game time.
class PitLight : public Behaviour {
 public:
  void Start() override { StartRoutine(Blink()); }

 private:
  Routine Blink() {
    Transform* bulb = transform()->Find("bulb");
    while (true) {
      co_await WaitForSeconds(0.5f);
      bulb->gameObject()->SetActive(!bulb->gameObject()->activeSelf());
    }
  }
};

void Mix(uint64_t& h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
}

}  // namespace

void RegisterDemoScene() {
  SceneManager::RegisterScene("Demo", [](Scene& scene) {
    for (int i = 0; i < 6; ++i) {
      GameObject* car = scene.CreateGameObject("Car" + std::to_string(i));
      car->tag = "Racer";
      car->AddComponent<DemoCar>();
      scene.CreateGameObject("Body", car->transform())->transform()->SetLocalPosition({0, 0.4f, 0});
    }
    GameObject* pit = scene.CreateGameObject("PitLight");
    pit->transform()->SetPosition({0, 3, -kZRadius - 8});
    scene.CreateGameObject("bulb", pit->transform());
    pit->AddComponent<PitLight>();
  });
}

uint64_t SceneChecksum() {
  uint64_t h = 14695981039346656037ull;
  for (int i = 0; i < SceneManager::sceneCount(); ++i)
    SceneManager::GetSceneAt(i)->ForEachObject(
        [&](GameObject& go) {
          Vector3 p = go.transform()->position();
          Quaternion q = go.transform()->rotation();
          bool active = go.activeInHierarchy();
          Mix(h, &p, sizeof p);
          Mix(h, &q, sizeof q);
          Mix(h, &active, sizeof active);
        },
        true);
  Random::State s = Random::state();
  Mix(h, s.s, sizeof s.s);
  return h;
}

DemoSummary RunDemo(double seconds, double dt, int seed) {
  Engine::Reset();
  Random::InitState(seed);
  g_laps = 0;
  RegisterDemoScene();
  SceneManager::LoadScene("Demo");
  DemoSummary summary;
  while (Time::timeAsDouble() + 1e-9 < seconds) {
    Engine::Frame(dt);
    ++summary.frames;
  }
  summary.fixedSteps = Time::fixedStepCount();
  summary.gameTime = Time::timeAsDouble();
  summary.laps = g_laps;
  summary.checksum = SceneChecksum();
  return summary;
}

}  // namespace ovalon
