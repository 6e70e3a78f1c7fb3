/*
 * Keeps a menu's dividers, containers and buttons in vectors that only grow, with a counter for
 * each kind saying how many items at the front belong to the current build. A create call takes
 * the item at its counter, or makes and appends one when the counter has reached the end. ClearAll
 * parks everything and sets the counters to zero, so the next build starts again at the front.
 * Each of these changes also calls UpdateLayouts, whose single routine switches the layout
 * components on for a few frames. Clicks reach the caller through Press, which looks the action up
 * by button index.
 */
#include "game/menus/GridSelect.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ovalon {

namespace {

// An item from its template under `parent` (a bare UI object without one).
GameObject* Make(const Template& prefab, Transform* parent, const char* fallbackName) {
  GameObject* go = prefab ? Instantiate(prefab, parent) : CreateUIObject(fallbackName, parent);
  // The root of a template may lack a RectTransform, and ButtonTransforms is filled from it.
  if (!RectTransform::Of(go)) go->AddComponent<RectTransform>();
  return go;
}

// Moves an item to the end of `parent`, keeping its local placement.
void MoveTo(GameObject* item, Transform* parent) {
  if (!item || !parent) return;
  item->transform()->SetParent(parent, false);
  // Being last makes the order of the create calls the order of the siblings, for reused items as
  // for new ones.
  item->transform()->SetAsLastSibling();
}

}  // namespace

void GridSelect::EnsureParents() {
  if (!Content) Content = transform();
  if (!HiddenContent) {
    GameObject* hidden = CreateUIObject("Hidden Content", transform());
    // Parked items vanish because this parent is inactive. Their own active flags stay as they
    // were, so moving them back is enough to show them.
    hidden->SetActive(false);
    HiddenContent = hidden->transform();
  }
}

void GridSelect::ClearAll() {
  EnsureParents();
  for (GameObject* divider : Dividers) MoveTo(divider, HiddenContent);
  for (GameObject* container : Containers) MoveTo(container, HiddenContent);
  // Buttons, ButtonTexts, ButtonTransforms, m_actions and m_listenerIds run in parallel, one entry
  // per button ever made. The loop covers all of them, not only the buttons of the last build.
  for (size_t i = 0; i < ButtonTransforms.size(); ++i) {
    if (ButtonTransforms[i]) MoveTo(ButtonTransforms[i]->gameObject(), HiddenContent);
    if (i < m_actions.size()) m_actions[i] = nullptr;
    // A listener added to the button by hand goes too; the grid's own stays.
    Button* button = Buttons[i];
    // The grid adds exactly one listener per button, so any other count means someone changed
    // them. With one extra the count is 2: both go and the grid's own is added again.
    if (button && button->onClick.listenerCount() != 1) {
      button->onClick.RemoveAllListeners();
      ObjectRef<GridSelect> self(this);
      const int index = static_cast<int>(i);
      m_listenerIds[i] = button->onClick.AddListener([self, index] {
        if (GridSelect* grid = self.get()) grid->Press(index);
      });
    }
  }
  for (RectTransform* item : UnmanagedItems) MoveTo(item->gameObject(), HiddenContent);
  // From here on Press ignores every index until new buttons are created.
  m_dividerCount = m_containerCount = m_buttonCount = m_unmanagedCount = 0;
  m_createContainer = true;
  UpdateLayouts();
}

GameObject* GridSelect::CreateDivider(std::string_view label) {
  EnsureParents();
  GameObject* divider = nullptr;
  // With two dividers made earlier, the first two calls after ClearAll reuse entries 0 and 1, and
  // the third makes entry 2.
  if (m_dividerCount < static_cast<int>(Dividers.size())) {
    divider = Dividers[static_cast<size_t>(m_dividerCount)];
    MoveTo(divider, Content);
  } else {
    divider = Make(DividerPrefab, Content, "Divider");
    Dividers.push_back(divider);
    // Stored even when null, so that the texts keep the same indices as the dividers.
    DividerTexts.push_back(divider->GetComponentInChildren<Text>(true));
  }
  if (Text* text = DividerTexts[static_cast<size_t>(m_dividerCount)]) text->text.assign(label);
  ++m_dividerCount;
  // The next button opens a new container, which lands below this divider.
  m_createContainer = true;
  UpdateLayouts();
  return divider;
}

GameObject* GridSelect::CreateContainer() {
  EnsureParents();
  GameObject* container = nullptr;
  if (m_containerCount < static_cast<int>(Containers.size())) {
    container = Containers[static_cast<size_t>(m_containerCount)];
    MoveTo(container, Content);
  } else {
    container = Make(ContainerPrefab, Content, "Container");
    Containers.push_back(container);
  }
  ++m_containerCount;
  // Later buttons share this container until a divider or ClearAll asks for a new one.
  m_createContainer = false;
  UpdateLayouts();
  return container;
}

Transform* GridSelect::CurrentContainer() {
  if (m_createContainer || m_containerCount == 0) CreateContainer();
  return Containers[static_cast<size_t>(m_containerCount - 1)]->transform();
}

Button* GridSelect::CreateButton(std::string_view label, Action action) {
  Transform* container = CurrentContainer();
  const size_t index = static_cast<size_t>(m_buttonCount);
  if (index < Buttons.size()) {
    MoveTo(ButtonTransforms[index]->gameObject(), container);
  } else {
    GameObject* go = Make(ButtonPrefab, container, "Button");
    Button* button = go->GetComponentInChildren<Button>(true);
    if (!button) {
      Log::Error("GridSelect: the button template makes no button");
      button = go->AddComponent<Button>();
    }
    Buttons.push_back(button);
    ButtonTexts.push_back(go->GetComponentInChildren<Text>(true));
    ButtonTransforms.push_back(RectTransform::Of(go));
    m_actions.emplace_back();
    ObjectRef<GridSelect> self(this);
    const int slot = static_cast<int>(index);
    // The listener holds the slot number, not the action, so reusing the button for another action
    // needs no new listener. The reference turns null if the grid is gone by the time of the
    // click.
    m_listenerIds.push_back(button->onClick.AddListener([self, slot] {
      if (GridSelect* grid = self.get()) grid->Press(slot);
    }));
    // Captured when the first button is made, before SelectButton can have painted it.
    if (!m_hasColors) {
      m_colors = button->colors;
      m_hasColors = true;
    }
  }
  Button* button = Buttons[index];
  // A reused button may still wear the selection colour of the previous build.
  button->colors = m_colors;
  m_actions[index] = std::move(action);
  if (Text* text = ButtonTexts[index]) text->text.assign(label);
  ++m_buttonCount;
  UpdateLayouts();
  return button;
}

// The grid does not empty a reused item: whatever the caller put into it in an earlier build is
// still there.
RectTransform* GridSelect::CreateUnmanagedButton() {
  Transform* container = CurrentContainer();
  RectTransform* item = nullptr;
  if (m_unmanagedCount < static_cast<int>(UnmanagedItems.size())) {
    item = UnmanagedItems[static_cast<size_t>(m_unmanagedCount)];
    MoveTo(item->gameObject(), container);
  } else {
    item = RectTransform::Of(CreateUIObject("Item", container));
    UnmanagedItems.push_back(item);
  }
  ++m_unmanagedCount;
  UpdateLayouts();
  return item;
}

// The item is not recorded in the grid's vectors, so ClearAll hides it only together with the
// container it sits in.
void GridSelect::ParentExistingButton(RectTransform* item) {
  if (!item) return;
  MoveTo(item->gameObject(), CurrentContainer());
  UpdateLayouts();
}

void GridSelect::Press(int index) {
  // Also drops clicks on buttons beyond the current build.
  if (index < 0 || index >= m_buttonCount) return;
  // A copy: the action may rebuild the grid, which replaces the actions.
  Action action = m_actions[static_cast<size_t>(index)];
  if (action) action();
}

void GridSelect::SelectButton(int index, Color color) {
  ColorBlock selected = m_colors;
  selected.normalColor = selected.highlightedColor = selected.selectedColor = color;
  for (int i = 0; i < m_buttonCount; ++i)
    Buttons[static_cast<size_t>(i)]->colors = i == index ? selected : m_colors;
}

void GridSelect::SetImageButtonState(int index, bool usable) {
  if (index < 0 || index >= m_buttonCount) return;
  Button* button = Buttons[static_cast<size_t>(index)];
  button->interactable = usable;
  if (Transform* mask = button->transform()->Find("Mask/Disabled")) mask->gameObject()->SetActive(!usable);
}

bool GridSelect::GetImageButtonState(int index) const {
  if (index < 0 || index >= m_buttonCount) return false;
  return Buttons[static_cast<size_t>(index)]->interactable;
}

// ---- Layout refresh ----

void GridSelect::UpdateLayouts() {
  // A call during a running refresh only refills the frame budget; the running routine sees the
  // new value.
  m_layoutFramesLeft = kLayoutFrames;
  if (Routines::IsRunning(m_layoutRoutine)) return;
  // Not the grid's own routine: it must run on while the grid's object is hidden.
  m_layoutRoutine = Routines::Start(RefreshLayouts(ObjectRef<GridSelect>(this)), nullptr);
}

// Each pass collects afresh, because items may have been added since the last one. The components
// stay enabled until the end of the frame, so that frame's layout can use them.
Routine GridSelect::RefreshLayouts(ObjectRef<GridSelect> grid) {
  while (grid && grid->m_layoutFramesLeft > 0) {
    grid->CollectLayouts();
    grid->SetLayoutsEnabled(true);
    co_await WaitForEndOfFrame();
    // The grid may have been destroyed during the wait.
    if (!grid) co_return;
    grid->SetLayoutsEnabled(false);
    // Counted down after the wait, so a change made during this frame sets 3, leaves 2 here and
    // still gets two further passes.
    --grid->m_layoutFramesLeft;
  }
}

// Inactive children are included. The list holds references that can turn null, since a component
// may be destroyed between switching on and switching off.
void GridSelect::CollectLayouts() {
  m_layouts.clear();
  auto collect = [this](Transform* root) {
    if (!root) return;
    root->gameObject()->GetComponentsInChildren(m_groupScratch, true);
    for (LayoutGroup* g : m_groupScratch) m_layouts.emplace_back(g);
    root->gameObject()->GetComponentsInChildren(m_fitterScratch, true);
    for (ContentSizeFitter* f : m_fitterScratch) m_layouts.emplace_back(f);
  };
  collect(transform());
  // The content may live outside the grid's own object.
  if (Content && !Content->IsChildOf(transform())) collect(Content);
}

void GridSelect::SetLayoutsEnabled(bool enabled) {
  for (const ObjectRef<Behaviour>& layout : m_layouts)
    if (Behaviour* b = layout.get()) b->SetEnabled(enabled);
}

void GridSelect::OnEnable() {
  if (UpdateLayoutOnEnable) UpdateLayouts();
}

// The routine has no owner, so nothing but this call ends it early with the grid.
void GridSelect::OnDestroy() { Routines::Stop(m_layoutRoutine); }

}  // namespace ovalon
