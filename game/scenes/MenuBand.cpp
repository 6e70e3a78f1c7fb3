#include "game/scenes/MenuBand.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menus/ScrollingTicker.h"
#include "game/menus/UITransitionGroup.h"
#include "game/scenes/PanelTransitions.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/ScreenFit.h"
#include "game/scenes/TickerFeeds.h"
#include "game/scoring/GameplayCanvas.h"

namespace ovalon {

using namespace RunScreensWidgets;

ScrollingTicker* MenuBand::Build(Transform* menu, ScreenFit& fit, GameplayCanvas& canvas) {
  // The band slides as a whole panel, so that its narrow and wide places inside stay where the fit puts them.
  GameObject* holder = Panel("StandingsBand", menu);
  PanelTransitions::Slide(holder, SlideDirection::Left, SlideDirection::Left);

  GameObject* band = CreateUIObject("Band", holder->transform());
  auto* rect = band->GetComponent<RectTransform>();
  rect->SetAnchors({0, 1}, {1, 1});
  rect->SetPivot({0.5f, 1});
  rect->SetAnchoredPosition({0, -262});
  rect->SetSizeDelta({0, 104});
  fit.AddPlace(rect, {0, -326}, {0, 104});

  GameObject* strip = CreateUIObject("Strip", band->transform());
  auto* stripRect = strip->GetComponent<RectTransform>();
  stripRect->SetAnchors({0, 0}, {1, 0});
  stripRect->SetPivot({0.5f, 0});
  stripRect->SetAnchoredPosition({0, 0});
  stripRect->SetSizeDelta({0, 70});
  Plate(strip, {0.03f, 0.04f, 0.08f, 0.55f});
  GameObject* tiles = CreateUIObject("Tiles", band->transform(), {0.5f, 0}, {0, 35}, {0, 64});

  GameObject* titlePlate = CreateUIObject("TitlePlate", band->transform(), {0.5f, 1}, {0, -17}, {420, 34});
  Plate(titlePlate, kShade);
  GameObject* titleObject = CreateUIObject("Title", band->transform(), {0.5f, 1}, {0, -17}, {420, 34});
  // The menu opens on the mode's title (the band then has nothing to swap).
  Text* title = Outlined(AddLabel(titleObject, std::string(ScrollingTicker::GetTitleByGameMode()).c_str(), 22,
                                  Color::white(), FontStyle::Bold));
  UITransitionGroup* titleFade = PanelTransitions::Fade(titleObject);
  titleFade->InOnEnable = false;
  // A new title fades in its own time: the menu's buttons stay pressable meanwhile (the group holds a raycaster
  // of its own that answers for nothing).
  auto* quiet = titleObject->AddComponent<GraphicRaycaster>();
  quiet->SetEnabled(false);
  titleFade->graphicRaycaster = quiet;

  auto* ticker = holder->AddComponent<ScrollingTicker>();
  ticker->tileParent = tiles->transform();
  ticker->standings = std::make_shared<TargetScoreStandings>();
  ticker->title = title;
  ticker->titleTransition = titleFade;
  ticker->transitionGroup = PanelTransitions::Of(holder);

  auto* bandTitle = holder->AddComponent<BandTitle>();
  bandTitle->band = ticker;
  canvas.ticker = bandTitle;
  return ticker;
}

}  // namespace ovalon
