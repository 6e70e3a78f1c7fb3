#pragma once
// The list widget of the menus (garage, sponsors, decals, fonts): buttons in containers, the containers
// separated by labelled dividers, one button marked as selected by its colours.
//
//   grid->ClearAll();
//   grid->CreateDivider("Legends");
//   for (...) grid->CreateButton(car.name, [this, i] { Pick(i); });
//   grid->SelectButton(current);
//
// Menus rebuild their grids often, so a grid never destroys what it made: ClearAll parks every item under
// HiddenContent and the next build takes them back in order (a divider, a container or a button is made from
// its template only when the build needs more than ever before), so a rebuild of items that exist allocates
// nothing. The click actions are the grid's: each button calls the action its last CreateButton gave.
//
// Layout groups and size fitters under the grid work only for a few frames after a change (any Create...,
// ClearAll, UpdateLayouts, and showing the grid with UpdateLayoutOnEnable) and are then switched off, so a
// grid that stands still costs nothing per frame. The refresh runs on its own, also while the grid's object
// is hidden.
#include <functional>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/ui/Selectable.h"

namespace ovalon {

class Button;
class ContentSizeFitter;
class LayoutGroup;
class RectTransform;
class Text;
class Transform;

class GridSelect : public Behaviour {
 public:
  using Action = std::function<void()>;
  static constexpr Color DefaultSelectColor{0, 0.75f, 0, 1};
  // Frames the layout components work after a change.
  static constexpr int kLayoutFrames = 3;

  // The items' templates: a divider with a text, a container, a button with a text label.
  Template DividerPrefab, ContainerPrefab, ButtonPrefab;
  // Where the shown items live, and where cleared ones wait (an object that is switched off); without them
  // the grid's own object and a hidden child of it made when first needed.
  Transform* Content = nullptr;
  Transform* HiddenContent = nullptr;
  bool UpdateLayoutOnEnable = false;

  // Every item made so far, in the order it was made.
  std::vector<GameObject*> Dividers;
  std::vector<Text*> DividerTexts;
  std::vector<GameObject*> Containers;
  std::vector<Button*> Buttons;
  std::vector<Text*> ButtonTexts;
  std::vector<RectTransform*> ButtonTransforms;
  std::vector<RectTransform*> UnmanagedItems;

  // Items in the current build.
  int dividerCount() const { return m_dividerCount; }
  int containerCount() const { return m_containerCount; }
  int ButtonCount() const { return m_buttonCount; }
  int unmanagedCount() const { return m_unmanagedCount; }

  void ClearAll();
  GameObject* CreateDivider(std::string_view label);
  GameObject* CreateContainer();
  Button* CreateButton(std::string_view label, Action action);
  // A place in the current container for an item the caller fills itself (no button or label of the grid's;
  // it is not one of the build's buttons). Reused in order like the others.
  RectTransform* CreateUnmanagedButton();
  // Puts an item made elsewhere into the current container.
  void ParentExistingButton(RectTransform* item);

  // Marks the button at `index` of the current build with `color` (normal, highlighted and selected colours;
  // the rest as captured from the first button), and gives every other button the captured colours. -1 marks
  // none.
  void SelectButton(int index, Color color = DefaultSelectColor);
  void SelectLastButton(Color color = DefaultSelectColor) { SelectButton(m_buttonCount - 1, color); }
  void Deselect() { SelectButton(-1); }
  // A usable button is interactable and hides its "Mask/Disabled" image; an unusable one shows it.
  void SetImageButtonState(int index, bool usable);
  void SetLastImageButtonState(bool usable) { SetImageButtonState(m_buttonCount - 1, usable); }
  bool GetImageButtonState(int index) const;

  // Lets the layout components work for the next frames.
  void UpdateLayouts();
  bool isLayoutRefreshing() const { return Routines::IsRunning(m_layoutRoutine); }

  void OnEnable() override;
  void OnDestroy() override;

 private:
  static Routine RefreshLayouts(ObjectRef<GridSelect> grid);
  void CollectLayouts();
  void SetLayoutsEnabled(bool enabled);
  void EnsureParents();
  Transform* CurrentContainer();
  void Press(int index);

  int m_dividerCount = 0, m_containerCount = 0, m_buttonCount = 0, m_unmanagedCount = 0;
  bool m_createContainer = true;
  ColorBlock m_colors;
  bool m_hasColors = false;
  std::vector<Action> m_actions;
  std::vector<int> m_listenerIds;
  int m_layoutFramesLeft = 0;
  RoutineHandle m_layoutRoutine;
  std::vector<ObjectRef<Behaviour>> m_layouts;
  std::vector<LayoutGroup*> m_groupScratch;
  std::vector<ContentSizeFitter*> m_fitterScratch;
};

}  // namespace ovalon
