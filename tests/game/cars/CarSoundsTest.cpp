// The car's four loops: the engine's gears and its glide to silence after a wreck, the octave of a shrunk
// car, the tyres' sounds on tarmac and on dirt, and a steady field of cars that allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "CarTestScene.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenALDevice.h"
#include "game/cars/CarSounds.h"
#include "game/cars/RacerController.h"
#include "game/core/RunState.h"
#include "support/AllocationCounter.h"

namespace ovalon::test {
namespace {

class CarSoundsTest : public CarTestScene {
 protected:
  void SetUp() override {
    CarTestScene::SetUp();
    RunState::SetMode(GameMode::Ovalon);
    Ground();
  }
  void TearDown() override {
    RunState::Reset();
    CarTestScene::TearDown();
  }

  // A car with its sounds and an engine of the given highest pitch.
  CarSounds* Car(Vector3 at = {}, float maxPitch = 1.6f) {
    CarPhysics* physics = CarTestScene::Car("car", at);
    physics->m_carBody->EngineSound = {engine, 0.8f, maxPitch};
    auto* sounds = physics->gameObject()->AddComponent<CarSounds>();
    sounds->SkidMarkSound = skid;
    sounds->OilSound = oil;
    sounds->DirtSound = dirt;
    return sounds;
  }

  AudioClipPtr engine = AudioClip::Create("engine", 1000, 1, 1000);
  AudioClipPtr skid = AudioClip::Create("skid", 1000, 1, 1000);
  AudioClipPtr oil = AudioClip::Create("oil", 1000, 1, 1000);
  AudioClipPtr dirt = AudioClip::Create("dirt", 1000, 1, 1000);
};

TEST_F(CarSoundsTest, TheEngineClimbsThroughItsGearsAndGlidesToSilenceAfterAWreck) {
  CarSounds* sounds = Car();
  Steps(1);
  AudioSource* engineSource = sounds->engineSource;
  ASSERT_EQ(engineSource->clip, engine);
  EXPECT_TRUE(engineSource->isPlaying());
  EXPECT_FLOAT_EQ(engineSource->volume, 0.8f);
  EXPECT_TRUE(engineSource->loop);
  // A minute of driving: always within the gear's range, climbing, and now and then dropping back.
  const float top = 1.6f;
  float lowest = top, highest = 0, previous = engineSource->pitch;
  int drops = 0, climbs = 0;
  for (int i = 0; i < 3000; ++i) {
    Steps(1);
    const float pitch = engineSource->pitch;
    lowest = std::min(lowest, pitch);
    highest = std::max(highest, pitch);
    if (pitch < previous - 1e-6f) ++drops;
    if (pitch > previous + 1e-6f) ++climbs;
    // Never faster than the glide, either way.
    ASSERT_LE(std::fabs(pitch - previous), CarSounds::pitchGlidePerSecond * kStep + 1e-5f) << i;
    previous = pitch;
  }
  EXPECT_GE(lowest, 0.75f * top - 1e-4f);
  EXPECT_LE(highest, top + 1e-4f);
  EXPECT_GT(climbs, 1000);
  EXPECT_GT(drops, 0);

  // Wrecked: down by 0.5 a second, then silent at 0 (a held source).
  sounds->m_carPhysics->isWrecked = true;
  const float atWreck = engineSource->pitch;
  Steps(50);
  EXPECT_NEAR(engineSource->pitch, atWreck - 0.5f, 1e-3f);
  Steps(200);
  EXPECT_FLOAT_EQ(engineSource->pitch, 0.0f);
  const float held = engineSource->time();
  Steps(5);
  EXPECT_FLOAT_EQ(engineSource->time(), held);
  // Put back on the road (the spawner re-enables pooled cars), the engine runs again at a gear's pitch.
  sounds->m_carPhysics->isWrecked = false;
  sounds->gameObject()->SetActive(false);
  sounds->gameObject()->SetActive(true);
  EXPECT_GE(engineSource->pitch, 0.75f * top - 1e-4f);
  EXPECT_TRUE(engineSource->isPlaying());
}

TEST_F(CarSoundsTest, AShrunkCarSoundsAnOctaveHigherUntilItGrowsBack) {
  CarSounds* sounds = Car();
  auto* racer = sounds->gameObject()->AddComponent<RacerController>();
  racer->SetEnabled(false);
  racer->Initialize();
  Steps(10);
  sounds->skidmarkSource->pitch = 1.1f;
  const float engineBefore = sounds->engineSource->pitch;
  racer->Shrink();
  ASSERT_TRUE(sounds->isShrunken());
  EXPECT_FLOAT_EQ(sounds->engineSource->pitch, 2 * engineBefore);
  EXPECT_FLOAT_EQ(sounds->skidmarkSource->pitch, 2.2f);
  EXPECT_FLOAT_EQ(sounds->oilSource->pitch, 2.0f);
  EXPECT_FLOAT_EQ(sounds->dirtSource->pitch, 2.0f);
  EXPECT_FLOAT_EQ(sounds->maxEnginePitch(), 3.2f);
  // The gears run an octave up while shrunk.
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    ASSERT_GE(sounds->engineSource->pitch, 0.75f * 3.2f - 1e-4f) << i;
  }
  racer->Shrink();  // already shrunk: nothing more
  EXPECT_FLOAT_EQ(sounds->dirtSource->pitch, 2.0f);
  const float engineShrunk = sounds->engineSource->pitch;
  racer->UnShrink();
  EXPECT_FALSE(sounds->isShrunken());
  EXPECT_FLOAT_EQ(sounds->engineSource->pitch, engineShrunk / 2);
  EXPECT_FLOAT_EQ(sounds->skidmarkSource->pitch, 1.1f);
  EXPECT_FLOAT_EQ(sounds->oilSource->pitch, 1.0f);
}

TEST_F(CarSoundsTest, TyresSquealOnTarmacAndRumbleOnDirtWithSpeed) {
  struct Case {
    GameMode mode;
    float speed, skid, oil;
    float skidVolume, dirtVolume;
  } cases[] = {
      {GameMode::Ovalon, 20, 0.5f, 0.0f, 0.5f, 0.0f},
      {GameMode::Mirrex, 10, 1.0f, 0.3f, 1.0f, 0.0f},
      {GameMode::Dustara, 0, 1.0f, 0.0f, 0.0f, 0.5f},               // sliding, not moving
      {GameMode::Dustara, 8, 0.0f, 0.0f, 0.0f, 0.5f * 64 / 256},   // a quarter of the speed's share
      {GameMode::Dustara, 16, 0.5f, 1.0f, 0.0f, 0.75f},            // full share from speed
      {GameMode::Dustara, 30, 0.0f, 0.0f, 0.0f, 0.5f},             // no more beyond 16 m/s
  };
  CarSounds* sounds = Car({0, 0.05f, 0});
  Steps(1);
  for (const Case& c : cases) {
    RunState::SetMode(c.mode);
    CarPhysics* physics = sounds->m_carPhysics;
    SetLocalVelocity(physics, {0, 0, c.speed});
    physics->skidAmount = c.skid;
    physics->oilAmount = c.oil;
    // The frame's physics step runs before its update: set the amounts again after it.
    Steps(1);
    physics->skidAmount = c.skid;
    physics->oilAmount = c.oil;
    SetLocalVelocity(physics, {0, 0, c.speed});
    sounds->Update();
    EXPECT_FLOAT_EQ(sounds->skidmarkSource->volume, c.skidVolume) << c.speed;
    EXPECT_NEAR(sounds->dirtSource->volume, c.dirtVolume, 1e-3f) << c.speed;
    EXPECT_FLOAT_EQ(sounds->oilSource->volume, c.oil) << c.speed;
  }
  // Every loop goes on playing whatever its volume.
  for (AudioSource* source : {sounds->skidmarkSource, sounds->oilSource, sounds->dirtSource}) {
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
  }
}

// A field of 21 cars, every one with its four loops sounding, mixed through the offline output frame after
// frame: nothing is allocated once it runs steadily.
TEST_F(CarSoundsTest, AFieldOfCarsSoundsWithoutAllocatingPerFrame) {
  std::string error;
  std::unique_ptr<OpenALDevice> mixer = OpenALDevice::Loopback(44100, 128, &error);
  if (!mixer) GTEST_SKIP() << error;
  OpenALDevice* output = mixer.get();
  AudioSystem::instance().SetDevice(std::move(mixer));
  struct Restore {
    ~Restore() { AudioSystem::instance().SetDevice(nullptr); }
  } restore;
  engine = AudioClip::Create("engine", 44100, 1, 44100);
  skid = AudioClip::Create("skid", 44100, 1, 44100);
  oil = AudioClip::Create("oil", 44100, 1, 44100);
  dirt = AudioClip::Create("dirt", 44100, 1, 44100);
  GameObject* ears = scene()->CreateGameObject("ears");
  ears->AddComponent<AudioListener>();
  std::vector<CarSounds*> cars;
  for (int i = 0; i < 21; ++i) cars.push_back(Car({static_cast<float>(i % 7) * 6 - 18, 0.05f, (i / 7) * 8.0f}));
  std::vector<float> sound(2 * 736);
  auto frame = [&] {
    for (CarSounds* car : cars) {
      car->m_carPhysics->skidAmount = 0.5f;
      car->m_carPhysics->oilAmount = 0.25f;
    }
    Steps(1);
    output->Render(sound);
  };
  for (int i = 0; i < 30; ++i) frame();
  // On tarmac the dirt rumble plays at volume 0: it keeps its place in the loop but takes no voice.
  EXPECT_EQ(output->activeVoiceCount(), 21 * 3);
  AllocationCounter::Scope scope;
  for (int i = 0; i < 120; ++i) frame();
  EXPECT_EQ(scope.count(), 0);
}

}  // namespace
}  // namespace ovalon::test
