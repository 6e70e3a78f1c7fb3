#pragma once
// The UI's part of the frame. After every LateUpdate it updates each root canvas that is active and
// enabled:
//   1. selectables re-evaluate their state (interactable flags, colour sets) and graphics advance their
//      tint fades;
//   2. enabled layout controllers run (widths, then heights; see LayoutElement.h);
//   3. every RectTransform is applied and every graphic's mesh is rebuilt if its settings, size or the
//      canvas scale changed;
//   4. the draw list is rebuilt when anything drawn differs from the last frame (Canvas::drawVersion()).
// It also keeps the enabled raycasters for the event system. Nothing here allocates in a steady state.
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/math/Vector.h"
#include "engine/ui/EventData.h"

namespace ovalon {

class Canvas;
class Graphic;
class GraphicRaycaster;
class ILayoutController;
class ILayoutElement;
class UIBehaviour;

class UISystem final : public EngineSystem {
 public:
  // After the render system's late update, before rendering.
  static constexpr int kOrder = 200;
  static UISystem& instance();

  const std::vector<Canvas*>& canvases() const { return m_canvases; }
  const std::vector<GraphicRaycaster*>& raycasters() const { return m_raycasters; }

  // Updates one canvas now; fades advance by the given times.
  void UpdateCanvas(Canvas& canvas, float unscaledDt, float scaledDt);
  // Every enabled raycaster's hits under a point, front first (cleared first).
  void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& out);

  void OnLateUpdate() override;
  void OnReset() override;

 private:
  friend class Canvas;
  friend class GraphicRaycaster;
  UISystem();
  void EnsureRegistered();
  void Add(Canvas* c);
  void Remove(Canvas* c);
  void Add(GraphicRaycaster* r);
  void Remove(GraphicRaycaster* r);
  void RunLayout();
  void BuildDrawList(Canvas& canvas);

  struct Item {
    Graphic* graphic;
    float alpha;
    bool clip;
    float clipX, clipY, clipW, clipH;
  };

  bool m_registered = false;
  int m_nextCanvasOrder = 0;
  std::vector<Canvas*> m_canvases;
  std::vector<Canvas*> m_updateList;
  std::vector<GraphicRaycaster*> m_raycasters;
  std::vector<ILayoutController*> m_controllers;
  std::vector<UIBehaviour*> m_elementOwners;  // gathered every frame; their ILayoutElements only when layout runs
  std::vector<ILayoutElement*> m_elements;
  std::vector<Item> m_items;
};

}  // namespace ovalon
