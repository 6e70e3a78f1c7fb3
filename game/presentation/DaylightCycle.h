#pragma once
// The stadium's time of day. A clock of minutes (a day is 1440) moves with the game's time and blends the
// sky, the ambient light, the sun and the moon and the stadium's floodlight between lighting presets spread
// evenly over the day: with n presets, preset i shows exactly at minute i x 1440 / n. Every visit to the
// track (each time the game mode is set) draws a new time of day; at night the floodlights come on.
//
// Every frame, and whenever the time is set:
//  - the sky material gets "_TopColor" and "_HorizonColor"; the ambient light is the top colour x 0.75
//    from above, the horizon's x 0.75 from the sides and half that from below;
//  - the directional light takes the sun colour and intensity, the sun's disc the sun colour and its halo
//    half of it;
//  - the sun and moon turn once a day (local rotation (a, 0, 0), a = minutes / 1440 x 360 degrees); the
//    directional light turns with them but only through half a turn (mod(a, 180)), so it never shines
//    from below the horizon: the sun lights the day half, the moon the night half;
//  - the global "_NightBlend" is the night blend; the floodlight's intensity follows it and the floodlight
//    is on exactly while it is above 0.
// The clock runs headless too (it is cheap and tests read it). When the manager goes, it leaves the shared
// materials and lights in their state of minute 360.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/core/Singleton.h"

namespace ovalon {

class Light;
class Material;
class Transform;

struct LightingPreset {
  Color skyTopColor, skyHorizonColor, sunColor;
  float sunIntensity = 1.0f;
  float nightBlend = 0.0f;  // 0 by day, above 0 at night
};

class DaylightCycle : public Singleton<DaylightCycle> {
 public:
  static constexpr float DAY_LENGTH = 1440.0f;
  // Where the clock is left when the manager goes (and where it starts before it is set).
  static constexpr float MORNING = 360.0f;

  // ---- Scene data ----
  std::vector<LightingPreset> lightingPresets;  // at least one
  std::shared_ptr<Material> skyMaterial, sunMaterial, sunBackMaterial;
  ObjectRef<Transform> sunMoon;
  ObjectRef<Light> directionalLight;
  ObjectRef<Transform> lightTransform;  // the directional light's, found at initialisation
  ObjectRef<Light> floodLight;
  float speed = 1.0f;  // clock minutes per second of game time

  void Initialize() override;
  // A random minute of the day (or the start minute when one is set), shown at once. The draw leaves the
  // game's random sequence as it was.
  void RandomizeTime();
  // Clamped to [0, 1440], shown at once.
  void SetTime(float minutes);
  float time() const { return m_time; }
  // The presets' blend showing now.
  const LightingPreset& current() const { return m_current; }

  void Update() override;
  void OnDestroy() override;

  // The blend of `presets` at `minutes` (taken round the day); a default preset when there is none.
  static LightingPreset Blend(const std::vector<LightingPreset>& presets, float minutes);
  // The directional light's and the sun-and-moon's turn about x at `minutes`, in degrees.
  static float LightAngle(float minutes);
  static float SunMoonAngle(float minutes);

  // A minute every drawn time of day is replaced by, for the whole process (the command line's
  // --time-of-day). nullopt: random times again.
  static void SetStartTime(std::optional<float> minutes);
  static std::optional<float> startTime();

 private:
  void Apply();
  float DrawMinute();

  float m_time = MORNING;
  uint64_t m_draws = 0;
  LightingPreset m_current;
};

}  // namespace ovalon
