/*
 * Describes particle effects as sets of numbers and turns each into a Template, a callable that
 * adds a configured particle system to an object. Each public function changes some defaults of a
 * Look and hands it to Build, whose result holds its own copy and so outlives the function. The
 * dot and puff materials are shared by the systems built here, so changing one changes the look of
 * every effect that uses it. A template only configures: playOnAwake is off and nothing here
 * starts the system.
 */
#include "game/presentation/EffectTemplates.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture2D.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon::EffectTemplates {

namespace {

// A soft round dot, opaque in the middle and fading to nothing at the rim.
std::shared_ptr<Texture2D> MakeDot() {
  constexpr int size = 32;
  auto texture = std::make_shared<Texture2D>(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Pixel centres map to -1..1: x = 0 gives about -0.97 and x = 31 about 0.97, so the dot is
      // centred between pixels 15 and 16.
      float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
      float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
      float d = std::sqrt(dx * dx + dy * dy);
      // The corners lie further than 1 from the centre; the clamp keeps their alpha at 0.
      float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      // The smooth curve is flat at both ends: distance 0.5 gives alpha 0.5, and distance 0.75
      // gives about 0.16.
      texture->SetPixel(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
    }
  texture->Apply();
  return texture;
}

// A puff of dust or smoke: a soft gaussian ball, a little lumpy, with no edge anywhere (the texture's rim
// is fully transparent, so the quad's outline never shows).
std::shared_ptr<Texture2D> MakePuff() {
  constexpr int size = 48;
  auto texture = std::make_shared<Texture2D>(size, size);
  // Keeps filtering at one edge from blending in texels of the opposite edge.
  texture->SetWrapMode(TextureWrapMode::Clamp);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float dx = (static_cast<float>(x) + 0.5f) / size * 2.0f - 1.0f;
      const float dy = (static_cast<float>(y) + 0.5f) / size * 2.0f - 1.0f;
      const float r2 = dx * dx + dy * dy;
      const float angle = std::atan2(dy, dx);
      // Whole multiples of the angle make the outline meet itself where atan2 jumps from pi to
      // -pi. The factor stays between 0.76 and 1.
      const float lumps = 0.88f + 0.06f * std::sin(angle * 3.0f + 0.7f) + 0.06f * std::sin(angle * 5.0f + 2.1f);
      float a = std::exp(-3.2f * r2 / (lumps * lumps));
      // The gaussian alone would still leave up to about 4 percent at the rim (exp(-3.2)); this
      // ramp takes the last quarter of the radius down to 0.
      a *= std::clamp((1.0f - std::sqrt(r2)) * 4.0f, 0.0f, 1.0f);
      // A little lighter on top, as if lit from above.
      const float shade = 0.9f + 0.1f * std::clamp(dy + 0.5f, 0.0f, 1.0f);
      texture->SetPixel(x, y, Color(shade, shade, shade, a));
    }
  texture->Apply();
  return texture;
}

std::shared_ptr<Material> MakeMaterial(const char* name, std::shared_ptr<Texture2D> texture) {
  auto m = std::make_shared<Material>(ShaderIDs::ParticleShader);
  m->SetName(name);
  m->SetMainTexture(std::move(texture));
  return m;
}

const std::shared_ptr<Material>& ParticleMaterial() {
  // A function static is built once, on the first call, and then kept for the rest of the program.
  static const std::shared_ptr<Material> material = MakeMaterial("Particle", MakeDot());
  return material;
}

const std::shared_ptr<Material>& PuffMaterial() {
  static const std::shared_ptr<Material> material = MakeMaterial("Puff", MakePuff());
  return material;
}

// The settings in which the effects differ. The defaults emit nothing, since rate,
// rateOverDistance and burst are all 0, so a new effect has to set at least one of them.
struct Look {
  const char* name = "Effect";
  bool loop = true;
  float duration = 1.0f;
  MinMaxFloat lifetime{1.0f};
  MinMaxFloat speed{1.0f};
  MinMaxFloat size{0.5f};
  Color color = Color::white();
  float gravity = 0.0f;
  float rate = 0.0f;
  float rateOverDistance = 0.0f;
  int burst = 0;  // one burst of this many at the start of the cycle (min = 3/4 of it)
  float radius = 0.2f;
  Color fadeFrom = Color::white();
  Color fadeTo = Color(1, 1, 1, 0);
  float sizeFrom = 1.0f, sizeTo = 1.0f;
  int maxParticles = 64;
  // Dust and smoke: the soft puff, drawn nearer the camera so the ground does not cut it.
  bool puff = false;
  float cameraLift = 0.0f;
};

Template Build(Look look) {
  return [look](GameObject& go) {
    go.name = look.name;
    auto* ps = go.AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    ps->loop = look.loop;
    ps->duration = look.duration;
    ps->startLifetime = look.lifetime;
    ps->startSpeed = look.speed;
    ps->startSize = look.size;
    ps->startColor = look.color;
    ps->gravityModifier = look.gravity;
    // In world space, particles already emitted stay behind when the object moves, so a moving
    // emitter leaves a trail.
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->rateOverTime = look.rate;
    ps->rateOverDistance = look.rateOverDistance;
    // Integer arithmetic: a burst of 24 gives 18 to 24 particles. For a burst of 1 the product
    // rounds down to 0, which max lifts to 1.
    if (look.burst > 0) ps->bursts.push_back({0.0f, std::max(1, look.burst * 3 / 4), look.burst});
    ps->shape.type = ParticleSystemShapeType::Sphere;
    ps->shape.radius = look.radius;
    ps->colorOverLifetime = true;
    ps->colorOverLifetimeStart = look.fadeFrom;
    ps->colorOverLifetimeEnd = look.fadeTo;
    // Stays off when both ends are 1, as for Oil, Sparks and CoinCollect.
    ps->sizeOverLifetime = look.sizeFrom != 1.0f || look.sizeTo != 1.0f;
    ps->sizeOverLifetimeStart = look.sizeFrom;
    ps->sizeOverLifetimeEnd = look.sizeTo;
    ps->SetMaxParticles(look.maxParticles);
    // Fetched when the template runs, so merely making a template creates no texture or material.
    ps->material = look.puff ? PuffMaterial() : ParticleMaterial();
    ps->cameraLift = look.cameraLift;
  };
}

}  // namespace

Template Fire() {
  Look l;
  l.name = "Fire";
  l.lifetime = {0.35f, 0.7f};
  l.speed = {0.4f, 1.2f};
  l.size = {0.45f, 0.9f};
  l.color = Color(1.0f, 0.62f, 0.15f, 1.0f);
  l.gravity = -0.35f;  // flames rise
  // With lives of at most 0.7 s, about 28 flames are alive at once, which fits the cap of 40.
  l.rate = 40.0f;
  l.radius = 0.25f;
  l.fadeTo = Color(0.7f, 0.1f, 0.0f, 0.0f);
  l.sizeFrom = 1.0f;
  l.sizeTo = 0.3f;
  l.maxParticles = 40;
  return Build(l);
}

Template Smoke() {
  Look l;
  l.name = "Smoke";
  l.puff = true;
  l.cameraLift = 1.5f;
  l.lifetime = {1.5f, 2.5f};
  l.speed = {0.3f, 0.9f};
  l.size = {0.6f, 1.0f};
  l.color = Color(0.18f, 0.18f, 0.18f, 0.8f);
  l.gravity = -0.15f;
  // About 35 puffs are alive at most (14 a second for 2.5 s), under the cap of 48; raise the cap
  // along with rate or lifetime.
  l.rate = 14.0f;
  l.radius = 0.3f;
  l.sizeFrom = 1.0f;
  l.sizeTo = 3.5f;
  l.maxParticles = 48;
  return Build(l);
}

Template TireSmoke() {
  Look l;
  l.name = "Tire Smoke";
  l.puff = true;
  l.cameraLift = 1.5f;
  l.lifetime = {0.8f, 1.4f};
  l.speed = {0.2f, 0.7f};
  l.size = {0.4f, 0.7f};
  l.color = Color(0.92f, 0.92f, 0.92f, 0.55f);
  l.gravity = -0.05f;
  l.rate = 18.0f;
  // Adds puffs with distance travelled. At 40 units a second that is 24 more a second, so (18 +
  // 24) x 1.4 s gives about 59 alive, just under the cap of 60.
  l.rateOverDistance = 0.6f;
  l.radius = 0.15f;
  l.sizeFrom = 1.0f;
  l.sizeTo = 3.0f;
  l.maxParticles = 60;
  return Build(l);
}

Template Oil() {
  Look l;
  l.name = "Oil Spray";
  l.lifetime = {0.3f, 0.6f};
  l.speed = {1.5f, 3.0f};
  l.size = {0.08f, 0.18f};
  l.color = Color(0.05f, 0.04f, 0.06f, 1.0f);
  // Positive gravity makes the drops fall, where the negative values of fire and smoke make them
  // rise.
  l.gravity = 1.0f;
  l.rate = 30.0f;
  l.radius = 0.1f;
  // Ends at alpha 0.4, not 0, so a drop is still visible at the end of its life.
  l.fadeTo = Color(1, 1, 1, 0.4f);
  l.maxParticles = 32;
  return Build(l);
}

Template Dirt() {
  Look l;
  l.name = "Dirt";
  l.puff = true;
  l.cameraLift = 1.5f;
  l.lifetime = {0.5f, 0.9f};
  l.speed = {1.5f, 3.5f};
  l.size = {0.15f, 0.4f};
  l.color = Color(0.45f, 0.3f, 0.17f, 1.0f);
  l.gravity = 0.8f;
  l.rate = 24.0f;
  // At 40 units a second this adds 16 to the 24 a second; over 0.9 s that is about 36 alive,
  // within the cap of 40.
  l.rateOverDistance = 0.4f;
  l.radius = 0.15f;
  l.fadeFrom = Color::white();
  l.fadeTo = Color(0.8f, 0.7f, 0.6f, 0.0f);
  l.sizeTo = 1.8f;
  l.maxParticles = 40;
  return Build(l);
}

Template Marker() {
  Look l;
  l.name = "Marker";
  l.lifetime = {0.8f, 1.0f};
  l.speed = {0.1f, 0.3f};
  l.size = {0.9f, 1.1f};
  l.gravity = -0.1f;
  // Lives of up to 1 s keep about 8 alive, so the marker looks steady with few particles.
  l.rate = 8.0f;
  l.radius = 0.05f;
  l.fadeFrom = Color(1, 1, 1, 0.9f);
  l.sizeTo = 0.4f;
  l.maxParticles = 12;
  return Build(l);
}

Template Sparks() {
  Look l;
  l.name = "Sparks";
  l.loop = false;
  l.duration = 0.1f;
  l.lifetime = {0.2f, 0.45f};
  l.speed = {4.0f, 9.0f};
  l.size = {0.05f, 0.1f};
  l.color = Color(1.0f, 0.85f, 0.4f, 1.0f);
  l.gravity = 1.2f;
  l.burst = 24;
  l.radius = 0.05f;
  l.fadeTo = Color(1.0f, 0.3f, 0.0f, 0.0f);
  // The cap equals the largest burst, so sparks still alive from an earlier burst take room from
  // the next one.
  l.maxParticles = 24;
  return Build(l);
}

Template PowerupExplosion() {
  Look l;
  l.name = "Powerup Explosion";
  l.loop = false;
  l.duration = 0.1f;
  l.lifetime = {0.4f, 0.8f};
  l.speed = {3.0f, 6.0f};
  l.size = {0.25f, 0.5f};
  // With looping off and both rates at 0, this single burst is the whole effect.
  l.burst = 40;
  l.radius = 0.3f;
  l.sizeTo = 0.2f;
  l.maxParticles = 40;
  return Build(l);
}

Template FireyExplosion() {
  Look l;
  l.name = "Firey Explosion";
  l.loop = false;
  l.duration = 0.1f;
  l.lifetime = {0.5f, 1.1f};
  l.speed = {3.0f, 8.0f};
  l.size = {0.8f, 1.6f};
  l.color = Color(1.0f, 0.55f, 0.1f, 1.0f);
  l.gravity = -0.2f;
  l.burst = 80;
  l.radius = 0.8f;
  l.fadeTo = Color(0.25f, 0.05f, 0.0f, 0.0f);
  l.sizeTo = 2.0f;
  // Twice the burst, which leaves room for a second full burst while the first is still alive.
  l.maxParticles = 160;
  return Build(l);
}

Template IceExplosion() {
  Look l;
  l.name = "Ice Explosion";
  l.loop = false;
  l.duration = 0.1f;
  l.lifetime = {0.6f, 1.2f};
  l.speed = {2.0f, 6.0f};
  l.size = {0.3f, 0.7f};
  l.color = Color(0.7f, 0.9f, 1.0f, 1.0f);
  // Positive, so the pieces drop after flying out, while the fiery explosion drifts upwards.
  l.gravity = 0.6f;
  l.burst = 60;
  l.radius = 1.0f;
  l.sizeTo = 0.5f;
  l.maxParticles = 120;
  return Build(l);
}

// Gravity stays at its default 0, so the particles are not pulled up or down while they dwindle to
// a tenth of their size.
Template Shrink() {
  Look l;
  l.name = "Shrink";
  l.loop = false;
  l.duration = 0.1f;
  l.lifetime = {0.4f, 0.7f};
  l.speed = {1.0f, 2.5f};
  l.size = {0.5f, 0.9f};
  l.color = Color(0.75f, 0.45f, 1.0f, 0.9f);
  l.burst = 30;
  l.radius = 0.8f;
  l.sizeTo = 0.1f;
  l.maxParticles = 60;
  return Build(l);
}

Template CoinCollect() {
  Look l;
  l.name = "Coin Collect";
  l.loop = false;
  l.duration = 0.1f;
  l.lifetime = {0.3f, 0.6f};
  l.speed = {1.5f, 3.0f};
  l.size = {0.1f, 0.25f};
  l.color = Color(1.0f, 0.85f, 0.2f, 1.0f);
  l.gravity = -0.3f;
  l.burst = 16;
  l.radius = 0.3f;
  // Holds three full bursts of 16, so collecting again within the 0.6 s life of earlier particles
  // still shows a complete burst.
  l.maxParticles = 48;
  return Build(l);
}

}  // namespace ovalon::EffectTemplates
