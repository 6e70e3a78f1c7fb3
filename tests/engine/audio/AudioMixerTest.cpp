/*
 * Checks how decibel volumes become linear gains and how those gains multiply down a tree of mixer
 * groups. Volumes are set either on a group directly or through a name the mixer exposes, and both
 * routes must reach the same value. The last test checks what a group still knows once its mixer
 * is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"

namespace ovalon {
namespace {

TEST(AudioMixer, DecibelsToGain) {
  struct Case {
    float dB, gain;
  } cases[] = {{0, 1}, {-6.0206f, 0.5f}, {-20, 0.1f}, {6, 1.9953f}, {-31, 0.028184f}, {-80, 0}, {-1000, 0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(AudioMixerGroup::DbToGain(c.dB), c.gain, 1e-4f) << c.dB;
    // Silent rows have no inverse, since -80 and -1000 both give gain 0.
    if (c.gain > 0) {
      EXPECT_NEAR(AudioMixerGroup::GainToDb(c.gain), c.dB, 1e-3f) << c.dB;
    }
  }
  EXPECT_EQ(AudioMixerGroup::GainToDb(0.0f), AudioMixerGroup::kSilentDb);
}

TEST(AudioMixer, GroupsScaleTheirSourcesAndTheGroupsBelow) {
  AudioMixer mixer;
  AudioMixerGroupPtr gameplay = mixer.CreateGroup("Gameplay");
  AudioMixerGroupPtr music = mixer.CreateGroup("Music");
  AudioMixerGroupPtr stings = mixer.CreateGroup("Stings", music);
  EXPECT_EQ(gameplay->parent(), mixer.master().get());
  EXPECT_EQ(stings->parent(), music.get());
  // Asking for an existing name hands back the same group, not a second one.
  EXPECT_EQ(mixer.CreateGroup("Music"), music);
  EXPECT_EQ(mixer.FindGroup("Stings"), stings);
  EXPECT_EQ(mixer.FindGroup("Nope"), nullptr);

  // A group's own "Volume", and the names the mixer exposes.
  EXPECT_TRUE(music->SetFloat("Volume", -6.0206f));
  EXPECT_TRUE(mixer.SetFloat("MasterVolume", -6.0206f));
  EXPECT_TRUE(mixer.SetFloat("StingsVolume", -20.0f));
  EXPECT_NEAR(gameplay->gain(), 0.5f, 1e-4f);
  EXPECT_NEAR(music->gain(), 0.25f, 1e-4f);
  // Master 0.5 times Music 0.5 times Stings 0.1 gives 0.025.
  EXPECT_NEAR(stings->gain(), 0.025f, 1e-5f);

  float value = 0;
  EXPECT_TRUE(mixer.GetFloat("MusicVolume", value));
  EXPECT_NEAR(value, -6.0206f, 1e-5f);
  EXPECT_FALSE(mixer.SetFloat("Volume", 0));
  EXPECT_FALSE(music->SetFloat("Pitch", 1));
  EXPECT_FALSE(music->GetFloat("Pitch", value));

  // The settings menu silences a group with -1000 and reads back what it set.
  EXPECT_TRUE(gameplay->SetFloat("Volume", -1000));
  EXPECT_EQ(gameplay->gain(), 0.0f);
  EXPECT_TRUE(gameplay->GetFloat("Volume", value));
  EXPECT_EQ(value, -1000);

  mixer.ExposeVolume(gameplay, "SfxVolume");
  EXPECT_TRUE(mixer.SetFloat("SfxVolume", 0));
  // The group itself is now at 0 dB, gain 1, so only the master's 0.5 remains.
  EXPECT_NEAR(gameplay->gain(), 0.5f, 1e-4f);
}

TEST(AudioMixer, GroupsOutliveTheirMixer) {
  AudioMixerGroupPtr music;
  {
    AudioMixer mixer("Main");
    music = mixer.CreateGroup("Music");
    mixer.SetFloat("MasterVolume", -20);
    EXPECT_EQ(music->audioMixer(), &mixer);
  }
  EXPECT_EQ(music->audioMixer(), nullptr);
  ASSERT_NE(music->parent(), nullptr);
  // The parent chain outlives the mixer, so the master's -20 dB still scales the group by 0.1.
  EXPECT_NEAR(music->gain(), 0.1f, 1e-5f);
}

}  // namespace
}  // namespace ovalon
