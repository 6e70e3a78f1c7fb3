#pragma once
// The base of the UI components that the UI update visits every frame (graphics, selectables, canvas
// groups, masks, layout components). While enabled on an active object, a UIBehaviour is listed by its
// object's RectTransform, so the per-frame walks read those lists instead of searching components by type.
// Subclasses that override OnEnableInternal / OnDisableInternal call these.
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

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  friend class RectTransform;
  ObjectRef<RectTransform> m_listedBy;
};

}  // namespace ovalon
