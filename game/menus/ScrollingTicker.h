#pragma once
// The television-style band of the menus: tiles of the field's standings (the mode's rival target scores
// with the player's high score placed among them) scroll across the screen under the race title, and below
// the band one of a few alternative views is shown. Other screens may put their own title up for a while.
//
// Feeding it: the scene gives the band a tile template (a tile with "Background/Place", "Background/Name",
// "Background/Info" texts and a "Background/Number Background" image with a "Number" image under it, and
// optionally a "Digits" text beside that image for a number that has no picture yet), the
// parent the tiles scroll in, the title text and its transition group, the views, and the standings (the
// rivals of the current mode, best first; the player's score is the mode's high score unless the standings
// say otherwise). The player's tile takes its colour and number from SetPaintColor / SetNumberSprite /
// SetNumberText. A number with a picture shows the picture; one without is painted as digits in the number
// colour on the tile's number square.
// Refilling happens at Initialize, ForceTransitionIn, RefreshStandings, and in the next frame after the
// player's colour or number changed. The band scrolls on the unscaled clock and allocates nothing per frame.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/Sprite.h"
#include "game/core/Singleton.h"

namespace ovalon {

class Image;
class RectTransform;
class Text;
class Transform;
class UITransitionGroup;

// One rival as the band shows it.
struct TickerRival {
  std::string_view name;
  int score = 0;
  // The race number's picture (may be null) and its digits, painted when there is no picture.
  SpritePtr number;
  std::string_view numberText;
  Color numberColor = Color::white();
  Color backgroundColor = Color::black();
};

// Where the band reads the standings of the current mode.
class TickerStandings {
 public:
  virtual ~TickerStandings() = default;
  virtual int RivalCount() const = 0;
  // Best first.
  virtual TickerRival Rival(int index) const = 0;
  // The player's score on the band: the selected mode's high score.
  virtual int PlayerScore() const;
};

class ScrollingTicker : public Singleton<ScrollingTicker> {
 public:
  // One tile and its widgets.
  struct Ticker {
    GameObject* gameObject = nullptr;
    RectTransform* rectTransform = nullptr;
    Text* place = nullptr;
    Text* name = nullptr;
    Text* info = nullptr;
    Image* numberBackground = nullptr;
    Image* number = nullptr;
    Text* digits = nullptr;  // optional
  };

  // A plain tile of the right shape, 360 x 64 (the band's tile when the scene gives none).
  static void DefaultTile(GameObject& tile);

  // Set by the scene.
  Template tileTemplate = DefaultTile;
  Transform* tileParent = nullptr;
  std::shared_ptr<TickerStandings> standings;
  float tickerSpeed = 200;
  int tickerEndSpace = 2;
  float tickerExtents = 2160;
  std::vector<GameObject*> views;
  Text* title = nullptr;
  UITransitionGroup* titleTransition = nullptr;
  // The whole band's transition group (found among the parents at Initialize when not set).
  UITransitionGroup* transitionGroup = nullptr;

  // The tiles (the band's are the first tickerCount; more wait hidden when the field shrank).
  std::vector<Ticker> tickers;
  int tickerCount = 0;
  float tickerWidth = 0;
  float totalTickerWidth = 0;
  float tickerProgress = 0;
  bool showing = true;
  std::string previousText;
  Color previousColor = Color::white();
  std::unordered_map<std::string, int> viewNamesToIndices;

  // The player's tile, for every band (refilled in the next frame).
  static void SetPaintColor(Color color);
  static void SetNumberSprite(SpritePtr sprite);
  static void SetNumberText(std::string_view digits);
  static const std::string& numberText() { return s_numberText; }
  static Color paintColor() { return s_paintColor; }
  static const SpritePtr& number() { return s_number; }
  static bool dirty() { return s_dirty; }

  void Initialize() override;
  void Update() override;

  // Fills the tiles from the standings; withProgress starts the scroll over.
  void UpdateTicker(bool withProgress);
  // The standings changed (another mode, a new high score): refill now.
  void RefreshStandings() { UpdateTicker(false); }
  // Shows or hides the tiles for tickerProgress as it is.
  void PlaceTiles();

  void SetView(int index);
  void SetViewByName(std::string_view name);

  void TransitionIn();
  void TransitionOut();
  void ForceTransitionIn();
  void ForceTransitionOut();
  void TransitionOutIn();

  // Swaps the title (out, then in with the new text); the same text again does nothing.
  void SetTitle(std::string_view text, Color color = Color::white());
  // The title as it is or is about to be.
  std::string_view currentTitle() const;
  Color currentTitleColor() const;
  // Keeps the title for RestoreTitle and shows this one.
  void SetSaveTitle(std::string_view text, Color color);
  void RestoreTitle();
  static std::string_view GetTitleByGameMode();
  void SetTitleByGameMode(Color color = Color::white());

 private:
  void BuildTiles(int count);
  void Measure();
  void ShowTitle();

  std::string m_pendingTitle;
  Color m_pendingColor = Color::white();
  bool m_titlePending = false;

  static inline bool s_dirty = true;
  static inline Color s_paintColor = Color::white();
  static inline SpritePtr s_number;
  // The race number a new livery starts with.
  static inline std::string s_numberText = "000";
};

}  // namespace ovalon
