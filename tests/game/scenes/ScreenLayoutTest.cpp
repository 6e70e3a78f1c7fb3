// The screens on every window shape from 9:16 portrait to 21:9: the canvas keeps a design area that fits the
// screen, every widget of the menu, the run's overlay and the run-ended screen lies inside the window, and
// the ones that share a corner or a row do not run into one another; the chase camera sees wide enough.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "SceneFixture.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/CameraManager.h"
#include "game/scenes/ScreenFit.h"

namespace ovalon::test {
namespace {

struct ScreenShape {
  int width, height;
};
constexpr ScreenShape kShapes[] = {{720, 1280}, {1024, 768}, {1280, 720}, {2560, 1080}, {1080, 1080}};

class ScreenLayoutTest : public SceneFixture {
 protected:
  void Show(ScreenShape s) {
    Screen::SetSize(s.width, s.height);
    Engine::Frame(kDt);
    Engine::Frame(kDt);
  }
  static Rect RectOf(const std::string& path) {
    GameObject* canvas = GameObject::Find("Canvas");
    Transform* t = canvas ? canvas->transform()->Find(path) : nullptr;
    RectTransform* r = t ? RectTransform::Of(t->gameObject()) : nullptr;
    EXPECT_NE(r, nullptr) << path;
    return r ? r->worldRect() : Rect{};
  }
  static bool Overlap(const Rect& a, const Rect& b) {
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
  }
  // Every widget inside the window, and no two of the pairs overlapping.
  static void Check(ScreenShape s, const std::vector<std::string>& widgets,
                    const std::vector<std::pair<std::string, std::string>>& apart) {
    for (const std::string& w : widgets) {
      const Rect r = RectOf(w);
      EXPECT_GE(r.xMin(), -0.5f) << w;
      EXPECT_GE(r.yMin(), -0.5f) << w;
      EXPECT_LE(r.xMax(), s.width + 0.5f) << w;
      EXPECT_LE(r.yMax(), s.height + 0.5f) << w;
    }
    for (const auto& [a, b] : apart) EXPECT_FALSE(Overlap(RectOf(a), RectOf(b))) << a << " and " << b;
  }
};

TEST_F(ScreenLayoutTest, TheCanvasKeepsItsDesignAreaAndOneUnitAPixelAt1280x720) {
  for (ScreenShape s : kShapes) {
    const float scale = ScreenFit::ScaleFor(static_cast<float>(s.width), static_cast<float>(s.height));
    EXPECT_GE(s.width / scale, ScreenFit::kMinWidth - 1e-3f) << s.width << "x" << s.height;
    EXPECT_GE(s.height / scale, ScreenFit::kMinHeight - 1e-3f) << s.width << "x" << s.height;
  }
  EXPECT_FLOAT_EQ(ScreenFit::ScaleFor(1280, 720), 1.0f);
}

TEST_F(ScreenLayoutTest, TheMenuTheRunsOverlayAndTheRunEndedScreenFitEveryWindowShape) {
  for (ScreenShape s : kShapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    LoadScene();
    Show(s);
    const std::string m = "MainMenu/";
    Check(s,
          {m + "TitlePlate", m + "CashPlate", m + "HighScore", m + "Ovalon", m + "Dustara", m + "Mirrex", m + "Race",
           m + "Controls"},
          {{m + "TitlePlate", m + "CashPlate"},
           {m + "HighScore", m + "Ovalon"},
           {m + "Ovalon", m + "Dustara"},
           {m + "Dustara", m + "Mirrex"},
           {m + "Race", m + "Dustara"},
           {m + "Race", m + "Controls"}});

    StartRunAndCountDown();
    Show(s);
    const std::string g = "Gameplay/RunUI/";
    Check(s,
          {g + "HealthBar", g + "HealthIcon", g + "Lap", g + "Score", g + "Time", g + "CashPlate", g + "Pause",
           g + "Speed", g + "Powerups"},
          {{g + "HealthBar", g + "Score"},
           {g + "HealthBar", g + "Lap"},
           {g + "Lap", g + "Score"},
           {g + "Score", g + "CashPlate"},
           {g + "Score", g + "Pause"},
           {g + "CashPlate", g + "Pause"},
           {g + "Time", g + "CashPlate"},
           {g + "Speed", g + "Powerups"}});
    // The chase camera sees well to both sides of the car, in portrait too.
    const Camera* chase = CameraManager::CurrentCamera();
    ASSERT_NE(chase, nullptr);
    const float across =
        2.0f * std::atan(std::tan(chase->fieldOfView * 0.5f * Mathf::Deg2Rad) * chase->aspect()) * Mathf::Rad2Deg;
    EXPECT_GT(across, 55.0f);

    GM::instance->StopRun();
    Show(s);
    const std::string e = "RunEnded/";
    Check(s, {e + "Title", e + "Summary", e + "Laps", e + "RaceAgain", e + "Menu", e + "Keys", e + "CashPlate"},
          {{e + "Title", e + "CashPlate"}, {e + "RaceAgain", e + "Menu"}, {e + "Keys", e + "RaceAgain"}});
    TearDown();
  }
}

}  // namespace
}  // namespace ovalon::test
