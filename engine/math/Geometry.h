/*
 * Small value types for picking, culling and layout tests. Ray and Plane normalise their vectors
 * when constructed, and the distance methods rely on that unit length; code that writes the fields
 * directly must keep it. Bounds stores a centre and half sizes and derives its corners on demand.
 */
#pragma once
// Rays, planes, axis-aligned bounds and screen rectangles.
#include <cmath>

#include "engine/math/Vector.h"

namespace ovalon {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // normalised by the constructor
  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;  // the plane is dot(normal, p) + distance = 0
  Plane() = default;
  // distance reads the member normal, already normalised because it is declared first; swapping
  // the fields would break this. Normal (0, 1, 0) through (0, 3, 0) gives -3, so a point at y = 5
  // is 2 away.
  Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::Dot(normal, point)) {}
  float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  // Distance along the ray to the plane; false when parallel or behind (enter is then set as far as defined).
  bool Raycast(const Ray& ray, float& enter) const {
    float vdot = Vector3::Dot(ray.direction, normal);
    float ndot = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(vdot) < 1e-8f) { enter = 0.0f; return false; }
    // Solves dot(normal, origin + direction * t) + distance = 0 for t. For the plane y = 3, a ray
    // going up from y = 0 gives 3, and one from y = 5 gives -2 and so false. An origin on the
    // plane gives 0, also false.
    enter = ndot / vdot;
    return enter > 0.0f;
  }
};

struct Bounds {
  Vector3 center;
  Vector3 extents;
  Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(Vector3 mn, Vector3 mx) { extents = (mx - mn) * 0.5f; center = mn + extents; }
  // Grows the existing box, so its current centre stays inside; start from a point of the set, not
  // from an unrelated default box.
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) { Encapsulate(b.min()); Encapsulate(b.max()); }
  // The amount is added to the full size: 2 moves each face out by 1.
  void Expand(float amount) { extents += Vector3{amount, amount, amount} * 0.5f; }
  bool Contains(Vector3 p) const {
    Vector3 mn = min(), mx = max();
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
  }
  bool Intersects(const Bounds& b) const {
    Vector3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
    // Boxes overlap only if their ranges meet on all three axes. Shared faces count as touching.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
  }
  Vector3 ClosestPoint(Vector3 p) const { return Vector3::Max(min(), Vector3::Min(max(), p)); }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vector2 size() const { return {width, height}; }
  // The right and top edges are excluded, so a point on the border of two adjoining rectangles
  // belongs to just one.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace ovalon
