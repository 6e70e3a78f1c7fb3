#pragma once
// The oval the presentation tests are set round: 90 to 110 m from the centre along x, 50 to 70 m along z
// (the middle lane 100 by 60), the scene's track manager.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/core/TrackManager.h"

namespace ovalon::test {

inline TrackManager* MakeTestOval(Scene& scene) {
  auto* track = scene.CreateGameObject("Track")->AddComponent<TrackManager>();
  track->minXRadius = 90;
  track->maxXRadius = 110;
  track->minZRadius = 50;
  track->maxZRadius = 70;
  track->SetInstance();
  track->Initialize();
  return track;
}

}  // namespace ovalon::test
