#pragma once
// A few AI cars that lap the oval for show, until the spawner fills the track: made once when the scene
// starts (from the racer templates, in turn), they are put back on the track whenever the menu or a run
// begins and whenever the mode changes (the direction and the speed follow the mode), away from the
// player's start. A car wrecked for a while, or fallen off the world, is put back on the far side of the
// oval from the player.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace ovalon {

class RacerController;

class DemoTraffic : public Behaviour {
 public:
  std::vector<Template> templates;
  int count = 6;
  // Each car's speed is the mode's minimum times a random fraction in this range.
  float minSpeedFraction = 0.85f, maxSpeedFraction = 1.0f;
  // Lanes drawn in this width range.
  float minWidth = 0.15f, maxWidth = 0.85f;
  // No car is placed within this angle (radians) of the player's start.
  float clearAngle = 0.6f;
  // Seconds a wrecked car lies before it is put back.
  float replaceAfter = 4.0f;

  const std::vector<RacerController*>& racers() const { return m_racers; }

  void Start() override;
  void Update() override;

  // Puts every car back on the track, clear of the angle.
  void PlaceAll(float avoidTheta);
  void Place(RacerController* racer, float avoidTheta, float minGap);

 private:
  std::vector<RacerController*> m_racers;
  std::vector<float> m_wreckedFor;
  int m_lastState = -1;
  int m_lastMode = -1;
};

}  // namespace ovalon
