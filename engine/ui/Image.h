#pragma once
// A picture: a sprite (or a plain colour without one) drawn over the rectangle.
//   Simple  — the sprite stretched over the rectangle (preserveAspect fits it inside, keeping the sprite's
//             proportions, placed by the pivot).
//   Sliced  — 9-slice: the border keeps its size, the edges stretch along and the centre both ways
//             (fillCenter = false leaves the middle out). Borders larger than the rectangle shrink to fit.
//   Filled  — a part of the simple picture: fillAmount (0..1) of it from fillOrigin, horizontally,
//             vertically or radially (Radial360: a sweep around the centre starting at fillOrigin, clockwise
//             when fillClockwise).
// Its preferred size (for layout) is the sprite's size in canvas units.
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Sprite.h"

namespace ovalon {

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values: Horizontal Left 0 / Right 1; Vertical Bottom 0 / Top 1;
  // Radial360 Bottom 0 / Right 1 / Top 2 / Left 3.
  enum OriginHorizontal { OriginLeft = 0, OriginRight = 1 };
  enum OriginVertical { OriginBottom = 0, OriginTop = 1 };
  enum Origin360 { Origin360Bottom = 0, Origin360Right = 1, Origin360Top = 2, Origin360Left = 3 };

  SpritePtr sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Horizontal;
  float fillAmount = 1.0f;
  int fillOrigin = 0;
  bool fillClockwise = true;

  ILayoutElement* AsLayoutElement() override { return this; }
  const Texture* mainTexture() const override;
  // Makes the rectangle the sprite's size.
  void SetNativeSize();

  float preferredWidth() const override;
  float preferredHeight() const override;

 protected:
  void OnPopulateMesh(std::vector<UIMeshVertex>& out, float scaleFactor) override;
  bool SettingsChanged() override;

 private:
  struct Snapshot {
    const Texture* texture = nullptr;
    Rect spriteRect;
    Vector4 border;
    float ppu = 0;
    Type type = Type::Simple;
    bool preserveAspect = false, fillCenter = true;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() const;
  Rect DrawingRect() const;
  void AddSimple(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const;
  void AddSliced(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const;
  void AddFilled(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const;
  void AddRadial(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const;

  Snapshot m_snapshot;
};

}  // namespace ovalon
