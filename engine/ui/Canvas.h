#pragma once
// A screen-space overlay canvas: the root of a tree of UI objects drawn over the 3D scene. Its own
// RectTransform covers the screen (Screen::width() x Screen::height() pixels, origin bottom-left, y up)
// divided by the scale factor, so children lay out in canvas units:
//   ConstantPixelSize: one unit is scaleFactor pixels;
//   ScaleWithScreenSize: the canvas is referenceResolution in size, matched to the screen's width (0),
//   height (1) or a blend (in log space) given by matchWidthOrHeight.
// Canvases draw in ascending sortingOrder (equal orders in the order they were enabled); the raycaster of
// the one drawn last is asked first.
//
// Every frame, after LateUpdate, the UI system updates each canvas (layout groups and fitters, rectangles,
// widget geometry) and rebuilds its draw list when anything it shows changed; see UIRenderer.h.
// A Canvas below another canvas adds nothing: its objects belong to the canvas above.
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"
#include "engine/ui/UIRenderer.h"

namespace ovalon {

class RectTransform;

class Canvas : public Behaviour {
 public:
  enum class RenderMode { ScreenSpaceOverlay };
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;  // ConstantPixelSize
  Vector2 referenceResolution{800, 600};
  float matchWidthOrHeight = 0.0f;

  // The screen size every canvas covers (the window and the headless backend call this; same as
  // Screen::SetSize).
  static void SetScreenSize(int width, int height);
  static Vector2 screenSize();

  // Pixels per canvas unit for the current screen.
  float currentScaleFactor() const;
  // The canvas size in canvas units.
  Vector2 canvasSize() const;
  // No Canvas above this one.
  bool isRootCanvas() const;
  RectTransform* rectTransform() const;

  // The draw list of the last update; drawVersion() changes whenever it was rebuilt.
  const std::vector<UIVertex>& vertices() const { return m_vertices; }
  const std::vector<UIBatch>& batches() const { return m_batches; }
  uint64_t drawVersion() const { return m_drawVersion; }
  // Brings layout, geometry and the draw list up to date now (the UI system does this every frame).
  void UpdateCanvas();

  // Places the canvas's own rectangle over the screen. Changes of the scaling fields take effect here (every
  // UI update, and before world queries of the rectangles below).
  void ApplyScreen();

 protected:
  void OnEnableInternal() override;
  void OnDisableInternal() override;

 private:
  friend class UISystem;
  friend class UIRenderer;
  friend class GraphicRaycaster;
  std::vector<UIVertex> m_vertices;
  std::vector<UIBatch> m_batches;
  uint64_t m_drawVersion = 0;
  uint64_t m_signature = 0;
  int m_enableOrder = 0;
  // The last scale factor and what it was computed from.
  struct ScaleKey {
    Vector2 screen;
    ScaleMode mode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 0;
    Vector2 reference;
    float match = 0;
    bool operator==(const ScaleKey&) const = default;
  };
  // currentScaleFactor() for a screen of the given size.
  float ScaleFor(Vector2 screen) const;
  mutable ScaleKey m_scaleKey;
  mutable float m_scale = 1;
  mutable bool m_scaleValid = false;
};

}  // namespace ovalon
