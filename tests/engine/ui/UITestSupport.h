#pragma once
// A small UI scene for the tests: an 800 x 600 screen, a canvas with a raycaster, an event system fed by a
// scripted input source, and widgets placed by their bottom-left corner in canvas units.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UI.h"

namespace ovalon::test {

class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Time::SetTimeScale(1.0f);
    Canvas::SetScreenSize(800, 600);
    Input::SetSource(&input);
    Input::SetMouseAsTouch(true);
  }
  void TearDown() override {
    Engine::Reset();
    Input::SetSource(nullptr);
    Time::SetTimeScale(1.0f);
  }

  Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject* go = CreateUIObject(name);
    Canvas* c = go->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    go->AddComponent<GraphicRaycaster>();
    return c;
  }
  EventSystem* MakeEventSystem() { return SceneManager::GetActiveScene()->CreateGameObject("EventSystem")->AddComponent<EventSystem>(); }

  // A rectangle with its bottom-left corner at (x, y) of the parent's bottom-left, w x h.
  static RectTransform* Place(GameObject* go, float x, float y, float w, float h) {
    RectTransform* r = go->GetComponent<RectTransform>();
    r->SetAnchors({0, 0}, {0, 0});
    r->SetPivot({0, 0});
    r->SetAnchoredPosition({x, y});
    r->SetSizeDelta({w, h});
    return r;
  }
  template <class P>
  static GameObject* Child(P* parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* go = CreateUIObject(name, parent);
    Place(go, x, y, w, h);
    return go;
  }
  template <class P>
  static Image* MakeImage(P* parent, const std::string& name, float x, float y, float w, float h) {
    GameObject* go = Child(parent, name, x, y, w, h);
    return go->AddComponent<Image>();
  }
  template <class P>
  static Button* MakeButton(P* parent, const std::string& name, float x, float y, float w, float h) {
    Image* img = MakeImage(parent, name, x, y, w, h);
    Button* b = img->gameObject()->AddComponent<Button>();
    b->targetGraphic = img;
    return b;
  }

  static void Frame(int n = 1) { Engine::RunFrames(n, kDt); }
  // A finger down at p for one frame, then up.
  void Tap(Vector2 p, int finger = 0) {
    input.TouchDown(finger, p);
    Frame();
    input.TouchUp(finger, p);
    Frame();
  }

  static constexpr double kDt = 1.0 / 60.0;
  ScriptedInput input;
};

}  // namespace ovalon::test
