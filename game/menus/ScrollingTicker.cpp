/*
 * Builds a row of tiles, fills them with the rivals and the player in score order, and moves them
 * round an endless loop. Initialize makes and measures the tiles, then fills them; after that
 * Update refills them if the player's look has changed, advances tickerProgress and lets
 * PlaceTiles turn that one number into every tile's position. The player's colour and number are
 * static and share one dirty flag, so they can be set before a band exists. Title changes take a
 * separate path: the new title waits as pending until the old one has faded out.
 */
#include "game/menus/ScrollingTicker.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/MathExtension.h"
#include "game/core/RunState.h"
#include "game/data/GameData.h"
#include "game/data/NumberFormat.h"
#include "game/menus/UITransitionGroup.h"

namespace ovalon {

namespace {

// Null when either the child or the component is missing, so the code that fills the tiles tests
// each widget before use.
template <class T>
T* Under(GameObject* tile, std::string_view path) {
  Transform* t = tile->transform()->Find(path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

void Write(Text* text, std::string_view value) {
  if (text && text->text != value) text->text.assign(value);
}

// The number square: the picture when there is one, else the digits painted in the number's colour.
void ShowNumber(const ScrollingTicker::Ticker& tile, const SpritePtr& sprite, std::string_view digits, Color color) {
  if (tile.number) {
    tile.number->sprite = sprite;
    tile.number->color = color;
    // Without a picture the image would only be a plain square over the digits.
    tile.number->SetEnabled(sprite != nullptr || !tile.digits);
  }
  // The digits are blanked under a picture, so a tile that had digits before does not show both.
  if (tile.digits) {
    Write(tile.digits, sprite ? std::string_view() : digits);
    tile.digits->color = color;
  }
}

std::string Points(int score) { return NumberFormat::N(static_cast<int64_t>(score)) + " pts"; }

}  // namespace

// The child names here are the paths BuildTiles searches for; a name changed in one place must
// change in the other.
void ScrollingTicker::DefaultTile(GameObject& tile) {
  tile.name = "Tile";
  tile.AddComponent<RectTransform>()->SetSizeDelta({360, 64});
  GameObject* background = CreateUIObject("Background", &tile);
  // An inset of 4 on each side leaves a background of 352 x 56 in the 360 x 64 tile.
  background->GetComponent<RectTransform>()->Stretch(4, 4, 4, 4);
  background->AddComponent<Image>()->color = {0.1f, 0.11f, 0.15f, 0.92f};
  // A light rule along the tile's foot keeps the band's edge where a dark sky would swallow the tile.
  GameObject* rule = CreateUIObject("Rule", background);
  RectTransform* ruleRect = rule->GetComponent<RectTransform>();
  ruleRect->SetAnchors({0, 0}, {1, 0});
  ruleRect->SetPivot({0.5f, 0});
  ruleRect->SetAnchoredPosition({0, 0});
  ruleRect->SetSizeDelta({0, 3});
  Image* ruleImage = rule->AddComponent<Image>();
  ruleImage->color = {1.0f, 0.78f, 0.25f, 0.85f};
  ruleImage->raycastTarget = false;
  auto text = [background](const char* name, float left, float right, TextAnchor alignment, int size) {
    GameObject* go = CreateUIObject(name, background);
    go->GetComponent<RectTransform>()->Stretch(left, 0, right, 0);
    Text* t = go->AddComponent<Text>();
    t->alignment = alignment;
    t->fontSize = size;
    t->raycastTarget = false;
  };
  // The two numbers are insets from the left and right edges of the 352 wide background: the place
  // gets 352 - 8 - 316 = 28, the name and info 352 - 48 - 72 = 232.
  text("Place", 8, 316, TextAnchor::MiddleCenter, 26);
  text("Name", 48, 72, TextAnchor::UpperLeft, 22);
  text("Info", 48, 72, TextAnchor::LowerLeft, 18);
  GameObject* numberBackground = CreateUIObject("Number Background", background);
  RectTransform* plate = numberBackground->GetComponent<RectTransform>();
  // Anchor and pivot both sit at the middle of the right edge, so the plate spans 290 to 346 of
  // the 352 and stays clear of the texts, which end at 280.
  plate->SetAnchors({1, 0.5f}, {1, 0.5f});
  plate->SetPivot({1, 0.5f});
  plate->SetAnchoredPosition({-6, 0});
  plate->SetSizeDelta({56, 48});
  numberBackground->AddComponent<Image>()->raycastTarget = false;
  GameObject* number = CreateUIObject("Number", numberBackground);
  number->GetComponent<RectTransform>()->Stretch(4, 4, 4, 4);
  Image* picture = number->AddComponent<Image>();
  picture->preserveAspect = true;
  picture->raycastTarget = false;
  GameObject* digits = CreateUIObject("Digits", numberBackground);
  digits->GetComponent<RectTransform>()->Stretch(2, 2, 2, 2);
  Text* painted = digits->AddComponent<Text>();
  painted->alignment = TextAnchor::MiddleCenter;
  painted->fontStyle = FontStyle::Bold;
  painted->horizontalOverflow = HorizontalWrapMode::Overflow;
  painted->resizeTextForBestFit = true;
  painted->resizeTextMinSize = 14;
  painted->resizeTextMaxSize = 34;
  painted->raycastTarget = false;
}

int TickerStandings::PlayerScore() const { return GameData::GetHighScore(RunState::mode()); }

// Only marks the tiles as stale. Setting colour, picture and digits in one frame therefore costs a
// single refill in Update.
void ScrollingTicker::SetPaintColor(Color color) {
  s_paintColor = color;
  s_dirty = true;
}

void ScrollingTicker::SetNumberSprite(SpritePtr sprite) {
  s_number = std::move(sprite);
  s_dirty = true;
}

void ScrollingTicker::SetNumberText(std::string_view digits) {
  s_numberText.assign(digits);
  s_dirty = true;
}

void ScrollingTicker::Initialize() {
  // One tile more than there are rivals, for the player. This comes before UpdateTicker because
  // the starting scroll position needs the measured width.
  BuildTiles((standings ? standings->RivalCount() : 0) + 1);
  if (!transitionGroup) transitionGroup = GetComponentInParent<UITransitionGroup>();
  // A null view is skipped but still uses up its index, so the indices match those SetView
  // expects. Of two views with the same name the later one wins.
  viewNamesToIndices.clear();
  for (size_t i = 0; i < views.size(); ++i)
    if (views[i]) viewNamesToIndices[views[i]->name] = static_cast<int>(i);
  SetView(0);
  UpdateTicker(true);
  SetTitleByGameMode();
}

// Adds tiles up to count and never destroys any. It must end with Measure, since the length of the
// loop depends on tickerCount.
void ScrollingTicker::BuildTiles(int count) {
  if (!tileParent) tileParent = transform();
  while (static_cast<int>(tickers.size()) < count) {
    Ticker tile;
    tile.gameObject = tileTemplate ? Instantiate(tileTemplate, tileParent) : CreateUIObject("Tile", tileParent);
    tile.rectTransform = RectTransform::Of(tile.gameObject);
    if (!tile.rectTransform) tile.rectTransform = tile.gameObject->AddComponent<RectTransform>();
    // Tiles are placed by their centres along the band's middle.
    tile.rectTransform->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    tile.rectTransform->SetPivot({0.5f, 0.5f});
    tile.place = Under<Text>(tile.gameObject, "Background/Place");
    tile.name = Under<Text>(tile.gameObject, "Background/Name");
    tile.info = Under<Text>(tile.gameObject, "Background/Info");
    tile.numberBackground = Under<Image>(tile.gameObject, "Background/Number Background");
    tile.number = Under<Image>(tile.gameObject, "Background/Number Background/Number");
    tile.digits = Under<Text>(tile.gameObject, "Background/Number Background/Digits");
    if (!tile.place || !tile.name || !tile.info || !tile.numberBackground || !tile.number)
      Log::Warning("ScrollingTicker: the tile template lacks one of its texts or images");
    // Written once, because a tile keeps its place in the order for good: the first is always 1.
    // Refilling changes who stands there, not the place.
    Write(tile.place, std::to_string(tickers.size() + 1));
    // Stays hidden until PlaceTiles finds it within the visible range.
    tile.gameObject->SetActive(false);
    tickers.push_back(tile);
  }
  tickerCount = count;
  // PlaceTiles visits only the first tickerCount tiles, so surplus ones have to be hidden here.
  for (size_t i = static_cast<size_t>(count); i < tickers.size(); ++i) tickers[i].gameObject->SetActive(false);
  Measure();
}

void ScrollingTicker::Measure() {
  if (tickers.empty()) return;
  const RectTransform& first = *tickers.front().rectTransform;
  const float preferred = LayoutUtility::GetPreferredWidth(first);
  tickerWidth = preferred > 0 ? preferred : first.rect().width;
  // The end space is counted in tiles and becomes the gap between the last tile and the first. Ten
  // tiles 360 wide with a space of 2 make a loop of 12 x 360 = 4320.
  totalTickerWidth = tickerWidth * static_cast<float>(tickerCount + tickerEndSpace);
}

void ScrollingTicker::UpdateTicker(bool withProgress) {
  const int rivals = standings ? standings->RivalCount() : 0;
  // The number of rivals may have changed since the last fill; the tiles and the loop length must
  // fit before anything below uses them.
  if (rivals + 1 != tickerCount) BuildTiles(rivals + 1);
  // In the loop of 4320 this starts at 4320 - 720 = 3600, which puts the first tile 720 right of
  // the middle and the last one 360 left of it.
  if (withProgress) tickerProgress = totalTickerWidth - tickerWidth * static_cast<float>(tickerEndSpace);
  const int player = standings ? standings->PlayerScore() : GameData::GetHighScore(RunState::mode());
  // Merges the player into the rivals, which must already be sorted best first. With rivals at
  // 900, 500 and 300 and a player at 500, the tiles become 900, 500, the player, 300.
  bool inserted = false;
  int next = 0;
  for (int k = 0; k < tickerCount; ++k) {
    Ticker& tile = tickers[static_cast<size_t>(k)];
    // If no rival scores less, the player takes the last tile. Testing this first also keeps Rival
    // from being called past the end, or at all when there are no standings.
    const bool last = k == tickerCount - 1;
    // A rival with the same score as the player stays ahead.
    if (!inserted && (last || standings->Rival(next).score < player)) {
      inserted = true;
      Write(tile.name, "You");
      Write(tile.info, Points(player));
      if (tile.numberBackground) tile.numberBackground->color = s_paintColor;
      ShowNumber(tile, s_number, s_numberText, Color::white());
      continue;
    }
    // The index advances only for rivals, so after the player's tile it runs one behind k.
    const TickerRival rival = standings->Rival(next++);
    Write(tile.name, rival.name);
    Write(tile.info, Points(rival.score));
    if (tile.numberBackground) tile.numberBackground->color = rival.backgroundColor;
    ShowNumber(tile, rival.number, rival.numberText, rival.numberColor);
  }
  s_dirty = false;
}

void ScrollingTicker::Update() {
  // Comes before the scrolling, since a refill may rebuild the tiles and change the loop length
  // used below.
  if (s_dirty) UpdateTicker(false);
  if (totalTickerWidth <= 0) return;
  // Keeps the progress from 0 up to the loop length: in a loop of 4320, 4310 plus a step of 20
  // becomes 10.
  tickerProgress = MathExtension::mod(tickerProgress + Time::unscaledDeltaTime() * tickerSpeed, totalTickerWidth);
  PlaceTiles();
}

void ScrollingTicker::PlaceTiles() {
  const float total = totalTickerWidth;
  if (total <= 0) return;
  // Adding half the loop before the remainder and taking it off again gives each tile an offset
  // between minus and plus half the loop. At progress 3600 in a loop of 4320, tile 0 gets 3600 +
  // 2160 = 5760, wrapped to 1440, so its offset is -720.
  const float centre = total / 2;
  for (int i = 0; i < tickerCount; ++i) {
    Ticker& tile = tickers[static_cast<size_t>(i)];
    // The non-negative remainder: a tile far down the order wraps round to the front, not out of sight.
    const float d = MathExtension::mod(tickerProgress - tickerWidth * static_cast<float>(i) + centre, total);
    const bool visible = std::fabs(d - centre) <= tickerExtents;
    if (tile.gameObject->activeSelf() != visible) tile.gameObject->SetActive(visible);
    // The sign is turned round, so an offset of -720 stands 720 to the right, and with a positive
    // speed the tiles move left.
    if (visible) tile.rectTransform->SetAnchoredPosition({-(d - centre), 0});
  }
}

// An index that matches no view hides them all.
void ScrollingTicker::SetView(int index) {
  for (size_t i = 0; i < views.size(); ++i)
    if (views[i]) views[i]->SetActive(static_cast<int>(i) == index);
}

void ScrollingTicker::SetViewByName(std::string_view name) {
  auto it = viewNamesToIndices.find(std::string(name));
  // An unknown name leaves the current view showing.
  if (it == viewNamesToIndices.end()) {
    Log::Warning("ScrollingTicker: no view named \"" + std::string(name) + "\"");
    return;
  }
  SetView(it->second);
}

void ScrollingTicker::TransitionIn() {
  if (showing) return;
  showing = true;
  if (transitionGroup) transitionGroup->TransitionIn();
}

void ScrollingTicker::TransitionOut() {
  if (!showing) return;
  showing = false;
  if (transitionGroup) transitionGroup->TransitionOut();
}

// Unlike TransitionIn this runs even when the band is already showing. The tiles are refilled
// first, so it comes in with current scores and the scroll at its start.
void ScrollingTicker::ForceTransitionIn() {
  showing = true;
  UpdateTicker(true);
  if (transitionGroup) transitionGroup->TransitionIn();
}

void ScrollingTicker::ForceTransitionOut() {
  showing = false;
  if (transitionGroup) transitionGroup->TransitionOut();
}

void ScrollingTicker::TransitionOutIn() {
  // Cleared first, or the guard in TransitionIn would stop the band from coming back.
  showing = false;
  if (!transitionGroup) {
    TransitionIn();
    return;
  }
  ObjectRef<ScrollingTicker> self(this);
  transitionGroup->TransitionOut([self] {
    if (ScrollingTicker* ticker = self.get()) ticker->TransitionIn();
  });
}

std::string_view ScrollingTicker::currentTitle() const {
  // During a swap the pending title counts as the current one. Asking for it twice therefore
  // starts nothing new, and SetSaveTitle keeps the title about to appear, not the one fading out.
  if (m_titlePending) return m_pendingTitle;
  return title ? std::string_view(title->text) : std::string_view();
}

Color ScrollingTicker::currentTitleColor() const {
  if (m_titlePending) return m_pendingColor;
  return title ? title->color : Color::white();
}

void ScrollingTicker::SetTitle(std::string_view text, Color color) {
  // Only the text is compared: the same text in another colour leaves the colour as it is.
  if (text == currentTitle()) return;
  m_pendingTitle.assign(text);
  m_pendingColor = color;
  m_titlePending = true;
  if (!titleTransition) {
    ShowTitle();
    return;
  }
  ObjectRef<ScrollingTicker> self(this);
  titleTransition->TransitionOut([self] {
    ScrollingTicker* ticker = self.get();
    // If a second title is set during the fade, the first callback to run shows the newest text
    // and clears the flag, and a later one finds nothing to do.
    if (!ticker || !ticker->m_titlePending) return;
    ticker->ShowTitle();
    if (ticker->titleTransition) ticker->titleTransition->TransitionIn();
  });
}

void ScrollingTicker::ShowTitle() {
  // Cleared even without a title widget, so that the title does not stay pending for ever.
  m_titlePending = false;
  if (!title) return;
  title->text = m_pendingTitle;
  title->color = m_pendingColor;
}

void ScrollingTicker::SetSaveTitle(std::string_view text, Color color) {
  // Has to come before SetTitle, which overwrites the pending title. There is one slot, so a
  // second save replaces the first.
  previousText.assign(currentTitle());
  previousColor = currentTitleColor();
  SetTitle(text, color);
}

void ScrollingTicker::RestoreTitle() { SetTitle(previousText, previousColor); }

std::string_view ScrollingTicker::GetTitleByGameMode() {
  return RunState::modeInfo().dirt ? "Ovalington Dirt 300" : "Ovalington 500";
}

void ScrollingTicker::SetTitleByGameMode(Color color) { SetTitle(GetTitleByGameMode(), color); }

}  // namespace ovalon
