/*
 * Holds a list of menu screens, each with its keyboard stops and current stop, and switches the
 * canvas between them. Open and Back lead to Show, which notes the wanted slot in m_pending and
 * starts the leaving transition; its callback runs FinishShow, which activates the next screen.
 * The screen on view is not stored here: shown() finds it from the canvas's current index, so
 * keys, focus and ring follow changes made elsewhere. A screen has to be added before its stops,
 * and the main menu before the others.
 */
#include "game/scenes/MenuHub.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/RunState.h"
#include "game/flow/GameplayManager.h"
#include "game/menus/UITransitionGroup.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/PanelTransitions.h"
#include "game/scenes/RunScreensWidgets.h"
#include "game/scenes/ScreenRegistry.h"
#include "game/scoring/GameplayCanvas.h"

namespace ovalon {

using namespace RunScreensWidgets;

// The slot is the index in m_screens and stays valid as screens are added; a pointer from shown()
// does not survive an addition that reallocates the vector.
int MenuHub::AddScreen(int canvasIndex, std::string name) {
  m_screens.push_back({canvasIndex, std::move(name), {}, 0});
  return static_cast<int>(m_screens.size()) - 1;
}

// A bad slot or a null target is dropped silently, so the code that walks the stops uses target
// without a null check. Stops are only ever appended, which keeps a screen's focused index in
// range. The target is not owned and has to outlive its entry.
void MenuHub::AddStop(int slot, Selectable* target, std::function<void(int)> adjust, Axis axis) {
  if (slot < 0 || slot >= static_cast<int>(m_screens.size()) || !target) return;
  m_screens[static_cast<size_t>(slot)].stops.push_back({target, std::move(adjust), axis});
}

// The first screen with the name wins. True means that the name is known, not that the screen
// appeared: Show can still decline outside the main menu state.
bool MenuHub::Open(std::string_view name) {
  for (size_t i = 0; i < m_screens.size(); ++i)
    if (m_screens[i].name == name) {
      Show(static_cast<int>(i));
      return true;
    }
  return false;
}

void MenuHub::Back() {
  if (!m_screens.empty()) Show(0);
}

// The one place a screen of the hub is shown: the one shown leaves through its transition group, then the
// canvas shows the next one (which enters through its own) and hides the others.
void MenuHub::Show(int slot) {
  if (!canvas || RunState::state() != GameplayManager::GameState::MainMenu) return;
  const HubScreen& screen = m_screens[static_cast<size_t>(slot)];
  // While this very screen is leaving, a new request for it must go on to m_pending, so that
  // FinishShow can bring it back.
  if (canvas->currentCanvas == screen.canvasIndex && !m_leaving) {
    PlaceRing();
    return;
  }
  PlayClick();
  m_pending = slot;
  if (m_leaving) return;  // the screen that leaves shows the latest choice
  // Null when the canvas shows a screen outside the hub. Nothing is animated then and the switch
  // is immediate, as it is for an inactive panel or one without an enabled group.
  const HubScreen* from = shown();
  GameObject* panel = from && canvas->currentCanvas >= 0 &&
                              canvas->currentCanvas < static_cast<int>(canvas->menus.size())
                          ? canvas->menus[static_cast<size_t>(canvas->currentCanvas)].gameObject
                          : nullptr;
  UITransitionGroup* group = PanelTransitions::Of(panel);
  if (!group || !panel->activeInHierarchy() || !group->enabled()) {
    FinishShow();
    return;
  }
  // Set before TransitionOut, so that a callback arriving at once finds the state complete and its
  // reset is not overwritten.
  m_leaving = true;
  m_leavingGroup = group;
  ObjectRef<MenuHub> self(this);
  group->TransitionOut([self] {
    if (MenuHub* hub = self.get()) hub->FinishShow();
  });
}

// Takes and clears the pending slot before anything can return, which leaves the hub ready for the
// next request. The state is tested again because a run can start between Show and this call.
void MenuHub::FinishShow() {
  m_leaving = false;
  m_leavingGroup = nullptr;
  const int slot = m_pending;
  m_pending = -1;
  if (slot < 0 || !canvas || RunState::state() != GameplayManager::GameState::MainMenu) return;
  const int index = m_screens[static_cast<size_t>(slot)].canvasIndex;
  // Back to the screen that was leaving: it is still shown, so it comes in again by itself.
  if (canvas->currentCanvas == index && index < static_cast<int>(canvas->menus.size()))
    if (UITransitionGroup* group = PanelTransitions::Of(canvas->menus[static_cast<size_t>(index)].gameObject))
      group->TransitionIn();
  canvas->ActivateCanvas(index);
  PlaceRing();
}

bool MenuHub::IsHubScreen(int canvasIndex) const {
  for (const HubScreen& s : m_screens)
    if (s.canvasIndex == canvasIndex) return true;
  return false;
}

const MenuHub::HubScreen* MenuHub::shown() const {
  if (!canvas) return nullptr;
  for (const HubScreen& s : m_screens)
    if (s.canvasIndex == canvas->currentCanvas) return &s;
  return nullptr;
}

MenuHub::HubScreen* MenuHub::ShownScreen() { return const_cast<HubScreen*>(shown()); }

Selectable* MenuHub::focused() const {
  const HubScreen* s = shown();
  if (!s || s->stops.empty()) return nullptr;
  return s->stops[static_cast<size_t>(s->focused)].target;
}

void MenuHub::MoveFocus(int step) {
  HubScreen* s = ShownScreen();
  if (!s || s->stops.empty()) return;
  const int n = static_cast<int>(s->stops.size());
  // In C++ the remainder keeps the sign of the dividend, hence the added n. With 4 stops, a step
  // of -1 from stop 0 gives -1, then 3; a step of 1 from stop 3 gives 0.
  s->focused = ((s->focused + step) % n + n) % n;
  PlaceRing();
}

// Acts on one key at most per call, in the order of the branches. The stop's own axis comes first,
// so a horizontal stop keeps Left and Right while Up and Down still move the focus. During a
// switch it returns true even with no key pressed.
bool MenuHub::HandleKeys() {
  HubScreen* s = ShownScreen();
  if (!s || RunState::state() != GameplayManager::GameState::MainMenu) return false;
  // While a screen leaves, the keys wait for the next one.
  if (m_leaving) return true;
  const bool shift = Input::GetKey(Key::LeftShift) || Input::GetKey(Key::RightShift);
  const Stop* stop = s->stops.empty() ? nullptr : &s->stops[static_cast<size_t>(s->focused)];
  // Gives 0 when the stop does not take this axis or neither key went down; if both did in one
  // frame, -1 wins.
  auto arrow = [&](Key less, Key more, Axis axis) -> int {
    if (!stop || stop->axis != axis || !stop->adjust) return 0;
    return Input::GetKeyDown(less) ? -1 : Input::GetKeyDown(more) ? 1 : 0;
  };
  if (int h = arrow(Key::Left, Key::Right, Axis::Horizontal)) {
    stop->adjust(h);
  } else if (int v = arrow(Key::Up, Key::Down, Axis::Vertical)) {
    stop->adjust(v);
  } else if (Input::GetKeyDown(Key::Tab)) {
    MoveFocus(shift ? -1 : 1);
  } else if (Input::GetKeyDown(Key::Up) || Input::GetKeyDown(Key::Left)) {
    MoveFocus(-1);
  } else if (Input::GetKeyDown(Key::Down) || Input::GetKeyDown(Key::Right)) {
    MoveFocus(1);
  } else if (Input::GetKeyDown(Key::Enter)) {
    // A stop that cannot be pressed as a button but has an adjust function takes Enter as one step
    // forward.
    auto* button = stop ? dynamic_cast<Button*>(stop->target) : nullptr;
    if (button && button->IsInteractable() && button->gameObject()->activeInHierarchy()) button->onClick.Invoke();
    else if (stop && stop->adjust) stop->adjust(1);
    else return false;
  } else if (Input::GetKeyDown(Key::Escape)) {
    if (s != &m_screens.front()) Back();
    else Platform::RequestQuit();
  } else {
    return false;
  }
  return true;
}

// A click or a tap on one of the screen's stops makes it the current one.
void MenuHub::FollowSelection() {
  EventSystem* events = EventSystem::current();
  GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
  // Only a change of selection counts. MoveFocus leaves the event system's selection alone, so
  // without this test the last clicked stop would take the focus back on the next Update.
  if (selected == m_lastSelected.get()) return;
  m_lastSelected = selected;
  HubScreen* s = ShownScreen();
  if (!s || !selected) return;
  for (size_t i = 0; i < s->stops.size(); ++i)
    if (s->stops[i].target->gameObject() == selected) {
      s->focused = static_cast<int>(i);
      PlaceRing();
    }
}

void MenuHub::PlaceRing() {
  if (!focusRing) return;
  Selectable* target = focused();
  // The active flag is compared too, so a ring switched off elsewhere is placed again.
  if (target == m_ringOn.get() && focusRing->activeSelf() == (target != nullptr)) return;
  m_ringOn = target;
  if (!target) {
    focusRing->SetActive(false);
    return;
  }
  // As the last child the ring draws over its siblings, and it moves and hides with the target.
  // Its anchors fill the parent, so a zero size delta gives it the target's size.
  focusRing->transform()->SetParent(target->transform(), false);
  focusRing->transform()->SetAsLastSibling();
  if (auto* rect = focusRing->GetComponent<RectTransform>()) {
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetAnchoredPosition({0, 0});
    // Just inside the stop's edges, so that a list's mask does not clip it.
    rect->SetSizeDelta({0, 0});
  }
  focusRing->SetActive(true);
}

void MenuHub::Update() {
  if (!m_started) {
    m_started = true;
    if (!startScreen.empty()) Open(startScreen);
  }
  // A screen switched off half way (a run started, another screen shown by someone else) calls nobody back.
  if (m_leaving) {
    const UITransitionGroup* group = m_leavingGroup.get();
    // FinishShow clears m_leaving on the normal path, so a flag still set with an idle or
    // destroyed group means that no callback is coming. Left set, it would hold back the keys and
    // make Show do no more than record requests.
    if (!group || !group->isTransitioning()) {
      m_leaving = false;
      m_pending = -1;
    }
  }
  FollowSelection();
  // The ring follows the screen the canvas shows, whoever changed it.
  if (focused() != m_ringOn.get()) PlaceRing();
}

GameObject* MenuHub::BuildFocusRing(Transform* ui) {
  GameObject* ring = CreateUIObject("FocusRing", ui);
  const Color gold = kGold;
  struct Bar {
    const char* name;
    Vector2 anchorMin, anchorMax, size;
  };
  // The anchors stretch each bar along its edge, where its size is 0; the 4 units on the other
  // axis are its thickness. The ring therefore fits targets of different sizes without being
  // rebuilt.
  const Bar bars[] = {{"Top", {0, 1}, {1, 1}, {0, 4}},
                      {"Bottom", {0, 0}, {1, 0}, {0, 4}},
                      {"Left", {0, 0}, {0, 1}, {4, 0}},
                      {"Right", {1, 0}, {1, 1}, {4, 0}}};
  for (const Bar& b : bars) {
    GameObject* go = CreateUIObject(b.name, ring->transform());
    auto* rect = go->GetComponent<RectTransform>();
    rect->SetAnchors(b.anchorMin, b.anchorMax);
    rect->SetAnchoredPosition({0, 0});
    rect->SetSizeDelta(b.size);
    Plate(go, gold);
  }
  ring->SetActive(false);
  return ring;
}

MenuHub::Frame MenuHub::BuildFrame(Transform* ui, MenuHub& hub, const char* name, const char* heading) {
  Frame f;
  f.panel = Panel(name, ui);
  PanelTransitions::Slide(f.panel, SlideDirection::Right, SlideDirection::Right);
  Transform* p = f.panel->transform();
  Plate(f.panel, {0.03f, 0.04f, 0.07f, 0.78f});
  GameObject* plate = CreateUIObject("HeadingPlate", p, {0.5f, 1}, {0, -64}, {kBodyWidth, 96});
  Plate(plate, kShade);
  Outlined(AddLabel(CreateUIObject("Heading", p, {0.5f, 1}, {0, -64}, {kBodyWidth, 80}), heading, 56, kGold,
                    FontStyle::Bold));
  GameObject* body = CreateUIObject("Body", p);
  auto* rect = body->GetComponent<RectTransform>();
  rect->SetAnchors({0.5f, 0}, {0.5f, 1});
  // The sides lie 360 units from the centre line, and the ends 128 units from the panel's bottom
  // and top: a panel 1080 units high leaves a body of 824.
  rect->SetOffsetMin({-kBodyWidth / 2, 128});
  rect->SetOffsetMax({kBodyWidth / 2, -128});
  f.body = body->transform();
  f.back = CaptionedButton("Back", p, {0.5f, 0}, {0, 66}, {260, 72}, "Back", 36, kSlate, kWhite);
  // The listener keeps a reference to the hub, which has to outlive the button.
  f.back->onClick.AddListener([&hub] { hub.Back(); });
  Outlined(AddLabel(CreateUIObject("Keys", p, {0.5f, 0}, {0, 16}, {kBodyWidth, 24}),
                    "Arrows or Tab: move   Enter: choose   Esc: back", 18, {0.85f, 0.87f, 0.92f, 1}));
  return f;
}

}  // namespace ovalon
