// The settings menu: quality levels that wrap, and volume sliders driving their mixer groups.
#include "game/data/GameSettings.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "support/FreshStore.h"

namespace ovalon {
namespace {

// Drives the settings object against two real mixer groups and the store from FreshStore, with its
// callbacks replaced by recorders. SetUp connects the groups and the callbacks before a test calls
// Start, so whatever Start applies or shows is already captured. The tests then compare the views
// of one change: the recorded callback values, the keys in GameData and the group's own "Volume"
// parameter.
class GameSettingsTest : public test::FreshStore {
 protected:
  void SetUp() override {
    FreshStore::SetUp();
    gameplay = mixer.CreateGroup("Gameplay");
    music = mixer.CreateGroup("Music");
    settings.gameplayMixer = gameplay;
    settings.musicMixer = music;
    settings.applyQuality = [this](const GameSettings::QualityPreset& p) { applied.push_back(p); };
    settings.showQualityLevel = [this](int level) { shown = level; };
    settings.showVolumes = [this](float g, float m) { sliders = {g, m}; };
  }
  static float Volume(const AudioMixerGroupPtr& g) {
    float v = 0;
    g->GetFloat("Volume", v);
    return v;
  }

  AudioMixer mixer;
  AudioMixerGroupPtr gameplay, music;
  GameSettings settings;
  // Keeps each preset handed over, so a test can check how often quality was applied as well as
  // which preset came last.
  std::vector<GameSettings::QualityPreset> applied;
  // Empty until the callback runs, which tells "never shown" apart from level 0.
  std::optional<int> shown;
  std::optional<std::pair<float, float>> sliders;
};

TEST_F(GameSettingsTest, TheVeryFirstStartAppliesStoresAndSavesTheHighestLevel) {
  settings.Start();
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_EQ(applied[0].enginePreset, 2);
  EXPECT_EQ(applied[0].maxShaderLod, 900);
  EXPECT_TRUE(applied[0].blooms);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(GameData::GetInt("QualityLevel"), 2);
  EXPECT_TRUE(std::filesystem::exists(GameData::savePath()));

  // The next start brings back what was chosen.
  settings.SetQualityLevel(1);
  Restart();
  // A new object holds nothing of the first one, so level 1 can only come from the store. Start
  // also has to run here without mixers or show callbacks.
  GameSettings again;
  std::optional<GameSettings::QualityPreset> got;
  again.applyQuality = [&](const GameSettings::QualityPreset& p) { got = p; };
  again.Start();
  EXPECT_EQ(again.qualityLevel, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->enginePreset, 1);
  EXPECT_EQ(got->maxShaderLod, 300);
  EXPECT_FALSE(got->blooms);
}

TEST_F(GameSettingsTest, LevelsWrapBothWays) {
  struct {
    int asked, level;
  } cases[] = {{0, 0}, {2, 2}, {3, 0}, {4, 1}, {-1, 2}, {-4, 2}, {7, 1}};
  for (const auto& c : cases) {
    // Cleared per case so that a size of 1 proves each call applies exactly one preset.
    applied.clear();
    settings.SetQualityLevel(c.asked);
    EXPECT_EQ(settings.qualityLevel, c.level) << c.asked;
    EXPECT_EQ(shown, c.level) << c.asked;
    EXPECT_EQ(GameData::GetInt("QualityLevel"), c.level) << c.asked;
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0].enginePreset, GameSettings::QUALITY_LEVELS[static_cast<size_t>(c.level)].enginePreset);
    EXPECT_FALSE(GameData::isDirty()) << "a level change is saved at once";
  }
  settings.SetQualityLevel(0);
  settings.DecreaseQuality();
  EXPECT_EQ(settings.qualityLevel, 2);
  settings.IncreaseQuality();
  EXPECT_EQ(settings.qualityLevel, 0);
}

TEST_F(GameSettingsTest, SlidersSetTheirMixerAndBelowTheLowestVolumeSilenceIt) {
  settings.Start();
  struct {
    float slider, mixerVolume;
  } cases[] = {{-32, -1000}, {-31.5f, -1000}, {-31, -31}, {0, 0}, {6, 6}};
  for (const auto& c : cases) {
    settings.OnGameplayVolumeChanged(c.slider);
    // Music gets a value one lower, so mixed-up groups or keys would show. At slider -31, gameplay
    // stays at -31 while music gets -32 and drops to -1000.
    settings.OnMusicVolumeChanged(c.slider - 1);
    EXPECT_EQ(Volume(gameplay), c.mixerVolume) << c.slider;
    EXPECT_EQ(Volume(music), GameSettings::MixerVolume(c.slider - 1)) << c.slider;
    // The store keeps the slider's position, not the mixer's value: -32 is stored while the group
    // is at -1000.
    EXPECT_EQ(GameData::GetFloat("Audio.Gameplay.Volume"), c.slider);
    EXPECT_EQ(GameData::GetFloat("Audio.Music.Volume"), c.slider - 1);
  }
  settings.OnGameplayVolumeChanged(-32);
  EXPECT_EQ(gameplay->gain(), 0.0f) << "-1000 dB is silence";
  EXPECT_TRUE(GameData::isDirty()) << "volumes are stored without saving";

  // Gone with the menu: the sliders no longer reach the mixers.
  settings.OnDestroy();
  settings.OnGameplayVolumeChanged(3);
  EXPECT_EQ(Volume(gameplay), -1000);
}

TEST_F(GameSettingsTest, StartGivesTheSlidersTheStoredVolumesOrTheMixersOwn) {
  gameplay->SetVolumeDb(-10);
  music->SetVolumeDb(-4);
  // Only music has a stored volume. Gameplay falls back to its mixer's -10, which Start also
  // writes to the store.
  GameData::SetFloat("Audio.Music.Volume", -32);
  settings.Start();
  ASSERT_TRUE(sliders);
  EXPECT_EQ(sliders->first, -10);
  EXPECT_EQ(sliders->second, -32);
  EXPECT_EQ(Volume(gameplay), -10);
  EXPECT_EQ(Volume(music), -1000);
  EXPECT_EQ(GameData::GetFloat("Audio.Gameplay.Volume"), -10);
}

}  // namespace
}  // namespace ovalon
