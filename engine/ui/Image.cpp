/*
 * Turns a sprite and its settings into quads and triangles. OnPopulateMesh finds the rectangle to
 * draw in and the sprite's part of the texture, then hands both to the builder for the current
 * type. Sliced and filled pictures fall back on or finish with plain quads, while a radial fill
 * builds a triangle fan. SettingsChanged compares a snapshot of the settings with the last one, so
 * the public fields can be written directly.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/render/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace ovalon {

const Texture* Image::mainTexture() const {
  if (sprite && sprite->texture) return sprite->texture.get();
  return Graphic::mainTexture();
}

// Copies the sprite's values rather than its pointer, so an edit to the rect or border of the same
// sprite counts as a change.
Image::Snapshot Image::Take() const {
  Snapshot s;
  if (sprite) {
    s.texture = sprite->texture.get();
    s.spriteRect = sprite->rect;
    s.border = sprite->border;
    s.ppu = sprite->pixelsPerUnit;
  }
  s.type = type;
  s.preserveAspect = preserveAspect;
  s.fillCenter = fillCenter;
  s.fillMethod = fillMethod;
  s.fillAmount = fillAmount;
  s.fillOrigin = fillOrigin;
  s.fillClockwise = fillClockwise;
  return s;
}

bool Image::SettingsChanged() {
  Snapshot s = Take();
  if (s == m_snapshot) return false;
  // Storing the new snapshot means each change is reported once; a second call returns false until
  // something differs again.
  m_snapshot = s;
  return true;
}

float Image::preferredWidth() const { return sprite ? sprite->rect.width * sprite->unitsPerPixel() : 0.0f; }
float Image::preferredHeight() const { return sprite ? sprite->rect.height * sprite->unitsPerPixel() : 0.0f; }

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, preferredWidth());
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, preferredHeight());
}

Rect Image::DrawingRect() const {
  RectTransform* rt = rectTransform();
  Rect r = rt ? rt->rect() : Rect{};
  // A sliced picture ignores preserveAspect. The height checks also guard the divisions below.
  if (!preserveAspect || !sprite || type == Type::Sliced || sprite->rect.height <= 0 || r.height <= 0) return r;
  float aspect = sprite->rect.width / sprite->rect.height;
  Vector2 pivot = rt->pivot();
  if (r.width / r.height > aspect) {
    float w = r.height * aspect;
    // The pivot shares out the spare room: a square sprite in 200 x 100 becomes 100 wide, moved
    // right by 50 for pivot 0.5 and by 0 for pivot 0.
    r.x += (r.width - w) * pivot.x;
    r.width = w;
  } else {
    float h = r.width / aspect;
    r.y += (r.height - h) * pivot.y;
    r.height = h;
  }
  return r;
}

void Image::OnPopulateMesh(std::vector<UIMeshVertex>& out, float scaleFactor) {
  (void)scaleFactor;
  Rect r = DrawingRect();
  if (r.width <= 0 || r.height <= 0) return;
  Vector2 uv0{0, 0}, uv1{1, 1};
  if (sprite && sprite->texture) {
    float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
    // Texels to 0..1: a sprite at x 64, 64 wide, in a texture 256 wide spans 0.25 to 0.5.
    uv0 = {sprite->rect.x / tw, sprite->rect.y / th};
    uv1 = {(sprite->rect.x + sprite->rect.width) / tw, (sprite->rect.y + sprite->rect.height) / th};
  }
  switch (type) {
    case Type::Simple: AddSimple(out, r, uv0, uv1); break;
    case Type::Sliced: AddSliced(out, r, uv0, uv1); break;
    case Type::Filled: AddFilled(out, r, uv0, uv1); break;
  }
}

void Image::AddSimple(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const {
  AddQuad(out, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, uv0, uv1);
}

void Image::AddSliced(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const {
  if (!sprite || !sprite->texture || (sprite->border == Vector4{})) {
    AddSimple(out, r, uv0, uv1);
    return;
  }
  const Vector4 b = sprite->border;  // texels: left, bottom, right, top
  const float upp = sprite->unitsPerPixel();
  float l = b.x * upp, bo = b.y * upp, ri = b.z * upp, t = b.w * upp;
  // Opposite borders that don't fit shrink by one factor: 30 and 10 in a width of 20 become 15 and
  // 5. The texture coordinates below still use the full border, so its picture is squeezed, not
  // cut.
  if (l + ri > r.width && l + ri > 0) {
    float k = r.width / (l + ri);
    l *= k;
    ri *= k;
  }
  if (bo + t > r.height && bo + t > 0) {
    float k = r.height / (bo + t);
    bo *= k;
    t *= k;
  }
  const float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
  // Four cuts on each axis bound the 3 x 3 cells; positions and texture coordinates share the same
  // indices.
  const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - ri, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + bo, r.yMax() - t, r.yMax()};
  const float us[4] = {uv0.x, uv0.x + b.x / tw, uv1.x - b.z / tw, uv1.x};
  const float vs[4] = {uv0.y, uv0.y + b.y / th, uv1.y - b.w / th, uv1.y};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      // Drops cells without area, such as the middle column once shrunken borders fill the width.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      AddQuad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
    }
}

void Image::AddFilled(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const {
  const float a = Mathf::Clamp01(fillAmount);
  if (a <= 0.0f) return;
  if (fillMethod == FillMethod::Radial360) {
    AddRadial(out, r, uv0, uv1);
    return;
  }
  Vector2 p0{r.xMin(), r.yMin()}, p1{r.xMax(), r.yMax()};
  // Position and texture coordinate are cut by the same fraction, so the picture is cropped and
  // not squashed: 0.25 of a width of 200 from the right keeps the last 50 units and the last
  // quarter of the sprite.
  if (fillMethod == FillMethod::Horizontal) {
    if (fillOrigin == OriginRight) {
      p0.x = p1.x - r.width * a;
      uv0.x = uv1.x - (uv1.x - uv0.x) * a;
    } else {
      p1.x = p0.x + r.width * a;
      uv1.x = uv0.x + (uv1.x - uv0.x) * a;
    }
  } else {
    if (fillOrigin == OriginTop) {
      p0.y = p1.y - r.height * a;
      uv0.y = uv1.y - (uv1.y - uv0.y) * a;
    } else {
      p1.y = p0.y + r.height * a;
      uv1.y = uv0.y + (uv1.y - uv0.y) * a;
    }
  }
  AddQuad(out, p0, p1, uv0, uv1);
}

// The sweep is measured on the picture's own square (corners at 45 degrees), then stretched to the rectangle.
void Image::AddRadial(std::vector<UIMeshVertex>& out, Rect r, Vector2 uv0, Vector2 uv1) const {
  // Builds a fan around the centre: from the start point, through each corner the sweep passes, to
  // the end point.
  const float amount = Mathf::Clamp01(fillAmount);
  static constexpr float kStart[4] = {-90.0f, 0.0f, 90.0f, 180.0f};  // bottom, right, top, left
  // Wraps out-of-range origins, negative ones included: -1 becomes 3, the left.
  const float start = kStart[((fillOrigin % 4) + 4) % 4];
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float end = start + dir * amount * 360.0f;
  const Vector2 c = r.center(), half{r.width * 0.5f, r.height * 0.5f};
  const Vector2 uc{(uv0.x + uv1.x) * 0.5f, (uv0.y + uv1.y) * 0.5f}, uhalf{(uv1.x - uv0.x) * 0.5f, (uv1.y - uv0.y) * 0.5f};
  // Maps a point of the square from -1 to 1 to a position and its matching texture coordinate.
  auto vertexAt = [&](Vector2 q) {
    UIMeshVertex v;
    v.position = {c.x + q.x * half.x, c.y + q.y * half.y};
    v.uv = {uc.x + q.x * uhalf.x, uc.y + q.y * uhalf.y};
    v.color = Color::white();
    return v;
  };
  auto edgePoint = [](float degrees) {
    float rad = degrees * Mathf::Deg2Rad;
    Vector2 d{std::cos(rad), std::sin(rad)};
    // Dividing by the larger part pushes the direction out to the square's edge: 30 degrees,
    // (0.87, 0.5), becomes (1, 0.58).
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    return Vector2{d.x / m, d.y / m};
  };
  UIMeshVertex centre = vertexAt({0, 0});
  UIMeshVertex prev = vertexAt(edgePoint(start));
  // The first corner past the start in the sweep direction.
  float corner = dir < 0 ? 45.0f + 90.0f * (std::ceil((start - 45.0f) / 90.0f) - 1.0f)
                         : 45.0f + 90.0f * (std::floor((start - 45.0f) / 90.0f) + 1.0f);
  // Clockwise from the bottom (-90) with amount 0.5, the end is -270: corners -135 and -225 are
  // passed, making three triangles with the closing one. The comparison is strict, so an end
  // exactly on a corner adds no empty triangle.
  while (dir < 0 ? corner > end : corner < end) {
    // Only the signs are kept, which gives exact corners free of rounding.
    float sx = std::cos(corner * Mathf::Deg2Rad) > 0 ? 1.0f : -1.0f;
    float sy = std::sin(corner * Mathf::Deg2Rad) > 0 ? 1.0f : -1.0f;
    UIMeshVertex next = vertexAt({sx, sy});
    AddTriangle(out, centre, prev, next);
    prev = next;
    corner += dir * 90.0f;
  }
  AddTriangle(out, centre, prev, vertexAt(edgePoint(end)));
}

}  // namespace ovalon
