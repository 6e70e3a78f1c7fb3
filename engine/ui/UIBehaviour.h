#pragma once
// The base of the UI components that the UI update visits every frame (graphics, selectables, canvas
// groups, masks, layout components). While enabled on an active object, a UIBehaviour is listed by its
// object's RectTransform, so the per-frame walks read those lists instead of searching components by type.
// Subclasses that override OnEnableInternal / OnDisableInternal call these.
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace ovalon {

class CanvasGroup;
class Graphic;
class ILayoutController;
class ILayoutElement;
class RectTransform;
class Selectable;

class UIBehaviour : public Behaviour {
 public:
  virtual Graphic* AsGraphic() { return nullptr; }
  virtual Selectable* AsSelectable() { return nullptr; }
  virtual CanvasGroup* AsCanvasGroup() { return nullptr; }
  virtual ILayoutElement* AsLayoutElement() { return nullptr; }
  virtual ILayoutController* AsLayoutController() { return nullptr; }
  // A controller that sizes its own object (runs before the groups on that object).
  virtual bool IsSelfController() const { return false; }
  virtual bool IsMask() const { return false; }
  // Takes its object out of the parent's layout group (LayoutElement.ignoreLayout).
  virtual bool IgnoresLayout() const { return false; }

  // What the component is, as the answers above give it (they must not change while it lives). Noted when
  // the component is listed, so the per-frame walks test bits instead of asking every component each frame.
  enum Kind : uint8_t {
    kGraphic = 1 << 0,
    kSelectable = 1 << 1,
    kCanvasGroup = 1 << 2,
    kMask = 1 << 3,
    kLayoutElement = 1 << 4,
    kLayoutController = 1 << 5,
  };
  // Valid while listed by a RectTransform.
  uint8_t kinds() const { return m_kinds; }

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  friend class RectTransform;
  ObjectRef<RectTransform> m_listedBy;
  uint8_t m_kinds = 0;
};

}  // namespace ovalon
