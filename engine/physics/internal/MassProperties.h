#pragma once
// Centre of mass and inertia of a body made of several solid shapes of uniform density.
#include "engine/physics/internal/Private.h"

#include <span>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ovalon::physics {

// One solid shape of a body, in the body's frame.
struct MassElement {
  Vector3 center;          // the shape's centroid
  Quaternion rotation;     // the shape's axes
  Vector3 unitInertia;     // principal moments per unit mass about the centroid, along the shape's axes
  float volume = 0;
};

struct MassDistribution {
  Vector3 centerOfMass;
  // Diagonal of the inertia tensor per unit mass about the centre of mass, along the body's axes. The body's
  // axes are taken as its principal axes: the products of inertia are dropped.
  Vector3 unitInertia{1, 1, 1};
  float volume = 0;
};

// Mass shares follow volume. Without volume (no shapes, or only flat ones) the centre is the origin and the
// inertia a unit sphere's.
MassDistribution ComputeMassDistribution(std::span<const MassElement> elements);

// Principal moments per unit mass of a solid box (full size) and a solid sphere.
Vector3 BoxUnitInertia(Vector3 size);
Vector3 SphereUnitInertia(float radius);

}  // namespace ovalon::physics
