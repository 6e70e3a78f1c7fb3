/*
 * Reduces a body built from several solid shapes to one volume, one centre of mass and one inertia
 * diagonal. A first pass over the shapes finds the volume-weighted centre, and a second sums their
 * inertia about it, so the passes cannot be merged. Results are per unit mass, and the caller
 * multiplies them by the body's mass.
 */
#include "engine/physics/internal/MassProperties.h"

#include <cmath>

namespace ovalon::physics {

namespace {
struct Matrix3 {
  float m[3][3] = {};
};

Matrix3 RotationMatrix(Quaternion q) {
  Matrix3 r;
  const Vector3 axes[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) r.m[row][col] = axes[col][row];
  return r;
}
}  // namespace

Vector3 BoxUnitInertia(Vector3 size) {
  float x2 = size.x * size.x, y2 = size.y * size.y, z2 = size.z * size.z;
  return Vector3(y2 + z2, x2 + z2, x2 + y2) / 12.0f;
}

Vector3 SphereUnitInertia(float radius) {
  float i = 0.4f * radius * radius;
  return Vector3(i, i, i);
}

MassDistribution ComputeMassDistribution(std::span<const MassElement> elements) {
  MassDistribution out;
  double volume = 0;
  Vector3 weighted;
  for (const MassElement& e : elements) {
    // Written as a negated test so that a NaN volume is skipped along with zero and negative ones.
    if (!(e.volume > 0)) continue;
    volume += e.volume;
    weighted += e.center * e.volume;
  }
  if (!(volume > 0)) return out;
  out.volume = static_cast<float>(volume);
  out.centerOfMass = weighted / out.volume;

  // Sum each shape's tensor turned into the body's axes and moved to the common centre (parallel axes).
  Matrix3 total;
  for (const MassElement& e : elements) {
    if (!(e.volume > 0)) continue;
    float share = static_cast<float>(e.volume / volume);
    Matrix3 r = RotationMatrix(e.rotation);
    Vector3 d = e.center - out.centerOfMass;
    float d2 = d.sqrMagnitude();
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float rotated = 0;
        for (int k = 0; k < 3; ++k) rotated += r.m[i][k] * e.unitInertia[k] * r.m[j][k];
        // With d = (1, 0, 0) the shift is 0 about x and 1 about y and z.
        float shift = (i == j ? d2 : 0.0f) - d[i] * d[j];
        total.m[i][j] += share * (rotated + shift);
      }
  }
  out.unitInertia = Vector3(total.m[0][0], total.m[1][1], total.m[2][2]);
  return out;
}

}  // namespace ovalon::physics
