#pragma once
// The headers in engine/physics/internal are the physics layer's own machinery: the Bullet world and its
// proxies, and our contact code on top of Bullet (ground support, flat ground, grid meshes, box-mesh
// contacts, islands, contact tracking). Game code goes through the facade in engine/physics (Physics,
// Rigidbody, the colliders, Collision) and cannot include these: only the physics library itself, its tests
// and its benchmark are built with OVALON_PHYSICS_INTERNAL.
#ifndef OVALON_PHYSICS_INTERNAL
#error "engine/physics/internal is private to the physics layer: include the headers in engine/physics instead"
#endif
