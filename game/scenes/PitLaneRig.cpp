#include "game/scenes/PitLaneRig.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/TrackManager.h"
#include "game/scenes/MeshBuilder.h"
#include "game/scenes/SceneArt.h"
#include "game/spawning/PitBoxDespawn.h"
#include "game/spawning/PitPoints.h"
#include "game/spawning/PitTrigger.h"
#include "game/spawning/WhooshEffect.h"

namespace ovalon {

namespace {

// The direction of growing theta along the ellipse at theta.
Vector3 Tangent(float theta, float xRadius, float zRadius) {
  return Vector3{-std::sin(theta) * xRadius, 0, std::cos(theta) * zRadius}.normalized();
}

// A trigger box across the track at theta between two width bands given as ellipse radii: `depth` along
// the track, `height` high, from the ground up.
template <class T>
T* Across(Scene& scene, const char* name, Transform* parent, float theta, Ellipse from, Ellipse to, float depth,
          float height) {
  const Vector3 a = TrackManager::Evaluate(theta, from.xRadius, from.zRadius);
  const Vector3 b = TrackManager::Evaluate(theta, to.xRadius, to.zRadius);
  GameObject* go = scene.CreateGameObject(name, parent);
  // Built inactive and switched on once set up, so the component wakes with its data.
  go->SetActive(false);
  const Vector3 centre = (a + b) * 0.5f + Vector3{0, height * 0.5f, 0};
  const Vector3 along = Tangent(theta, (from.xRadius + to.xRadius) * 0.5f, (from.zRadius + to.zRadius) * 0.5f);
  go->transform()->SetPositionAndRotation(centre, Quaternion::LookRotation(along));
  auto* box = go->AddComponent<BoxCollider>();
  box->SetSize({(b - a).magnitude(), height, depth});
  box->SetTrigger(true);
  return go->AddComponent<T>();
}

}  // namespace

PitLaneObjects PitLaneRig::Build(Scene& scene, const SpawnerTuning& tuning, const TrackManager& track,
                                 const std::vector<Transform*>& stalls, float stallsAngle, Transform* shakeTarget,
                                 AudioClipPtr whoosh) {
  const SpawnerTuning::PitLane& p = tuning.pitLane;
  PitLaneObjects out;
  GameObject* root = scene.CreateGameObject("PitLaneTriggers");
  Transform* parent = root->transform();

  // Both triggers reach from the infield side of the pit lane out over the inner part of the track: a racer
  // on the inner lanes turns in at the entrance, a racer in the pits turns out at the exit.
  const float width = track.maxXRadius - track.minXRadius;
  const float reach = track.minXRadius + p.entranceWidth * width;
  const Ellipse pitSide{track.pitLaneXRadius - p.stopWidth * 0.5f,
                        track.pitLaneZRadius - p.stopWidth * 0.5f};
  const Ellipse outer{reach, track.minZRadius + p.entranceWidth * (track.maxZRadius - track.minZRadius)};
  out.entrance = Across<PitTrigger>(scene, "PitEntrance", parent, stallsAngle - p.entranceBefore, pitSide, outer,
                                    p.triggerDepth, 3.0f);
  out.exit = Across<PitTrigger>(scene, "PitExit", parent, stallsAngle + p.exitAfter, pitSide, outer, p.triggerDepth,
                                3.0f);
  out.entrance->TriggerType = PitTriggerType::Entrance;
  out.exit->TriggerType = PitTriggerType::Exit;
  out.entrance->gameObject()->SetActive(true);
  out.exit->gameObject()->SetActive(true);

  // The pit-stop zone: a box along the pit lane at the stalls, as long as `stopLength` (the box's depth is
  // along the track, so Across takes the lane's width as its span).
  {
    const Ellipse a{track.pitLaneXRadius - p.stopWidth * 0.5f, track.pitLaneZRadius - p.stopWidth * 0.5f};
    const Ellipse b{track.pitLaneXRadius + p.stopWidth * 0.5f, track.pitLaneZRadius + p.stopWidth * 0.5f};
    out.stop = Across<PitPoints>(scene, "PitStop", parent, stallsAngle, a, b, p.stopLength, 3.0f);
    out.stop->gameObject()->SetActive(true);
  }

  // A pit box behind every stall; they only cast their shadows while the car turns its side to them.
  if (!stalls.empty()) {
    out.pitBoxes = scene.CreateGameObject("PitBoxes");
    auto mesh = MeshBuilder::Box({0, p.boxSize.y * 0.5f, 0}, p.boxSize).ToMesh("Pit box");
    auto look = SceneArt::Lit("Pit box", {0.78f, 0.16f, 0.12f, 1});
    for (Transform* stall : stalls) {
      GameObject* box = scene.CreateGameObject("Pit box", out.pitBoxes->transform());
      // The stalls face the pit lane: behind one is towards the infield.
      box->transform()->SetPositionAndRotation(stall->TransformPoint({0, 0, -p.boxBehind}), stall->rotation());
      box->AddComponent<MeshFilter>(mesh);
      box->AddComponent<MeshRenderer>(look);
    }
    GameObject* view = scene.CreateGameObject("PitBoxView");
    view->SetActive(false);
    const Vector3 at = TrackManager::Evaluate(stallsAngle, track.pitLaneXRadius, track.pitLaneZRadius);
    const Vector3 outward = Vector3{std::cos(stallsAngle) / track.pitLaneXRadius, 0,
                                    std::sin(stallsAngle) / track.pitLaneZRadius}.normalized();
    view->transform()->SetPositionAndRotation(at, Quaternion::LookRotation(outward));
    out.boxView = view->AddComponent<PitBoxDespawn>();
    out.boxView->pitBoxes = out.pitBoxes;
    view->SetActive(true);
  }

  // The whoosh across the whole track under the start gantry.
  {
    const Ellipse inner{track.minXRadius, track.minZRadius}, outerEdge{track.maxXRadius, track.maxZRadius};
    out.whoosh = Across<WhooshEffect>(scene, "StartWhoosh", parent, track.startLineAngle, inner, outerEdge,
                                      tuning.whoosh.depth, tuning.whoosh.height);
    out.whoosh->Whoosh = std::move(whoosh);
    out.whoosh->shakeTarget = shakeTarget;
    out.whoosh->gameObject()->SetActive(true);
  }
  return out;
}

}  // namespace ovalon
