#include "game/scenes/CameraRigs.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "game/presentation/ActionCamera.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/FieldOfViewFit.h"
#include "game/presentation/PivotCam.h"

namespace ovalon {

void MenuOrbit::Update() { transform()->Rotate({0, degreesPerSecond * Time::unscaledDeltaTime(), 0}, true); }

namespace {

// A narrow window opens the camera's vertical angle so the view keeps its width.
void FitNarrowScreens(GameObject& go, Camera& camera) {
  auto* fit = go.AddComponent<FieldOfViewFit>();
  fit->camera = &camera;
  fit->verticalFov = camera.fieldOfView;
}

// The rig's camera, a child of the rig at a local pose looking at a local point.
Camera* AddCamera(Scene& scene, GameObject* rig, const TrackTuning& track, Vector3 localPosition, Vector3 lookAt,
                  float fieldOfView, bool fitNarrowScreens = true) {
  GameObject* go = scene.CreateGameObject("Camera", rig->transform());
  go->tag = "MainCamera";
  go->transform()->SetLocalPosition(localPosition);
  Vector3 direction = lookAt - localPosition;
  go->transform()->SetLocalRotation(Quaternion::LookRotation(direction));
  Camera* camera = go->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = track.colors.sky;
  camera->fieldOfView = fieldOfView;
  camera->nearClipPlane = 0.3f;
  camera->farClipPlane = 1500.0f;
  go->AddComponent<CameraManager>()->camera = camera;
  go->AddComponent<AudioListener>();
  if (fitNarrowScreens) FitNarrowScreens(*go, *camera);
  return camera;
}

}  // namespace

CameraRigObjects CameraRigs::Build(Scene& scene, const GameTuning& tuning, const TrackTuning& track,
                                   Transform* playerCar, Transform* booth) {
  CameraRigObjects out;
  const GameTuning::CameraRig& c = tuning.camera;

  // The chase camera: behind and above the car, pitched down a little, the rig turned along the track.
  out.gameplay = scene.CreateGameObject("GameplayCamera");
  out.actionCamera = out.gameplay->AddComponent<ActionCamera>();
  out.actionCamera->target = playerCar;
  {
    GameObject* go = scene.CreateGameObject("Camera", out.gameplay->transform());
    go->tag = "MainCamera";
    go->transform()->SetLocalPositionAndRotation({0, c.chaseHeight, -c.chaseDistance},
                                                 Quaternion::Euler(c.chasePitch, 0, 0));
    Camera* camera = go->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = track.colors.sky;
    camera->fieldOfView = c.chaseFov;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 1500.0f;
    go->AddComponent<CameraManager>()->camera = camera;
    go->AddComponent<AudioListener>();
    FitNarrowScreens(*go, *camera);
  }

  // The garage's orbit round the car.
  out.carChooser = scene.CreateGameObject("CarChooserCamera");
  out.pivotCam = out.carChooser->AddComponent<PivotCam>();
  out.pivotCam->target = playerCar;
  out.pivotCam->m_camera =
      AddCamera(scene, out.carChooser, track, {0, c.pivotHeight, -c.pivotDistance}, {0, 0.7f, 0}, out.pivotCam->maxFOV,
                /*fitNarrowScreens=*/false);  // the garage's pinch sets its own angle

  // The menu's overview: high above the stands, circling the oval.
  out.menu = scene.CreateGameObject("MenuCamera");
  out.menu->AddComponent<MenuOrbit>()->degreesPerSecond = tuning.menu.orbitDegreesPerSecond;
  AddCamera(scene, out.menu, track, {0, tuning.menu.orbitHeight, -tuning.menu.orbitDistance}, {0, 0, -30}, 50.0f);

  // The booth: in front of the car, a little to its side.
  out.customization = scene.CreateGameObject("CustomizationCamera");
  if (booth) out.customization->transform()->SetPositionAndRotation(booth->position(), booth->rotation());
  AddCamera(scene, out.customization, track, {2.6f, 1.7f, 6.2f}, {0, 0.75f, 0}, 45.0f);

  for (GameObject* rig : {out.gameplay, out.carChooser, out.customization}) rig->SetActive(false);
  return out;
}

}  // namespace ovalon
