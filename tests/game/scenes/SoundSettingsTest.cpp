// The settings reach what is heard: every car's four loops, the crowd and the one-shot pools play on the
// gameplay group the effects volume drives, the music on the music group; a volume moved through
// GameSettings scales exactly its own voices and silences them at the slider's bottom.
#include <gtest/gtest.h>

#include <map>

#include "SceneFixture.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/cars/CarSounds.h"
#include "game/data/GameSettings.h"
#include "game/presentation/CrowdSounds.h"
#include "game/presentation/MusicPlayer.h"

namespace ovalon::test {
namespace {

// Plays a run with traffic for a second past "Go!", checks how the audio sources are routed, then
// compares mixes taken at different volumes. Once the run has been played no further frame runs:
// the slider values change and Mix() is called again, so the same voices can be matched by key
// from one mix to the next. The first mix, with both volumes at 0, is the reference that later
// gains are measured against.
class SoundSettingsTest : public SceneFixture {
 protected:
  // The gains of this frame's voices by source, mixed again where everything stands now.
  static std::map<uint64_t, float> Mix() {
    AudioSystem::instance().Mix();
    std::map<uint64_t, float> gains;
    for (const AudioVoice& v : AudioSystem::instance().voices()) gains[v.key] = v.gain;
    return gains;
  }
  static const AudioClip* MusicClip() { return MusicPlayer::instance->audioSource->clip.get(); }
  // Looks the key up among the voices of the latest mix only; a key that mix lacks counts as not
  // music.
  static bool IsMusic(uint64_t key) {
    for (const AudioVoice& v : AudioSystem::instance().voices())
      if (v.key == key) return v.clip == MusicClip();
    return false;
  }
};

TEST_F(SoundSettingsTest, EffectsAndMusicVolumesScaleExactlyTheirOwnSounds) {
  LoadScene(true);
  StartRunAndCountDown();
  Frames(1.0);
  GameSettings* settings = GameSettings::instance;
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(MusicPlayer::instance, nullptr);
  ASSERT_NE(CrowdSounds::instance, nullptr);

  int carLoops = 0, crowd = 0, music = 0;
  for (AudioSource* source : AudioSystem::instance().sources()) {
    const bool isMusic = source == MusicPlayer::instance->audioSource;
    EXPECT_EQ(source->outputAudioMixerGroup, isMusic ? settings->musicMixer : settings->gameplayMixer)
        << source->gameObject()->name;
    carLoops += source->GetComponent<CarSounds>() != nullptr;
    crowd += source->GetComponent<CrowdSounds>() != nullptr;
    music += isMusic;
  }
  EXPECT_GE(carLoops, 8) << "the player's car and at least one racer, four loops each";
  // Four loops a car, so two cars give 8, and a remainder would mean a car with an incomplete set.
  EXPECT_EQ(carLoops % 4, 0);
  EXPECT_EQ(crowd, 1);
  EXPECT_EQ(music, 1);

  struct Case {
    float effects, music;
  };
  // Each case moves one volume and leaves the other at 0, so a voice that follows the wrong slider
  // shows up.
  const Case cases[] = {{-20, 0}, {0, -12}, {static_cast<float>(GameSettings::MIN_SLIDER), 0},
                        {0, static_cast<float>(GameSettings::MIN_SLIDER)}};
  settings->OnGameplayVolumeChanged(0);
  settings->OnMusicVolumeChanged(0);
  const std::map<uint64_t, float> full = Mix();
  int effectVoices = 0, musicVoices = 0;
  for (const auto& [key, gain] : full) (IsMusic(key) ? musicVoices : effectVoices) += 1;
  ASSERT_GT(effectVoices, 2) << "engines and the crowd sound";
  ASSERT_EQ(musicVoices, 1);
  // Which keys are music is noted while the reference mix is still the current one, because a
  // later mix may drop a silenced voice and IsMusic would then answer false for it.
  std::map<uint64_t, bool> musicKeys;
  for (const auto& [key, gain] : full) musicKeys[key] = IsMusic(key);

  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "effects " << c.effects << " dB, music " << c.music << " dB");
    settings->OnGameplayVolumeChanged(c.effects);
    settings->OnMusicVolumeChanged(c.music);
    const std::map<uint64_t, float> now = Mix();
    for (const auto& [key, gain] : full) {
      const float expected = gain * AudioMixerGroup::DbToGain(GameSettings::MixerVolume(musicKeys[key] ? c.music : c.effects));
      auto it = now.find(key);
      // A voice absent from the new mix is heard as 0, which is what the slider's bottom expects.
      // The tolerance grows with the reference gain: 0.5 allows 0.0001 + 0.0005 = 0.0006.
      const float heard = it == now.end() ? 0.0f : it->second;
      EXPECT_NEAR(heard, expected, 1e-4f + 1e-3f * gain) << (musicKeys[key] ? "music" : "effect");
    }
  }
  settings->OnGameplayVolumeChanged(0);
  settings->OnMusicVolumeChanged(0);
}

}  // namespace
}  // namespace ovalon::test
