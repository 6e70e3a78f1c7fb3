/*
 * Paints the powerup faces into one square texture by measuring, for each texel, the signed
 * distance to the icon's outline. Simple shapes are joined by taking the smaller distance and cut
 * by taking the larger one against a negated shape, so the order of joins and cuts matters. The
 * atlas lays down the coloured panel first, then a dark rim from a widened outline, then the light
 * icon from the same distance. Texture lookups use the same row and column arithmetic as the
 * painting, so the two must change together.
 */
#include "game/spawning/PowerupIcons.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/math/Mathf.h"
#include "engine/render/Texture2D.h"

namespace ovalon::PowerupIcons {

namespace {

// Signed distances (negative inside) of the shapes the icons are made of.
float Length(float x, float y) { return std::sqrt(x * x + y * y); }
float Circle(float x, float y, float cx, float cy, float r) { return Length(x - cx, y - cy) - r; }
// Taking the absolute distance folds the circle into a band of half width w: radius 0.38 with w
// 0.14 covers 0.24 to 0.52.
float Ring(float x, float y, float cx, float cy, float r, float w) { return std::fabs(Circle(x, y, cx, cy, r)) - w; }
// The two ends must differ, because the projection divides by the squared length between them.
float Capsule(float x, float y, float ax, float ay, float bx, float by, float r) {
  const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const float h = Mathf::Clamp01((px * dx + py * dy) / (dx * dx + dy * dy));
  return Length(px - dx * h, py - dy * h) - r;
}
// hx and hy are half sizes. One term measures outside and the other inside: for half sizes of 1,
// the point (2, 0) gives 1 + 0, and (0.5, 0) gives 0 - 0.5.
float Box(float x, float y, float cx, float cy, float hx, float hy) {
  const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f);
}
// A convex polygon, its corners in either winding order.
float Convex(float x, float y, std::initializer_list<Vector2> corners) {
  // The corners' average lies inside a convex shape, which lets the normals below be turned
  // outwards whatever the winding. Shrink needs this, as mirroring its triangles reverses their
  // order.
  Vector2 centre{0, 0};
  for (Vector2 c : corners) centre = centre + c;
  centre = centre * (1.0f / static_cast<float>(corners.size()));
  float d = -1e9f;
  const Vector2* p = corners.begin();
  for (size_t i = 0; i < corners.size(); ++i) {
    const Vector2 a = p[i], b = p[(i + 1) % corners.size()];
    Vector2 n{b.y - a.y, a.x - b.x};
    const float len = Length(n.x, n.y);
    n = n * (1.0f / len);
    if ((centre.x - a.x) * n.x + (centre.y - a.y) * n.y > 0) n = n * -1.0f;  // outwards
    // The farthest edge decides, so a point is inside when it is behind every edge. Beyond a
    // corner this is less than the true distance, which keeps the corners of a widened outline
    // sharp.
    d = std::max(d, (x - a.x) * n.x + (y - a.y) * n.y);
  }
  return d;
}
float Union(float a, float b) { return std::min(a, b); }
float Cut(float a, float b) { return std::max(a, -b); }

float Wrench(float x, float y) {
  float d = Capsule(x, y, -0.48f, -0.48f, 0.18f, 0.18f, 0.12f);
  d = Union(d, Circle(x, y, 0.3f, 0.3f, 0.27f));
  d = Cut(d, Circle(x, y, 0.5f, 0.5f, 0.2f));               // the open jaw
  d = Union(d, Circle(x, y, -0.5f, -0.5f, 0.17f));
  // The hole is cut last; cut before the end disc was joined, it would be filled again.
  return Cut(d, Circle(x, y, -0.5f, -0.5f, 0.07f));         // the hanging hole
}

float Shield(float x, float y) {
  const float outer = Convex(x, y, {{-0.52f, 0.62f}, {0.52f, 0.62f}, {0.52f, 0.05f}, {0.0f, -0.72f}, {-0.52f, 0.05f}});
  // The cut removes a groove following the outline, between 0.125 and 0.215 inside it.
  return Cut(outer, std::fabs(outer + 0.17f) - 0.045f);    // an embossed inner edge
}

float Bomb(float x, float y) {
  float d = Circle(x, y, -0.08f, -0.12f, 0.47f);
  d = Union(d, Capsule(x, y, 0.18f, 0.2f, 0.3f, 0.32f, 0.13f));
  d = Union(d, Capsule(x, y, 0.32f, 0.34f, 0.46f, 0.56f, 0.045f));  // the fuse
  d = Union(d, Union(Capsule(x, y, 0.43f, 0.68f, 0.69f, 0.68f, 0.035f), Capsule(x, y, 0.56f, 0.55f, 0.56f, 0.81f, 0.035f)));
  return Cut(d, Circle(x, y, -0.28f, 0.08f, 0.1f));         // the shine
}

float Shrink(float x, float y) {
  float d = 1e9f;
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) {
      // The sign pairs mirror one arrowhead and shaft into the four corners, with the tips towards
      // the centre.
      d = Union(d, Convex(x, y, {{0.12f * sx, 0.12f * sy}, {0.58f * sx, 0.2f * sy}, {0.2f * sx, 0.58f * sy}}));
      d = Union(d, Capsule(x, y, 0.4f * sx, 0.4f * sy, 0.72f * sx, 0.72f * sy, 0.08f));
    }
  return d;
}

float TimesTwo(float x, float y) {
  float d = Capsule(x, y, -0.72f, -0.26f, -0.24f, 0.22f, 0.08f);
  d = Union(d, Capsule(x, y, -0.72f, 0.22f, -0.24f, -0.26f, 0.08f));
  // The second term keeps the part of the ring above y = 0.1. The diagonal stroke picks up near
  // its right end, at (0.53, 0.13).
  const float arc = std::max(Ring(x, y, 0.3f, 0.2f, 0.24f, 0.085f), 0.1f - y);
  d = Union(d, arc);
  d = Union(d, Capsule(x, y, 0.53f, 0.13f, 0.07f, -0.44f, 0.085f));
  return Union(d, Capsule(x, y, 0.07f, -0.44f, 0.58f, -0.44f, 0.085f));
}

float Snowflake(float x, float y) {
  float d = 1e9f;
  for (int arm = 0; arm < 6; ++arm) {
    const float a = Mathf::PI / 2 + static_cast<float>(arm) * Mathf::PI / 3;
    const float cx = std::cos(a), cy = std::sin(a);
    d = Union(d, Capsule(x, y, 0, 0, 0.66f * cx, 0.66f * cy, 0.065f));
    for (float side : {-1.0f, 1.0f}) {
      const float b = a + side * Mathf::PI / 4;
      d = Union(d, Capsule(x, y, 0.38f * cx, 0.38f * cy, 0.38f * cx + 0.22f * std::cos(b), 0.38f * cy + 0.22f * std::sin(b), 0.05f));
    }
  }
  return d;
}

float Magnet(float x, float y) {
  // Keeps the ring's lower half. The legs share its radius and half width, so they continue it
  // upwards.
  float d = std::max(Ring(x, y, 0, -0.05f, 0.38f, 0.14f), y + 0.05f);
  d = Union(d, Box(x, y, -0.38f, 0.25f, 0.14f, 0.3f));
  d = Union(d, Box(x, y, 0.38f, 0.25f, 0.14f, 0.3f));
  // This strip crosses both legs and must follow their joining, or it would separate nothing.
  return Cut(d, Box(x, y, 0, 0.3f, 1.0f, 0.03f));           // the poles' tips
}

float Chevrons(float x, float y) {
  float d = 1e9f;
  for (float x0 : {-0.3f, 0.22f}) {
    d = Union(d, Capsule(x, y, x0 - 0.2f, 0.44f, x0 + 0.2f, 0.0f, 0.1f));
    d = Union(d, Capsule(x, y, x0 + 0.2f, 0.0f, x0 - 0.2f, -0.44f, 0.1f));
  }
  return d;
}

float Question(float x, float y) {
  float arc = Ring(x, y, 0, 0.3f, 0.27f, 0.095f);
  // The larger of x and y - 0.3 is negative only where both are, so exactly the lower left quarter
  // of the ring goes.
  arc = Cut(arc, std::max(x, y - 0.3f));                    // open at the lower left
  float d = Union(arc, Capsule(x, y, 0.0f, 0.03f, 0.0f, -0.2f, 0.095f));
  return Union(d, Circle(x, y, 0.0f, -0.52f, 0.11f));
}

float Distance(int icon, float x, float y) {
  switch (icon) {
    case 0: return Wrench(x, y);
    case 1: return Shield(x, y);
    case 2: return Bomb(x, y);
    case 3: return Shrink(x, y);
    case 4: return TimesTwo(x, y);
    case 5: return Snowflake(x, y);
    case 6: return Magnet(x, y);
    case 7: return Chevrons(x, y);
    default: return Question(x, y);
  }
}

Color Mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1}; }
Color Scale(Color c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), 1}; }

// The panel behind the icon at (x, y): the colour brighter in the middle, a bevelled frame round it.
Color Panel(int icon, const std::array<Color, 8>& colours, float x, float y) {
  Color base;
  if (icon < 8) {
    base = colours[static_cast<size_t>(icon)];
  } else {
    // Diagonal bands of every powerup's colour.
    const int band = static_cast<int>(std::floor((x + y + 2.0f) * 2.0f));
    // Since 3 and 8 share no factor, the eight bands pass through all eight colours: 0, 3, 6, 1,
    // 4, 7, 2, 5.
    base = colours[static_cast<size_t>((band * 3) % 8)];
  }
  const float edge = std::max(std::fabs(x), std::fabs(y));
  Color c = Scale(base, 1.08f - 0.3f * edge * edge);
  if (edge > 0.84f) {
    // Lit from the top left: the frame's upper and left sides light, the others dark.
    const float light = (y - x) > 0 ? 1.35f : 0.6f;
    c = Scale(base, light);
  }
  // Tested after the bevel so that the outermost line stays dark on every side.
  if (edge > 0.97f) c = Scale(base, 0.45f);
  return c;
}

}  // namespace

float Coverage(int icon, float x, float y, float blur, float outline) {
  return Mathf::Clamp01(0.5f - (Distance(icon, x, y) - outline) / blur);
}

Vector2 CellUV(int icon, Vector2 uv) {
  const float cell = 1.0f / kColumns, margin = 1.0f / (kColumns * kCell);
  // Cells are numbered along the rows: icon 5 is in column 2 of row 1, so it starts at u = 2/3, v
  // = 1/3.
  const float u0 = static_cast<float>(icon % kColumns) * cell, v0 = static_cast<float>(icon / kColumns) * cell;
  return {u0 + margin + uv.x * (cell - 2 * margin), v0 + margin + uv.y * (cell - 2 * margin)};
}

std::shared_ptr<Texture2D> Atlas(const std::array<Color, 8>& colours) {
  const int size = kColumns * kCell;
  auto t = std::make_shared<Texture2D>(size, size);
  t->SetName("Powerup icons");
  t->SetWrapMode(TextureWrapMode::Clamp);
  const float texel = 2.0f / kCell;
  const Color ink{1.0f, 1.0f, 0.97f, 1}, rim{0.08f, 0.08f, 0.12f, 1};
  for (int icon = 0; icon < kIcons; ++icon) {
    const int ox = (icon % kColumns) * kCell, oy = (icon / kColumns) * kCell;
    for (int j = 0; j < kCell; ++j)
      for (int i = 0; i < kCell; ++i) {
        // Samples texel centres: a texel is 2 / 64 = 0.03125 wide, so the first lies at -0.984.
        const float x = (static_cast<float>(i) + 0.5f) * texel - 1.0f, y = (static_cast<float>(j) + 0.5f) * texel - 1.0f;
        Color c = Panel(icon, colours, x, y);
        // The icon sits a little small in its frame; the dark rim, then the white shape.
        const float ix = x * 1.18f, iy = y * 1.18f;
        const float d = Distance(icon, ix, iy);
        // The icon's coordinates are stretched by 1.18, so the blur is too, which keeps the soft
        // edge one texel wide.
        const float blur = texel * 1.18f;
        c = Mix(c, rim, Mathf::Clamp01(0.5f - (d - 0.085f) / blur) * 0.85f);
        // The light shape goes over the rim, leaving the rim visible only outside the outline.
        c = Mix(c, ink, Mathf::Clamp01(0.5f - d / blur));
        t->SetPixel(ox + i, oy + j, c);
      }
  }
  t->Apply();
  return t;
}

}  // namespace ovalon::PowerupIcons
