#pragma once
// A bare oval for headless runs without the full scenery: a flat ring of road (no walls: a car that drifts
// off it falls), the track's geometry, the game flow and its start-up, the effects pool, four empty camera
// rigs, the score, the event hub, the resume offer, the spawner with the pickups (its racer template builds plain cars, but
// it keeps no racers of its own), the road
// patches, and the player's car with its controller, health and AI driver. It has what a run needs to start,
// count down, be driven and end; the simulator's own tests use it, and `--scene SimTestTrack` selects it.
namespace ovalon {

class RacerController;
class Scene;

inline constexpr const char* kSimTestTrackScene = "SimTestTrack";

// Registers the scene "SimTestTrack" with the scene manager (idempotent).
void RegisterSimTestTrack();
// A racer for the test oval: a car like the player's, driven by its own AI driver (not yet placed).
RacerController* MakeSimTestRacer(Scene& scene);

}  // namespace ovalon
