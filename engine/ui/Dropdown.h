#pragma once
// A list of options, one of them chosen (`value`), shown in captionText / captionImage. A click opens the
// list over the canvas: one button per option under the dropdown (the chosen one in selectedItemColor),
// and a transparent blocker over the rest of the canvas that closes it. Choosing an option sets value
// (onValueChanged(value) when it changed) and closes the list. SetValueWithoutNotify changes the value and
// the caption without calling the listeners.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UIEvent.h"

namespace ovalon {

class Button;
class GameObject;
class Image;
class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    SpritePtr image;
  };

  ObjectRef<Text> captionText;
  ObjectRef<Image> captionImage;
  std::vector<OptionData> options;
  UIEvent<int> onValueChanged;

  // The look of the list.
  float itemHeight = 30.0f;
  int itemFontSize = 14;
  Color listColor{1, 1, 1, 1};
  Color itemColor{1, 1, 1, 1};
  Color selectedItemColor{0.8f, 0.8f, 0.8f, 1};
  Color itemTextColor{0.2f, 0.2f, 0.2f, 1};

  int value() const { return m_value; }
  // Clamped to the options; notifies when it changed.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  // Shows the chosen option in the caption.
  void RefreshShownValue();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& more);
  void ClearOptions();

  void Show();
  void Hide();
  bool IsExpanded() const;
  // The open (or last opened) list object, or null.
  GameObject* list() const { return m_list.get(); }

  void OnPointerClick(PointerEventData& e) override;

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;
  void OnDestroyInternal() override;

 private:
  void Set(int v, bool notify);
  void Choose(int index);
  Button* Item(int index, Transform* list);

  int m_value = 0;
  ObjectRef<GameObject> m_list;
  ObjectRef<GameObject> m_blocker;
  std::vector<ObjectRef<Button>> m_items;
};

}  // namespace ovalon
