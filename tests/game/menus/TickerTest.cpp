// The standings band: the player's high score placed among the rivals (a tie puts the rival first), the
// tiles that wrap round the band and scroll on the unscaled clock without allocating, the title swapped
// through its transition, and the views.
#include <string>
#include <utility>
#include <vector>

#include "../../engine/ui/UITestSupport.h"
#include "game/core/RunState.h"
#include "game/menus/ScrollingTicker.h"
#include "game/menus/UITransition.h"
#include "game/menus/UITransitionGroup.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

struct Field : TickerStandings {
  std::vector<std::pair<std::string, int>> rivals;
  std::vector<std::string> digits;  // the rivals' race numbers, when given
  SpritePtr picture;                // the third rival's number picture, when given
  int player = 0;
  int RivalCount() const override { return static_cast<int>(rivals.size()); }
  TickerRival Rival(int i) const override {
    const auto& r = rivals[static_cast<size_t>(i)];
    TickerRival out;
    out.name = r.first;
    out.score = r.second;
    out.backgroundColor = {0.1f * static_cast<float>(i), 0, 0, 1};
    out.numberColor = {0, 0, 0.1f * static_cast<float>(i), 1};
    if (static_cast<size_t>(i) < digits.size()) out.numberText = digits[static_cast<size_t>(i)];
    if (i == 2) out.number = picture;
    return out;
  }
  int PlayerScore() const override { return player; }
};

void Tile(GameObject& go) {
  go.name = "Tile";
  go.AddComponent<RectTransform>()->SetSizeDelta({100, 40});
  GameObject* background = CreateUIObject("Background", &go);
  for (const char* name : {"Place", "Name", "Info"}) CreateUIObject(name, background)->AddComponent<Text>();
  GameObject* numberBackground = CreateUIObject("Number Background", background);
  numberBackground->AddComponent<Image>();
  CreateUIObject("Number", numberBackground)->AddComponent<Image>();
}

class TickerTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    RunState::Reset();
    Canvas* canvas = MakeCanvas();
    GameObject* band = CreateUIObject("Band", canvas);
    bandGroup = band->AddComponent<UITransitionGroup>();
    bandGroup->InOnEnable = false;
    bandGroup->Transitions = {band->AddComponent<UITransition>()};
    GameObject* titleObject = CreateUIObject("Title", band);
    title = titleObject->AddComponent<Text>();
    titleObject->AddComponent<CanvasGroup>();
    UITransition* titleFade = titleObject->AddComponent<UITransition>();
    titleFade->TransitionIn = titleFade->TransitionOut = TransitionType::CanvasGroupFade;
    titleGroup = titleObject->AddComponent<UITransitionGroup>();
    titleGroup->InOnEnable = false;
    titleGroup->Transitions = {titleFade};

    field = std::make_shared<Field>();
    field->rivals = {{"Ace", 5000}, {"Bo", 3000}, {"Cy", 3000}, {"Di", 1000}};
    ticker = CreateUIObject("Tiles", band)->AddComponent<ScrollingTicker>();
    ticker->tileTemplate = Tile;
    ticker->standings = field;
    ticker->title = title;
    ticker->titleTransition = titleGroup;
    for (const char* name : {"Scores", "Goals"}) ticker->views.push_back(CreateUIObject(name, band));
  }
  void TearDown() override {
    ScrollingTicker::SetNumberSprite(nullptr);
    ScrollingTicker::SetPaintColor(Color::white());
    ScrollingTicker::SetNumberText("000");
    UITest::TearDown();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (int i = 0; i < ticker->tickerCount; ++i) out.push_back(ticker->tickers[static_cast<size_t>(i)].name->text);
    return out;
  }

  std::shared_ptr<Field> field;
  ScrollingTicker* ticker = nullptr;
  Text* title = nullptr;
  UITransitionGroup* titleGroup = nullptr;
  UITransitionGroup* bandGroup = nullptr;
};

TEST_F(TickerTest, ThePlayersHighScoreTakesItsPlaceAmongTheRivals) {
  const Color paint{0.9f, 0.5f, 0.1f, 1};
  ScrollingTicker::SetPaintColor(paint);
  auto number = std::make_shared<Sprite>();
  ScrollingTicker::SetNumberSprite(number);
  ticker->Initialize();
  ASSERT_EQ(ticker->tickerCount, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ticker->tickers[static_cast<size_t>(i)].place->text, std::to_string(i + 1));

  const std::vector<std::pair<int, std::vector<std::string>>> cases = {
      {9000, {"You", "Ace", "Bo", "Cy", "Di"}},
      {5000, {"Ace", "You", "Bo", "Cy", "Di"}},  // a tie: the rival stays ahead
      {3001, {"Ace", "You", "Bo", "Cy", "Di"}},
      {3000, {"Ace", "Bo", "Cy", "You", "Di"}},
      {1000, {"Ace", "Bo", "Cy", "Di", "You"}},
      {0, {"Ace", "Bo", "Cy", "Di", "You"}},
  };
  for (const auto& [score, names] : cases) {
    SCOPED_TRACE(score);
    field->player = score;
    ticker->RefreshStandings();
    EXPECT_EQ(Names(), names);
  }
  // Last case: the player on the last tile, with its own colour and number; the rivals keep theirs.
  const ScrollingTicker::Ticker& you = ticker->tickers[4];
  EXPECT_EQ(you.info->text, "0 pts");
  EXPECT_EQ(you.numberBackground->color, paint);
  EXPECT_EQ(you.number->sprite, number);
  EXPECT_EQ(you.number->color, Color::white());
  const ScrollingTicker::Ticker& cy = ticker->tickers[2];
  EXPECT_EQ(cy.info->text, "3,000 pts");
  EXPECT_EQ(cy.numberBackground->color, (Color{0.2f, 0, 0, 1}));
  EXPECT_EQ(cy.number->color, (Color{0, 0, 0.2f, 1}));

  // A new paint colour reaches the band in the next frame; a smaller field hides the extra tiles.
  ScrollingTicker::SetPaintColor(Color::red());
  Frame();
  EXPECT_EQ(you.numberBackground->color, Color::red());
  field->rivals.resize(1);
  ticker->RefreshStandings();
  Frame();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ace", "You"}));
  EXPECT_FALSE(ticker->tickers[2].gameObject->activeSelf());
}

TEST_F(TickerTest, ANumberWithoutAPictureIsPaintedAsDigitsOnItsSquare) {
  ticker->tileTemplate = ScrollingTicker::DefaultTile;
  field->digits = {"1", "14", "22", "7"};
  field->picture = std::make_shared<Sprite>();
  field->player = 2000;
  ScrollingTicker::SetPaintColor(Color::red());
  ticker->Initialize();
  ASSERT_EQ(Names(), (std::vector<std::string>{"Ace", "Bo", "Cy", "You", "Di"}));
  struct Case {
    int tile;
    const char* digits;  // painted; "" where the picture shows
    Color ink, square;
  };
  const Case cases[] = {
      {0, "1", {0, 0, 0, 1}, {0, 0, 0, 1}},
      {1, "14", {0, 0, 0.1f, 1}, {0.1f, 0, 0, 1}},
      {2, "", {0, 0, 0.2f, 1}, {0.2f, 0, 0, 1}},  // its picture instead
      {3, "000", Color::white(), Color::red()},    // the player: a new livery's number, white on the paint
      {4, "7", {0, 0, 0.3f, 1}, {0.3f, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    const ScrollingTicker::Ticker& tile = ticker->tickers[static_cast<size_t>(c.tile)];
    ASSERT_NE(tile.digits, nullptr);
    EXPECT_EQ(tile.digits->text, c.digits);
    EXPECT_EQ(tile.digits->color, c.ink);
    EXPECT_EQ(tile.numberBackground->color, c.square);
    EXPECT_EQ(tile.number->enabled(), *c.digits == '\0') << "the plain square is hidden under digits";
  }
  // The player's own number reaches the band in the next frame.
  ScrollingTicker::SetNumberText("42");
  Frame();
  EXPECT_EQ(ticker->tickers[3].digits->text, "42");
}

TEST_F(TickerTest, TilesWrapRoundTheBandAndScrollOnTheUnscaledClock) {
  ticker->tickerExtents = 320;
  ticker->tickerSpeed = 600;
  ticker->Initialize();
  // Five tiles of 100 and two empty ones: the band is 700 long, its centre 350 from either end.
  ASSERT_FLOAT_EQ(ticker->tickerWidth, 100);
  ASSERT_FLOAT_EQ(ticker->totalTickerWidth, 700);
  EXPECT_FLOAT_EQ(ticker->tickerProgress, 500);  // the scroll starts over at the end of the last tile

  constexpr float kHidden = 1e9f;
  const std::vector<std::pair<float, std::vector<float>>> cases = {
      {0, {0, 100, 200, 300, -300}},
      {50, {-50, 50, 150, 250, kHidden}},
      {500, {200, 300, -300, -200, -100}},
      {690, {10, 110, 210, 310, -290}},
  };
  for (const auto& [progress, xs] : cases) {
    SCOPED_TRACE(progress);
    ticker->tickerProgress = progress;
    ticker->PlaceTiles();
    for (size_t i = 0; i < xs.size(); ++i) {
      const ScrollingTicker::Ticker& tile = ticker->tickers[i];
      EXPECT_EQ(tile.gameObject->activeSelf(), xs[i] != kHidden) << "tile " << i;
      if (xs[i] != kHidden) {
        EXPECT_NEAR(tile.rectTransform->anchoredPosition().x, xs[i], 1e-3) << "tile " << i;
      }
    }
  }

  // Paused: the band still scrolls, 10 units a frame, round the end, and allocates nothing.
  Time::SetTimeScale(0);
  ticker->tickerProgress = 695;
  Frame();
  EXPECT_NEAR(ticker->tickerProgress, 5, 1e-3);
  EXPECT_NEAR(ticker->tickers[0].rectTransform->anchoredPosition().x, -5, 1e-3);
  Frame(60);
  AllocationCounter::Scope scope;
  Frame(120);
  EXPECT_EQ(scope.count(), 0);
}

TEST_F(TickerTest, TitlesSwapThroughTheirTransition) {
  RunState::SetMode(GameMode::Dustara);
  ticker->Initialize();
  EXPECT_TRUE(titleGroup->isTransitioning());
  Frame(40);
  EXPECT_EQ(title->text, "Ovalington Dirt 300");

  // The same title again runs nothing.
  ticker->SetTitleByGameMode();
  EXPECT_FALSE(titleGroup->isTransitioning());

  // Another screen's title: the old one leaves first, then the new one comes in; then the saved one is back.
  const Color red = Color::red();
  ticker->SetSaveTitle("Paused", red);
  EXPECT_EQ(ticker->currentTitle(), "Paused");
  Frame(10);
  EXPECT_EQ(title->text, "Ovalington Dirt 300");
  Frame(30);
  EXPECT_EQ(title->text, "Paused");
  EXPECT_EQ(title->color, red);
  EXPECT_FALSE(titleGroup->isTransitioning());
  ticker->RestoreTitle();
  Frame(40);
  EXPECT_EQ(title->text, "Ovalington Dirt 300");
  EXPECT_EQ(title->color, Color::white());

  // The band goes out and comes back in; the views show one at a time.
  ticker->TransitionOutIn();
  EXPECT_FALSE(ticker->showing);
  Frame(40);
  EXPECT_TRUE(ticker->showing);
  EXPECT_FALSE(bandGroup->isTransitioning());
  ticker->SetViewByName("Goals");
  EXPECT_FALSE(ticker->views[0]->activeSelf());
  EXPECT_TRUE(ticker->views[1]->activeSelf());
}

}  // namespace
}  // namespace ovalon::test
