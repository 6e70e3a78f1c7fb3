#pragma once
// The looks of the pooled effects, built in code: each template makes one object carrying a ParticleSystem
// that simulates in world space (so a car's trail stays where it was left) and starts stopped. Following
// effects loop; one-shot effects emit a single burst. All shapes point every way, so a look does not depend
// on which way its effect is turned.
#include "engine/core/GameObject.h"

namespace ovalon::EffectTemplates {

// Following effects.
Template Fire();
Template Smoke();
Template TireSmoke();
Template Oil();
Template Dirt();
// A coloured glow over a car (its start colour is set per request).
Template Marker();

// One-shot effects.
Template Sparks();
// A white burst tinted per request.
Template PowerupExplosion();
Template FireyExplosion();
Template IceExplosion();
Template Shrink();
Template CoinCollect();

}  // namespace ovalon::EffectTemplates
