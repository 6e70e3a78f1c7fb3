#pragma once
// The base of everything the UI draws (Image, Text): a colour, a raycast-target flag and a mesh in the
// rectangle's local space that the canvas turns into its draw list.
//
// Settings are plain fields; the UI update notices changes every frame (no dirty calls needed). On top of
// `color` a graphic carries a tint, the multiplier that selectables fade between their state colours
// (CrossFadeColor) and toggles fade their check mark with (CrossFadeAlpha); fades run on unscaled time
// unless asked otherwise. The drawn colour is color * tint * the alpha of the canvas groups above.
#include <cstdint>
#include <vector>

#include "engine/ui/UIBehaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace ovalon {

class Canvas;
class RectTransform;
class Texture;

// A vertex of a graphic's local mesh. With useGraphicColor the vertex takes the graphic's colour; otherwise
// it keeps its own colour (a rich-text colour run), whose alpha is still multiplied by the graphic's.
struct UIMeshVertex {
  Vector2 position;
  Vector2 uv;
  Color color;
  bool useGraphicColor = true;
};

class Graphic : public UIBehaviour {
 public:
  Graphic* AsGraphic() override { return this; }

  Color color = Color::white();
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  // The root canvas this graphic draws on, or null.
  Canvas* canvas() const;
  // The texture the mesh samples (the white texture by default).
  virtual const Texture* mainTexture() const;

  // Fades the tint to `target` over `duration` seconds (at once for 0). useAlpha / useRGB: which parts of
  // the tint change.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  Color tint() const { return m_tint; }
  bool isFading() const { return m_tweenActive; }

  // Whether a screen point hits this graphic (inside its rectangle and, for shaped graphics, the shape).
  bool Raycast(Vector2 screenPoint) const;

  // The mesh in local space (three vertices per triangle), built by the last UpdateGeometry.
  const std::vector<UIMeshVertex>& mesh() const { return m_mesh; }
  uint64_t meshVersion() const { return m_meshVersion; }
  // Forces the next UpdateGeometry to rebuild the mesh.
  void SetVerticesDirty() { m_dirty = true; }

  // UI update steps: advance the tint fade; rebuild the mesh when settings, size or canvas scale changed.
  void AdvanceTween(float unscaledDt, float scaledDt) {
    if (m_tweenActive) StepTween(unscaledDt, scaledDt);
  }
  void UpdateGeometry(float scaleFactor);

 protected:
  // Fills `out` (cleared) with triangles in local space. The default is one quad over the rectangle.
  virtual void OnPopulateMesh(std::vector<UIMeshVertex>& out, float scaleFactor);
  // True when a setting that shapes the mesh changed since the last call (compare with a snapshot).
  virtual bool SettingsChanged() { return false; }
  // A shape inside the rectangle (local point); the default accepts the whole rectangle.
  virtual bool RaycastLocal(Vector2 localPoint) const {
    (void)localPoint;
    return true;
  }

  static void AddQuad(std::vector<UIMeshVertex>& out, Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax);
  static void AddTriangle(std::vector<UIMeshVertex>& out, const UIMeshVertex& a, const UIMeshVertex& b,
                          const UIMeshVertex& c);

 private:
  void StepTween(float unscaledDt, float scaledDt);
  bool m_dirty = true;
  Rect m_lastRect;
  float m_lastScale = 0;
  std::vector<UIMeshVertex> m_mesh;
  uint64_t m_meshVersion = 0;

  Color m_tint = Color::white();
  Color m_tweenFrom, m_tweenTo;
  float m_tweenElapsed = 0, m_tweenDuration = 0;
  bool m_tweenActive = false;
  bool m_tweenUnscaled = true;
};

}  // namespace ovalon
