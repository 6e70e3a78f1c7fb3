#include "game/presentation/DaylightCycle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Light.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "game/core/MathExtension.h"
#include "game/presentation/ShaderIDs.h"

namespace ovalon {

namespace {

std::optional<float> g_startTime;

Color Mix(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

struct Ids {
  int top = Shader::PropertyToID(ShaderIDs::TopColor);
  int horizon = Shader::PropertyToID(ShaderIDs::HorizonColor);
  int color = Shader::PropertyToID(ShaderIDs::ColorProperty);
  int night = Shader::PropertyToID(ShaderIDs::NightBlend);
};
const Ids& ids() {
  static const Ids i;
  return i;
}

}  // namespace

void DaylightCycle::SetStartTime(std::optional<float> minutes) { g_startTime = minutes; }
std::optional<float> DaylightCycle::startTime() { return g_startTime; }

LightingPreset DaylightCycle::Blend(const std::vector<LightingPreset>& presets, float minutes) {
  // No preset: nothing to spread over the day (the loader refuses an empty list; this keeps the
  // segment length from dividing by zero all the same).
  if (presets.empty()) return {};
  const int n = static_cast<int>(presets.size());
  const float segment = DAY_LENGTH / static_cast<float>(n);
  const float t = MathExtension::mod(minutes, DAY_LENGTH);
  const int i = MathExtension::mod(static_cast<int>(std::floor(t / segment)), n);
  const int j = (i + 1) % n;
  const float f = std::clamp(MathExtension::mod(t, segment) / segment, 0.0f, 1.0f);
  const LightingPreset& a = presets[static_cast<size_t>(i)];
  const LightingPreset& b = presets[static_cast<size_t>(j)];
  LightingPreset out;
  out.skyTopColor = Mix(a.skyTopColor, b.skyTopColor, f);
  out.skyHorizonColor = Mix(a.skyHorizonColor, b.skyHorizonColor, f);
  out.sunColor = Mix(a.sunColor, b.sunColor, f);
  out.sunIntensity = a.sunIntensity + (b.sunIntensity - a.sunIntensity) * f;
  out.nightBlend = a.nightBlend + (b.nightBlend - a.nightBlend) * f;
  return out;
}

float DaylightCycle::SunMoonAngle(float minutes) { return minutes / DAY_LENGTH * 360.0f; }
float DaylightCycle::LightAngle(float minutes) { return MathExtension::mod(SunMoonAngle(minutes), 180.0f); }

void DaylightCycle::Initialize() {
  lightTransform = directionalLight ? directionalLight->transform() : nullptr;
  RandomizeTime();
}

void DaylightCycle::RandomizeTime() {
  m_time = std::clamp(g_startTime.value_or(DrawMinute()), 0.0f, DAY_LENGTH);
  Apply();
}

float DaylightCycle::DrawMinute() {
  // The time of day is how the stadium looks, never part of a run: it comes from the game generator's
  // state as it stands (read, not drawn from) mixed with a count of the draws, so the same seed gives the
  // same times and no run's random sequence changes.
  const Random::State s = Random::state();
  uint64_t x = s.s[0] ^ (s.s[1] << 1) ^ (s.s[2] << 2) ^ (s.s[3] << 3) ^ (++m_draws * 0x9E3779B97F4A7C15ull);
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<float>(static_cast<double>(x >> 11) / static_cast<double>((1ull << 53) - 1)) * DAY_LENGTH;
}

void DaylightCycle::SetTime(float minutes) {
  m_time = std::clamp(minutes, 0.0f, DAY_LENGTH);
  Apply();
}

void DaylightCycle::Update() {
  m_time = MathExtension::mod(m_time + Time::deltaTime() * speed, DAY_LENGTH);
  Apply();
}

void DaylightCycle::OnDestroy() {
  speed = 0.0f;
  m_time = MORNING;
  Apply();
}

void DaylightCycle::Apply() {
  if (lightingPresets.empty()) return;
  m_current = Blend(lightingPresets, m_time);
  const LightingPreset& p = m_current;

  if (skyMaterial) {
    skyMaterial->SetColor(ids().top, p.skyTopColor);
    skyMaterial->SetColor(ids().horizon, p.skyHorizonColor);
  }
  Lighting::SetAmbient(Scaled(p.skyTopColor, 0.75f), Scaled(p.skyHorizonColor, 0.75f),
                       Scaled(p.skyHorizonColor, 0.5f * 0.75f));

  const Color sun{p.sunColor.r, p.sunColor.g, p.sunColor.b, 1.0f};
  if (sunMaterial) sunMaterial->SetColor(ids().color, sun);
  if (sunBackMaterial) sunBackMaterial->SetColor(ids().color, Scaled(sun, 0.5f));

  if (Transform* t = lightTransform.get()) t->SetLocalRotation(Quaternion::Euler(LightAngle(m_time), 0, 0));
  if (Transform* t = sunMoon.get()) t->SetLocalRotation(Quaternion::Euler(SunMoonAngle(m_time), 0, 0));
  if (Light* light = directionalLight.get()) {
    light->color = sun;
    light->intensity = p.sunIntensity;
    light->Publish();
  }

  Shader::SetGlobalFloat(ids().night, p.nightBlend);
  if (Light* flood = floodLight.get()) {
    flood->intensity = p.nightBlend;
    const bool on = p.nightBlend > 0.0f;
    // Switching on publishes the light; a light already on is published with its new intensity.
    if (flood->enabled() != on) flood->SetEnabled(on);
    else if (on) flood->Publish();
  }
}

}  // namespace ovalon
