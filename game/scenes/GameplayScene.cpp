#include "game/scenes/GameplayScene.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/PlayerController.h"
#include "game/cars/PlayerHealth.h"
#include "game/data/GameSettings.h"
#include "game/data/ServiceStartup.h"
#include "game/core/TrackManager.h"
#include "game/data/Catalogue.h"
#include "game/flow/GameplayManager.h"
#include "game/flow/ResumeRunHelper.h"
#include "game/flow/SingletonManager.h"
#include "game/presentation/CrowdSounds.h"
#include "game/presentation/CustomBloom.h"
#include "game/presentation/EffectTemplates.h"
#include "game/presentation/GameClips.h"
#include "game/presentation/GraphicsManager.h"
#include "game/presentation/MenuSounds.h"
#include "game/presentation/MusicPlayer.h"
#include "game/presentation/SoundManager.h"
#include "game/progression/CrateRewards.h"
#include "game/scenes/CameraRigs.h"
#include "game/scenes/CarFactory.h"
#include "game/scenes/CountdownText.h"
#include "game/scenes/GameMenu.h"
#include "game/scenes/PitLaneRig.h"
#include "game/scenes/PowerupRig.h"
#include "game/scenes/SceneLayers.h"
#include "game/scenes/SceneTuning.h"
#include "game/scenes/SpawnerRig.h"
#include "game/scenes/SpawnerTuning.h"
#include "game/scenes/StadiumLights.h"
#include "game/scenes/TrackBuilder.h"
#include "game/scoring/ScoreManager.h"
#include "game/scoring/TargetScores.h"
#include "game/sponsors/Sponsors.h"

namespace ovalon {

void SceneLayers::Name() {
  LayerMask::SetLayerName(Ground, "Ground");
  LayerMask::SetLayerName(Wall, "Wall");
  LayerMask::SetLayerName(Player, "Player");
  LayerMask::SetLayerName(Racer, "Racer");
  LayerMask::SetLayerName(Infield, "Infield");
}

namespace {

// The mixer every game sound goes through, for the life of the process.
AudioMixer& Mixer() {
  static AudioMixer mixer("Ovalon");
  return mixer;
}

// The game's services start with the scene: remote configuration, network time, the games service and the
// delivery of their answers in the frame.
class ServiceStarter : public Behaviour {
 public:
  void Start() override { ServiceStartup::Start(); }
};

// The settings, applied when the scene starts: the quality level switches the blooms, the volumes go to the
// mixer groups of the sounds.
void BuildSettings(Scene& scene, const SoundManager& sounds) {
  auto* settings = scene.CreateGameObject("Settings")->AddComponent<GameSettings>();
  settings->gameplayMixer = sounds.gameplay;
  settings->musicMixer = sounds.music;
  settings->applyQuality = [](const GameSettings::QualityPreset& preset) {
    if (!GraphicsManager::instance) return;
    for (CustomBloom* bloom : GraphicsManager::instance->customBlooms)
      if (bloom) bloom->SetEnabled(preset.blooms);
  };
}

SoundManager* BuildSound(Scene& scene, const TrackTuning& track) {
  GameObject* audio = scene.CreateGameObject("Audio");
  auto* sounds = audio->AddComponent<SoundManager>();
  sounds->gameplay = Mixer().CreateGroup("Gameplay");
  sounds->music = Mixer().CreateGroup("Music");
  const GameClips& clips = GameClips::Get();
  sounds->CrashSounds = clips.crashes;
  scene.CreateGameObject("MenuSounds", audio->transform())->AddComponent<MenuSounds>();
  scene.CreateGameObject("Music", audio->transform())->AddComponent<MusicPlayer>()->songs = clips.songs;

  // The crowd, heard loudest by the grandstand and less by the smaller stand across the oval (which has half
  // its rows), each placed along its middle row.
  auto* crowd = scene.CreateGameObject("CrowdSounds", audio->transform())->AddComponent<CrowdSounds>();
  crowd->clip = clips.crowd;
  const TrackTuning::Grandstand& g = track.grandstand;
  const int smallRows = std::max(1, g.rows / 2);
  const float front = track.outerApron + track.wallThickness + g.gap;
  auto stand = [&](float from, float rows, float share) {
    const float out = front + 0.5f * rows * g.rowDepth;
    return CrowdSounds::Stand{from, from + (g.arcEnd - g.arcStart), track.maxXRadius + out,
                              track.maxZRadius + out, share};
  };
  crowd->stands[0] = stand(g.arcStart, static_cast<float>(g.rows), 1.0f);
  crowd->stands[1] = stand(g.arcStart + Mathf::PI, static_cast<float>(smallRows),
                           g.rows > 0 ? 0.35f + 0.65f * static_cast<float>(smallRows) / static_cast<float>(g.rows) : 1.0f);
  crowd->standCount = g.rows > 0 ? 2 : 0;
  return sounds;
}

void Build(Scene& scene) {
  SceneLayers::Name();
  const TrackTuning track = TrackTuning::Load();
  const BodyCatalog bodies = BodyCatalog::Load();
  const GameTuning tuning = GameTuning::Load();
  const BodyStyle* playerBody = bodies.Find(tuning.playerCar.body);
  const BodyStyle* racerBody = bodies.Find(tuning.racer.body);
  if (!playerBody) throw AssetError(Resources::DisplayName("tuning") + ": playerCar.body \"" + tuning.playerCar.body +
                                    "\" is not a body of " + Resources::DisplayName("bodies"));
  if (!racerBody) throw AssetError(Resources::DisplayName("tuning") + ": racer.body \"" + tuning.racer.body +
                                   "\" is not a body of " + Resources::DisplayName("bodies"));
  // The catalogues are read now, so that a damaged one stops the start instead of a later menu.
  const std::vector<CarEntry>& cars = Catalogue::cars();
  for (size_t i = 0; i < cars.size(); ++i)
    if (!cars[i].body.empty() && !bodies.Find(cars[i].body))
      throw AssetError(Resources::DisplayName("roster") + ": cars[" + std::to_string(i) + "].body: \"" + cars[i].body +
                       "\" is not a body of " + Resources::DisplayName("bodies"));
  Catalogue::numberFonts();
  Catalogue::sponsors();

  // The start-up component comes first, so it starts before every manager.
  scene.CreateGameObject("Managers")->AddComponent<SingletonManager>();
  auto* graphics = scene.CreateGameObject("Graphics")->AddComponent<GraphicsManager>();
  // The dirt thrown up takes the colour of this track's dirt, a shade lighter so it shows against it.
  graphics->dirtTemplate = [look = EffectTemplates::Dirt(), dust = track.dust](GameObject& go) {
    look(go);
    if (auto* ps = go.GetComponent<ParticleSystem>()) {
      ps->startColor = dust.color;
      ps->startSize = {dust.minSize, dust.maxSize};
      ps->startLifetime = {dust.minLifetime, dust.maxLifetime};
    }
  };
  BuildSettings(scene, *BuildSound(scene, track));
  scene.CreateGameObject("Services")->AddComponent<ServiceStarter>();
  auto* flow = scene.CreateGameObject("GameplayManager")->AddComponent<GameplayManager>();

  // Score, the run-event hub, the resume offer, target scores and crates. Their widgets come with the run
  // screens; without them the score keeps its message slots and counters in memory.
  scene.CreateGameObject("ScoreManager")->AddComponent<ScoreManager>()->Whoosh = GameClips::Get().whoosh;
  scene.CreateGameObject("Sponsors")->AddComponent<Sponsors>();
  scene.CreateGameObject("ResumeRunHelper")->AddComponent<ResumeRunHelper>();
  scene.CreateGameObject("TargetScores")->AddComponent<TargetScores>();
  scene.CreateGameObject("CrateRewards")->AddComponent<CrateRewards>();

  TrackObjects oval = TrackBuilder::Build(scene, track);
  flow->StandardTrack = oval.standardTrack;
  flow->dirtTrack = oval.dirtTrack;
  // The time of day, and the floodlight shadows under every car built from here on.
  StadiumLights::Build(scene, LightingTuning::Load(), oval.sky);
  graphics->floodlightShadowTemplate = StadiumLights::ShadowTemplate();

  GameObject* car = CarFactory::BuildPlayerCar(scene, *playerBody, tuning);

  // Every body style as a template, the racer's among them.
  auto* templates = scene.CreateGameObject("BodyTemplates")->AddComponent<CarBodyTemplates>();
  for (const BodyStyle& body : bodies.bodies)
    templates->bodies.push_back({body.name, CarFactory::BodyTemplate(body, body.color)});

  // The spawner: the racer template and the bodies the racers wear in turn (the palette's colours on every
  // body style, the racer's own first), the pickups, the road patches on both surfaces' roads, the flying
  // crates and the pit lane's pieces.
  const SpawnerTuning spawning = SpawnerTuning::Load();
  std::vector<Template> racerBodies;
  for (size_t i = 0; i < tuning.racerColors.size(); ++i) {
    const BodyStyle& body = i == 0 ? *racerBody : bodies.bodies[i % bodies.bodies.size()];
    racerBodies.push_back(CarFactory::BodyTemplate(body, tuning.racerColors[i]));
  }
  const GameClips& clips = GameClips::Get();
  SpawnerRig::BuildSpawner(scene, spawning, CarFactory::RacerTemplate(*racerBody, tuning.racerColors[0], tuning.racer),
                           std::move(racerBodies), {clips.coin, clips.powerup, clips.crate});
  std::vector<Collider*> roads = SpawnerRig::CollidersOnLayer(oval.standardTrack, SceneLayers::Ground);
  for (Collider* road : SpawnerRig::CollidersOnLayer(oval.dirtTrack, SceneLayers::Ground)) roads.push_back(road);
  SpawnerRig::BuildDecals(scene, roads);
  SpawnerRig::BuildFlyingCrates(scene, true);
  Transform* banner = nullptr;
  scene.ForEachObject([&](GameObject& go) {
    if (!banner && go.name == "StartGantry") banner = go.transform()->Find("Banner");
  }, true);
  PitLaneRig::Build(scene, spawning, *oval.track, oval.pitLaneParent->children(), track.stalls.centreAngle, banner,
                    clips.whoosh);

  CameraRigObjects rigs = CameraRigs::Build(scene, tuning, track, car->transform(), oval.booth);
  flow->m_gameplayCamera = rigs.gameplay;
  flow->m_carChooserCamera = rigs.carChooser;
  flow->m_menuCamera = rigs.menu;
  flow->m_customizationCamera = rigs.customization;
  flow->m_actionCamera = rigs.actionCamera;
  car->GetComponent<PlayerController>()->m_actionCamera = rigs.actionCamera;

  MenuObjects menu = GameMenu::Build(scene, tuning);
  flow->RunUI = menu.runUI;
  flow->RunCountdown = menu.countdown;
  flow->highScore = menu.highScore;
  car->GetComponent<PlayerHealth>()->HealthIcon = menu.healthIcon->transform();

  // The powerups with their effects, then, last, the screens' widgets handed to every manager.
  PowerupRig::Build(scene, *car);
  GameMenu::Connect(scene, menu);
}

}  // namespace

void GameplayScene::Register() {
  if (!SceneManager::IsRegistered(kName)) SceneManager::RegisterScene(std::string(kName), Build);
}

void GameplayScene::Load() {
  Register();
  SceneManager::LoadScene(kName);
}

}  // namespace ovalon
