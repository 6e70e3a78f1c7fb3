#pragma once
// A small gameplay scene for the game-flow tests: a flat ground box under an oval, the player's car (rigid
// body, box collider, body with four wheels, car physics, AI driver, player controller and health), the
// track, the effects pool, the four camera rigs and the start-up component, with an event sink and a
// countdown label that record what they are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarPhysics.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/cars/RacerController.h"
#include "game/core/TrackManager.h"
#include "game/customization/CarBody.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/SingletonManager.h"
#include "game/presentation/GraphicsManager.h"
#include "game/sim/RunEventLines.h"
#include "support/FreshStore.h"
#include "support/RunEventListening.h"

namespace ovalon::test {

// Every reported event as "type" or "type:value,value" (string and integer fields in order), with its time.
class EventRecorder : public RunEventSink {
 public:
  struct Entry {
    double t;
    std::string text;
  };
  void OnRunEvent(const RunEvent& event) override {
    std::string text(event.type);
    char sep = ':';
    for (const RunEventField& f : event.fields) {
      text += sep;
      sep = ',';
      if (f.kind == RunEventField::Kind::String) text.append(f.s);
      else if (f.kind == RunEventField::Kind::Int) text += std::to_string(f.i);
    }
    entries.push_back({event.t, std::move(text)});
  }
  std::vector<std::string> Texts(std::string_view prefix = "") const {
    std::vector<std::string> out;
    for (const Entry& e : entries)
      if (e.text.compare(0, prefix.size(), prefix) == 0) out.push_back(e.text);
    return out;
  }
  const Entry* Find(std::string_view text) const {
    for (const Entry& e : entries)
      if (e.text == text) return &e;
    return nullptr;
  }
  std::vector<Entry> entries;
};

class RecordingLabel : public CountdownLabel {
 public:
  void Show(std::string_view text) override { shown.emplace_back(text); visible = true; }
  void Hide() override { visible = false; }
  std::vector<std::string> shown;
  bool visible = false;
};

// Holds one finger on the screen and presses keys on request.
class ScriptedInput : public InputSource {
 public:
  void Poll(InputEvents& events) override {
    if (touch != reportedTouch) {
      if (touch) events.PointerDown(0, {100, 100});
      else events.PointerUp(0, {100, 100});
      reportedTouch = touch;
    }
    for (Key k : pressed) {
      events.KeyDown(k);
      events.KeyUp(k);
    }
    pressed.clear();
  }
  bool touch = false;
  bool reportedTouch = false;
  std::vector<Key> pressed;
};

class GameFlowScene : public FreshStore {
 public:
  static constexpr int kGroundLayer = 9;
  static constexpr int kCarLayer = 10;
  static constexpr double kStep = 0.02;  // one frame = one physics step

  void SetUp() override {
    FreshStore::SetUp();
    Reset();
    ListenToRunEvents(&events);
    Input::SetSource(&input);
    Build();
    AddExtras();
    // The first frame starts everything up.
    Frames(1);
  }
  // More objects for one test, made before start-up.
  virtual void AddExtras() {}
  void TearDown() override {
    Input::SetSource(nullptr);
    ListenToRunEvents(nullptr);
    Reset();
    FreshStore::TearDown();
  }
  static void Reset() {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    Random::InitState(5);
    Physics::SetGravity({0, -9.81f, 0});
  }
  static Scene* scene() { return SceneManager::GetActiveScene(); }
  static void Frames(int n) { Engine::RunFrames(n, kStep); }
  static void Seconds(double s) { Frames(static_cast<int>(s / kStep + 0.5)); }

  GameObject* Object(const std::string& name, Transform* parent = nullptr) {
    return scene()->CreateGameObject(name, parent);
  }

  void Build() {
    // The start-up component comes first in the scene, so it starts before any other component.
    startup = Object("Managers")->AddComponent<SingletonManager>();
    flow = Object("GameplayManager")->AddComponent<GameplayManager>();

    GameObject* ground = Object("ground");
    ground->layer = kGroundLayer;
    ground->transform()->SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({450, 1, 300});

    GameObject* trackObject = Object("track");
    track = trackObject->AddComponent<TrackManager>();
    track->minXRadius = 150;
    track->maxXRadius = 170;
    track->minZRadius = 80;
    track->maxZRadius = 100;
    track->pitLaneXRadius = 140;
    track->pitLaneZRadius = 72;
    GameObject* pits = Object("pits");
    track->pitLaneParent = pits->transform();
    stall = Object("stall", pits->transform());
    stall->transform()->SetPositionAndRotation({140, 0, 0}, Quaternion::Euler(0, 30, 0));
    GameObject* booth = Object("booth");
    booth->transform()->SetPositionAndRotation({0, 0, -20}, Quaternion::Euler(0, -60, 0));
    track->customizationBooth = booth->transform();

    effects = Object("Graphics")->AddComponent<GraphicsManager>();

    car = Object("PlayerCar");
    car->layer = kCarLayer;
    auto* rb = car->AddComponent<Rigidbody>();
    rb->SetMass(1000);
    GameObject* bodyObject = Object("body", car->transform());
    bodyObject->layer = kCarLayer;
    auto* box = bodyObject->AddComponent<BoxCollider>();
    box->SetCenter({0, 0.5f, 0});
    box->SetSize({2, 1, 4});
    body = bodyObject->AddComponent<CarBody>();
    body->pitOffset = {0, 0.2f, 1.5f};
    for (float z : {1.4f, -1.4f})
      for (float x : {-0.9f, 0.9f}) {
        GameObject* w = Object("wheel", bodyObject->transform());
        w->transform()->SetLocalPosition({x, 0.35f, z});
        body->wheels.push_back(w->transform());
      }
    physics = car->AddComponent<CarPhysics>();
    physics->groundLayers = 1 << kGroundLayer;
    physics->Initialize();
    ai = car->AddComponent<RacerController>();
    ai->SetEnabled(false);
    player = car->AddComponent<PlayerController>();
    health = car->AddComponent<PlayerHealth>();

    for (GameObject** rig : {&gameplayCamera, &carChooserCamera, &menuCamera, &customizationCamera})
      *rig = Object("camera");
    flow->m_gameplayCamera = gameplayCamera;
    flow->m_carChooserCamera = carChooserCamera;
    flow->m_menuCamera = menuCamera;
    flow->m_customizationCamera = customizationCamera;
    runUI = Object("RunUI");
    runUI->SetActive(false);
    flow->RunUI = runUI;
    flow->RunCountdown = &label;
    badge = Object("HighScoreBadge");
    flow->highScore = badge;
  }

  // Which of the four rigs are active, as a string of 0s and 1s: gameplay, car chooser, menu, booth.
  std::string ActiveCameras() const {
    std::string s;
    for (GameObject* rig : {gameplayCamera, carChooserCamera, menuCamera, customizationCamera})
      s += rig->activeSelf() ? '1' : '0';
    return s;
  }
  float Speed() const { return car->GetComponent<Rigidbody>()->velocity().magnitude(); }

  EventRecorder events;
  RecordingLabel label;
  ScriptedInput input;
  SingletonManager* startup = nullptr;
  GameplayManager* flow = nullptr;
  TrackManager* track = nullptr;
  GraphicsManager* effects = nullptr;
  GameObject* stall = nullptr;
  GameObject* car = nullptr;
  CarBody* body = nullptr;
  CarPhysics* physics = nullptr;
  RacerController* ai = nullptr;
  PlayerController* player = nullptr;
  PlayerHealth* health = nullptr;
  GameObject *gameplayCamera = nullptr, *carChooserCamera = nullptr, *menuCamera = nullptr,
             *customizationCamera = nullptr;
  GameObject* runUI = nullptr;
  GameObject* badge = nullptr;
};

}  // namespace ovalon::test
