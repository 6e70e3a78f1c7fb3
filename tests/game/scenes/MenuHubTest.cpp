// The main menu as the hub of the menu screens on the gameplay scene: every screen of the registry is
// reached by keyboard alone and by a tap, and Esc comes back; the statistics screen lists every group and
// row with the current values; the settings screen changes, applies and stores the settings, which come back
// after a restart, and a damaged stored setting gives its default with a log line.
#include <cmath>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/GameData.h"
#include "game/data/GameSettings.h"
#include "game/data/RemoteHandler.h"
#include "game/data/Statistics.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/MenuHub.h"
#include "game/scenes/ScreenRegistry.h"
#include "game/scenes/SettingsScreen.h"
#include "game/scenes/StatisticsScreen.h"
#include "game/menus/ScrollingTicker.h"
#include "game/scoring/GameplayCanvas.h"
#include "game/scoring/TargetScores.h"

namespace ovalon::test {
namespace {

class MenuHubTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    MenuHub::startScreen.clear();
    LoadScene();
  }
  void TearDown() override {
    MenuHub::startScreen.clear();
    SceneFixture::TearDown();
  }
  void Press(Key key, bool shift = false) {
    if (shift) input.PressKey(Key::LeftShift);
    input.PressKey(key);
    Engine::Frame(kDt);
    input.ReleaseKey(key);
    if (shift) input.ReleaseKey(Key::LeftShift);
    Engine::Frame(kDt);
  }
  static MenuHub* Hub() { return GameObject::Find("Canvas")->GetComponent<MenuHub>(); }
  static std::string Shown() {
    const MenuHub::HubScreen* s = Hub()->shown();
    return s ? s->name : "";
  }
  template <class T>
  static T* OnScreen(const char* name) {
    GameObject* go = GameObject::Find("Canvas")->transform()->Find(name)->gameObject();
    return go->GetComponent<T>();
  }
  // Long enough for a screen to leave and the next to arrive.
  void Settle() { Frames(0.8); }
  // A tap in the middle of a widget.
  void Tap(Component* widget) {
    const Vector2 at = RectTransform::Of(widget->gameObject())->worldRect().center();
    input.TouchDown(0, at);
    Engine::Frame(kDt);
    input.TouchUp(0, at);
    Engine::Frame(kDt);
  }
};

TEST_F(MenuHubTest, EveryScreenIsReachedByKeyboardAloneAndByATapAndEscComesBack) {
  EXPECT_TRUE(RemoteHandler::initialized) << "the services start with the gameplay scene";
  ASSERT_EQ(Shown(), "MainMenu");
  for (const ScreenEntry& entry : ScreenRegistry::Entries()) {
    SCOPED_TRACE(entry.name);
    // Tab round the main menu's stops until the screen's button is the current one.
    int presses = 0;
    while (Hub()->focused()->gameObject()->name != entry.name && presses < 20) {
      Press(Key::Tab);
      ++presses;
    }
    ASSERT_LT(presses, 20) << "no stop for the screen";
    Press(Key::Enter);
    EXPECT_EQ(Shown(), "MainMenu") << "the menu leaves first";
    Press(Key::Tab);
    Settle();
    EXPECT_EQ(Shown(), entry.name);
    EXPECT_TRUE(GameObject::Find("Canvas")->transform()->Find(entry.name)->gameObject()->activeSelf());
    EXPECT_FALSE(GameObject::Find("Canvas")->transform()->Find("MainMenu")->gameObject()->activeSelf());
    // The arrows walk the screen's stops and wrap round to the first.
    const Selectable* first = Hub()->focused();
    const size_t stops = Hub()->shown()->stops.size();
    for (size_t i = 0; i < stops; ++i) Press(Key::Tab);
    EXPECT_EQ(Hub()->focused(), first);
    Press(Key::Tab, true);
    EXPECT_EQ(Hub()->focused()->gameObject()->name, "Back") << "Shift+Tab goes back round to the last stop";
    Press(Key::Escape);
    Settle();
    EXPECT_EQ(Shown(), "MainMenu");
    EXPECT_EQ(GM::CurrentState(), GM::GameState::MainMenu);

    // By touch: the screen's button, then its Back button.
    Tap(OnScreen<Button>(("MainMenu/" + entry.name).c_str()));
    Settle();
    EXPECT_EQ(Shown(), entry.name);
    Tap(OnScreen<Button>((entry.name + "/Back").c_str()));
    Settle();
    EXPECT_EQ(Shown(), "MainMenu");
  }
  // Enter on the menu's first stop races.
  while (Hub()->focused()->gameObject()->name != "Race") Press(Key::Down);
  Press(Key::Enter);
  EXPECT_TRUE(GM::isPlaying());
  EXPECT_EQ(Shown(), "") << "the run's screens are not the hub's";
}

// The band on the hub: a tile per rival of the mode and one for the player, under the mode's race title, both
// following a change of mode.
TEST_F(MenuHubTest, TheHubsBandShowsTheModesFieldAndFollowsTheMode) {
  auto* band = OnScreen<ScrollingTicker>("MainMenu/StandingsBand");
  ASSERT_NE(band, nullptr);
  auto tilesNamed = [&](const char* name) {
    int n = 0;
    for (int i = 0; i < band->tickerCount; ++i) n += band->tickers[static_cast<size_t>(i)].name->text == name;
    return n;
  };
  const int ovalonRivals = static_cast<int>(TargetScores::instance->ScoresOf(GameMode::Ovalon).size());
  EXPECT_EQ(band->tickerCount, ovalonRivals + 1);
  EXPECT_EQ(tilesNamed("You"), 1);
  EXPECT_EQ(band->title->text, "Ovalington 500");
  Settle();  // keys wait while a panel moves
  Press(Key::Alpha2);
  Settle();
  EXPECT_EQ(band->title->text, "Ovalington Dirt 300");
  EXPECT_EQ(band->tickerCount, static_cast<int>(TargetScores::instance->ScoresOf(GameMode::Dustara).size()) + 1);
  EXPECT_EQ(tilesNamed("You"), 1);
}

// A screen switched off while it leaves (a run started meanwhile) leaves the hub and the canvas working.
TEST_F(MenuHubTest, AScreenSwitchedOffWhileItLeavesLeavesTheMenusWorking) {
  ASSERT_TRUE(Hub()->Open("Statistics"));
  Settle();
  Press(Key::Escape);
  ASSERT_TRUE(Hub()->switching());
  GM::instance->StartNewRun();
  Frames(1.0);
  GM::instance->StopRun();
  GM::instance->StartMenuAnimations();
  Settle();
  EXPECT_FALSE(Hub()->switching());
  EXPECT_EQ(Shown(), "MainMenu");
  EXPECT_FALSE(GameObject::Find("Canvas")->GetComponent<GraphicRaycaster>()->isInputHeld());
  while (Hub()->focused()->gameObject()->name != "Settings") Press(Key::Tab);
  Press(Key::Enter);
  Settle();
  EXPECT_EQ(Shown(), "Settings");
}

TEST_F(MenuHubTest, TheStatisticsScreenListsEveryGroupAndRowWithTheCurrentValues) {
  auto* screen = OnScreen<StatisticsScreen>("Statistics");
  auto expectShown = [&] {
    size_t line = 0;
    for (const StatisticGroup& group : Statistics::DisplayGroups()) {
      ASSERT_LT(line, screen->lines().size());
      EXPECT_EQ(screen->lines()[line].name->text, group.heading);
      EXPECT_EQ(screen->lines()[line].value, nullptr) << "a heading is a divider";
      ++line;
      for (const StatisticRow& row : group.rows) {
        ASSERT_LT(line, screen->lines().size());
        EXPECT_EQ(screen->lines()[line].name->gameObject()->name, "Stat Name");
        EXPECT_EQ(screen->lines()[line].name->text, row.label);
        ASSERT_NE(screen->lines()[line].value, nullptr) << row.label;
        EXPECT_EQ(screen->lines()[line].value->gameObject()->name, "Stat Value");
        EXPECT_EQ(screen->lines()[line].value->text, row.value()) << row.label;
        ++line;
      }
    }
    EXPECT_EQ(line, screen->lines().size());
  };
  auto valueOf = [&](const std::string& label) {
    for (const auto& l : screen->lines())
      if (l.value && l.name->text == label) return l.value->text;
    return std::string("(missing)");
  };
  ASSERT_TRUE(Hub()->Open("Statistics"));
  Settle();
  expectShown();
  EXPECT_EQ(valueOf("Time Spent Racing"), "0.0 s");
  EXPECT_EQ(valueOf("Distance Driven"), "0.0 mi. (0.0 km)");
  EXPECT_EQ(valueOf("Goal Progress"), "0%");
  const size_t children = screen->content->transform()->childCount();

  // Shown again, it shows the values as they are now, on the rows it already had.
  Statistics::TimeRaced.set(3725.4);
  Statistics::DistanceDriven.set(16093.44);
  Statistics::LapsCompleted.set(12345);
  Hub()->Back();
  Settle();
  ASSERT_TRUE(Hub()->Open("Statistics"));
  Settle();
  expectShown();
  EXPECT_EQ(valueOf("Time Spent Racing"), "1 hr 2 min 5.0 s");
  EXPECT_EQ(valueOf("Distance Driven"), "10.0 mi. (16.1 km)");
  EXPECT_EQ(valueOf("Laps Complete"), "12,345");
  EXPECT_EQ(screen->content->transform()->childCount(), children);

  // Down scrolls the list (its stop is the first), Up brings it back to the top.
  ASSERT_EQ(Hub()->focused(), screen->scroll->gameObject()->GetComponent<Selectable>());
  const float top = screen->content->anchoredPosition().y;
  Press(Key::Down);
  Press(Key::Down);
  EXPECT_GT(screen->content->anchoredPosition().y, top + 1);
  Press(Key::Up);
  Press(Key::Up);
  EXPECT_NEAR(screen->content->anchoredPosition().y, top, 0.5f);
  // So does the mouse wheel, a notch at a time.
  input.MouseScroll({0, -1});
  Engine::Frame(kDt);
  const float down = screen->content->anchoredPosition().y;
  EXPECT_GT(down, top + 1);
  input.MouseScroll({0, 1});
  Engine::Frame(kDt);
  EXPECT_LT(screen->content->anchoredPosition().y, down - 1);
}

TEST_F(MenuHubTest, SettingsChangeFromTheKeyboardApplyAtOnceAndComeBackAfterARestart) {
  GameSettings* settings = GameSettings::instance;
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->qualityLevel, 2);
  EXPECT_EQ(GameData::GetInt(GameSettings::QUALITY_KEY), 2) << "a first start stores level 2";
  ASSERT_TRUE(Hub()->Open("Settings"));
  Settle();
  // The stops in order: quality, effects, music, fullscreen, units, back.
  Press(Key::Right);
  EXPECT_EQ(settings->qualityLevel, 0) << "the levels wrap";
  Press(Key::Tab);
  for (int i = 0; i < 3; ++i) Press(Key::Left);
  EXPECT_EQ(settings->gameplayVolume(), -3.0f);
  float db = 0;
  settings->gameplayMixer->GetFloat("Volume", db);
  EXPECT_EQ(db, -3.0f);
  EXPECT_EQ(OnScreen<Text>("Settings/Body/EffectsVolume/Value/")->text, "-3 dB");
  Press(Key::Tab);
  for (int i = 0; i < 40; ++i) Press(Key::Left);
  EXPECT_EQ(settings->musicVolume(), static_cast<float>(GameSettings::MIN_SLIDER));
  settings->musicMixer->GetFloat("Volume", db);
  EXPECT_EQ(db, GameSettings::SILENT_VOLUME);
  Press(Key::Tab);
  Press(Key::Enter);
  EXPECT_TRUE(settings->fullscreen);
  Press(Key::Tab);
  Press(Key::Enter);
  EXPECT_EQ(settings->units, SpeedUnits::Mph);

  // The overlay's speed in the chosen units.
  Press(Key::Escape);
  Settle();
  StartRunAndCountDown();
  Frames(1.0);
  const std::string speed = OnScreen<Text>("Gameplay/RunUI/Speed")->text;
  EXPECT_NE(speed.find(" mph"), std::string::npos) << speed;

  // A new process on the same save: everything as it was chosen.
  GM::instance->StopRun();
  GameData::Save();
  Engine::Reset();
  Restart();
  LoadScene();
  settings = GameSettings::instance;
  EXPECT_EQ(settings->qualityLevel, 0);
  EXPECT_EQ(settings->gameplayVolume(), -3.0f);
  settings->musicMixer->GetFloat("Volume", db);
  EXPECT_EQ(db, GameSettings::SILENT_VOLUME);
  EXPECT_TRUE(settings->fullscreen);
  EXPECT_EQ(settings->units, SpeedUnits::Mph);

  // The window's own key switches back to a window: the screen shows it, and the next start opens so.
  GameSettings::FullscreenSwitched(false);
  ASSERT_TRUE(Hub()->Open("Settings"));
  Settle();
  EXPECT_EQ(OnScreen<Text>("Settings/Body/Fullscreen/Toggle/Caption")->text, "Off");
  Engine::Reset();
  Restart();
  LoadScene();
  EXPECT_FALSE(GameSettings::instance->fullscreen);
}

TEST_F(MenuHubTest, ADamagedStoredSettingGivesItsDefaultWithALogLine) {
  struct Case {
    const char* what;
    void (*damage)();
    const char* says;  // the log line's words
  };
  // A known key of another type makes the save file itself damaged: the store loads the backup instead.
  const Case cases[] = {
      {"quality of another type", [] { GameData::SetString(GameSettings::QUALITY_KEY, "High"); },
       "Recovered data from backup"},
      {"volume out of range", [] { GameData::SetFloat(GameSettings::MUSIC_VOLUME_KEY, 400.0f); }, "is damaged"},
      {"volume not a number", [] { GameData::SetFloat(GameSettings::GAMEPLAY_VOLUME_KEY, std::nanf("")); },
       "is damaged"},
      {"units out of range", [] { GameData::SetInt(GameSettings::UNITS_KEY, 7); }, "is damaged"},
      {"fullscreen of another type", [] { GameData::SetInt(GameSettings::FULLSCREEN_KEY, 1); },
       "Recovered data from backup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    GameData::DeleteAll(true);
    c.damage();
    GameData::Save();
    Restart();
    LogCapture log;
    LoadScene();
    GameSettings* settings = GameSettings::instance;
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(log.Contains(c.says)) << log.text();
    EXPECT_EQ(settings->qualityLevel, 2);
    EXPECT_EQ(settings->units, SpeedUnits::Kmh);
    EXPECT_FALSE(settings->fullscreen);
    EXPECT_TRUE(std::isfinite(settings->gameplayVolume()));
    EXPECT_LE(settings->musicVolume(), static_cast<float>(GameSettings::MAX_VOLUME));
  }
}

}  // namespace
}  // namespace ovalon::test
