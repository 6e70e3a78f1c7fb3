/*
 * Checks the game's fixed sets of audio sources, the choice of crash clip, the music that plays
 * through a pause, and the ready-made clips. A play call looks for a source that is not playing,
 * sets it up as positional or flat and starts it; with none free the sound is dropped. Running
 * frames moves the sources on, so a clip that ends frees its source. The listener's pause flag is
 * global and shared by all tests, so the fixture clears it before and after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/presentation/GameClips.h"
#include "game/presentation/MenuSounds.h"
#include "game/presentation/MusicPlayer.h"
#include "game/presentation/SoundManager.h"

namespace ovalon::test {
namespace {

// The sample count is seconds x 1000, so 0.25 s gives 250 samples. The low rate keeps even the
// five-second clip small, as these tests depend on length and not on content.
AudioClipPtr Clip(const std::string& name, float seconds) {
  constexpr int rate = 1000;
  return AudioClip::Create(name, static_cast<int>(seconds * rate), 1, rate);
}

class SoundPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Random::InitState(11);
    AudioListener::pause = false;
    GameObject* go = scene()->CreateGameObject("Sound");
    sound = go->AddComponent<SoundManager>();
    // The groups are set before any Initialize, because the sources are tied to them there. The
    // menu and music sources use these groups too, so the sound manager must be registered before
    // those two initialise.
    sound->gameplay = mixer.CreateGroup("Gameplay");
    sound->music = mixer.CreateGroup("Music");
    menu = scene()->CreateGameObject("Menu Sounds")->AddComponent<MenuSounds>();
    music = scene()->CreateGameObject("Music")->AddComponent<MusicPlayer>();
    // Start-up: everyone registers, then everyone initialises.
    sound->SetInstance();
    menu->SetInstance();
    music->SetInstance();
    sound->Initialize();
    menu->Initialize();
    music->Initialize();
  }
  void TearDown() override {
    // Cleared here as well, since a test that stops early could leave the flag set for the next
    // one.
    AudioListener::pause = false;
    Engine::Reset();
  }
  static Scene* scene() { return SceneManager::GetActiveScene(); }
  static void Frames(int n) { Engine::RunFrames(n, 1.0 / 60.0); }

  // Part of the fixture, so it outlives the sources that refer to its groups: TearDown resets the
  // engine before this member is destroyed.
  AudioMixer mixer;
  SoundManager* sound = nullptr;
  MenuSounds* menu = nullptr;
  MusicPlayer* music = nullptr;
};

TEST_F(SoundPoolTest, FifteenPositionalSourcesUnderTheAudioStorer) {
  Transform* storer = sound->transform()->Find("Audio Storer");
  ASSERT_NE(storer, nullptr);
  ASSERT_EQ(storer->childCount(), SoundManager::audioSourceCount);
  for (int i = 0; i < SoundManager::audioSourceCount; ++i) {
    SCOPED_TRACE(i);
    AudioSource* s = sound->audioSources[static_cast<size_t>(i)];
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->gameObject()->name, "Audio " + std::to_string(i));
    EXPECT_EQ(s->transform()->parent(), storer);
    // The two arrays run in parallel, and index i must mean the same source in both.
    EXPECT_EQ(sound->audioTransforms[static_cast<size_t>(i)], s->transform());
    EXPECT_FLOAT_EQ(s->spatialBlend, 1.0f);
    EXPECT_EQ(s->rolloffMode, AudioRolloffMode::Logarithmic);
    EXPECT_FLOAT_EQ(s->minDistance, 5.0f);
    EXPECT_FLOAT_EQ(s->maxDistance, 500.0f);
    EXPECT_EQ(s->priority, 64);
    EXPECT_FALSE(s->loop);
    EXPECT_FALSE(s->playOnAwake);
    EXPECT_EQ(s->outputAudioMixerGroup, sound->gameplay);
    EXPECT_FALSE(s->isPlaying());
  }
}

TEST_F(SoundPoolTest, ASixteenthSimultaneousSoundIsDroppedUntilASourceFrees) {
  AudioClipPtr shortClip = Clip("short", 0.1f), longClip = Clip("long", 5.0f);
  std::set<AudioSource*> used;
  for (int i = 0; i < SoundManager::audioSourceCount; ++i) {
    Vector3 at{static_cast<float>(i), 2, 0};
    // The fifth sound is the short one. Sources are taken in order, so it is known beforehand that
    // index 4 will be the one to come free.
    AudioSource* s = sound->PlayClipAtPoint(i == 4 ? shortClip : longClip, at);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->transform()->position(), at);
    EXPECT_TRUE(s->isPlaying());
    used.insert(s);
  }
  EXPECT_EQ(used.size(), 15u);
  EXPECT_EQ(sound->PlayClipAtPoint(longClip, {}), nullptr);
  EXPECT_FALSE(sound->Play2D(longClip));
  // Twelve frames are 0.2 s, enough for the 0.1 s clip to end while the five-second ones go on.
  Frames(12);  // the short clip has ended
  AudioSource* freed = sound->audioSources[4];
  EXPECT_FALSE(freed->isPlaying());
  // A flat sound takes the freed source and stays flat; the next positional one is positional again.
  EXPECT_TRUE(sound->Play2D(longClip));
  EXPECT_FLOAT_EQ(freed->spatialBlend, 0.0f);
  // Stopping frees the source at once, with no frame in between.
  freed->Stop();
  EXPECT_EQ(sound->PlayClipAtPoint(shortClip, {1, 1, 1}), freed);
  EXPECT_FLOAT_EQ(freed->spatialBlend, 1.0f);
}

TEST_F(SoundPoolTest, CrashClipFollowsTheStrengthWithOneStepOfChance) {
  struct Case {
    float damage;
    int count;
    int lo, hi;
  };
  // From 0.2 on chance has no effect. Below that the middle lies at damage / 0.2 of the way along
  // the clips: 0.05 with five clips is 0.25 x 4 = 1, so indices 0 to 2 are allowed.
  const Case cases[] = {
      {0.0f, 4, 0, 1},    // a tap: the lightest or the next one
      {0.2f, 4, 3, 3},    // the loudest from 0.2 on
      {0.9f, 4, 3, 3},
      {0.1f, 4, 1, 3},    // halfway: one either side of the middle
      {0.05f, 5, 0, 2},
      {0.0f, 1, 0, 0},
  };
  // Values crowd around one half, where rounding the chance to a whole step could tip an index out
  // of its range.
  const float randoms[] = {-1.0f, -0.75f, -0.5f, -0.49f, 0.0f, 0.49f, 0.5f, 0.51f, 1.0f};
  for (const Case& c : cases)
    for (float r : randoms) {
      int index = SoundManager::CrashClipIndex(c.damage, r, c.count);
      EXPECT_GE(index, c.lo) << c.damage << " " << r;
      EXPECT_LE(index, c.hi) << c.damage << " " << r;
    }
  EXPECT_EQ(SoundManager::CrashClipIndex(0.0f, 0.6f, 4), 1);
  EXPECT_EQ(SoundManager::CrashClipIndex(0.1f, -1.0f, 4), 1);
  // With no clips there is no valid index, and callers must check for -1 before they use it.
  EXPECT_EQ(SoundManager::CrashClipIndex(0.5f, 0.0f, 0), -1);

  // Played: light crashes use both of the first two clips, heavy ones only the last.
  for (int i = 0; i < 4; ++i) sound->CrashSounds.push_back(Clip("crash " + std::to_string(i), 0.01f));
  std::set<AudioClip*> light, heavy;
  for (int i = 0; i < 60; ++i) {
    // No frames run in this loop, so clips do not end by themselves, and two sounds a pass would
    // soon use up all fifteen sources.
    for (AudioSource* s : sound->audioSources) s->Stop();
    AudioSource* a = sound->PlayCrashAtPoint(0.0f, {});
    AudioSource* b = sound->PlayCrashAtPoint(0.3f, {3, 0, 0});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    light.insert(a->clip.get());
    heavy.insert(b->clip.get());
    EXPECT_EQ(b->transform()->position(), Vector3(3, 0, 0));
  }
  // Sixty draws from a fixed seed are plenty for both light clips to turn up, and the exact set
  // also rules out a third.
  EXPECT_EQ(light, (std::set<AudioClip*>{sound->CrashSounds[0].get(), sound->CrashSounds[1].get()}));
  EXPECT_EQ(heavy, (std::set<AudioClip*>{sound->CrashSounds[3].get()}));
}

TEST_F(SoundPoolTest, MenuSoundsPlayFlatFromTenSources) {
  AudioClipPtr click = Clip("click", 1.0f);
  // The click lasts a second and no time passes here, so all ten sources stay busy for the refused
  // call that follows.
  for (int i = 0; i < MenuSounds::AudioSourceCount; ++i) EXPECT_TRUE(menu->PlayClip(click)) << i;
  EXPECT_FALSE(menu->PlayClip(click));
  std::vector<AudioSource*> onObject;
  // The sources sit on the menu object itself, not on children as the positional ones do.
  menu->GetComponents(onObject);
  EXPECT_EQ(onObject.size(), 10u);
  for (AudioSource* s : menu->audioSources) {
    EXPECT_FLOAT_EQ(s->spatialBlend, 0.0f);
    EXPECT_EQ(s->outputAudioMixerGroup, sound->gameplay);
    EXPECT_TRUE(s->isPlaying());
  }
}

TEST_F(SoundPoolTest, MusicKeepsPlayingWhileTheListenerIsPaused) {
  AudioSource* source = music->audioSource;
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->priority, 0);
  EXPECT_FLOAT_EQ(source->spatialBlend, 0.0f);
  EXPECT_EQ(source->outputAudioMixerGroup, sound->music);
  EXPECT_FALSE(source->loop);
  EXPECT_FALSE(source->isPlaying());  // nothing before the first frame

  // Set after Initialize but before the first frame, which is when the player first picks a song.
  // At 0.25 s each lasts 15 frames.
  music->songs = {Clip("song a", 0.25f), Clip("song b", 0.25f), Clip("song c", 0.25f)};
  // A long sound on an ordinary source, whose play time shows whether the pause really holds.
  AudioSource* crash = sound->PlayClipAtPoint(Clip("crash", 2.0f), {});
  Frames(1);
  EXPECT_TRUE(source->isPlaying());

  // The game pauses all other audio; the music plays on and moves from song to song.
  AudioListener::pause = true;
  Frames(3);
  float crashAt = crash->time();
  // A song that ends leaves at most the rest of that frame silent: the next frame starts another.
  std::set<AudioClip*> heard;
  int silentFrames = 0, silentRun = 0, longestSilence = 0;
  for (int f = 0; f < 360; ++f) {  // six seconds, about twenty songs
    Frames(1);
    if (source->isPlaying()) {
      heard.insert(source->clip.get());
      silentRun = 0;
    } else {
      ++silentFrames;
      // The run is raised before it is compared, so one silent frame counts as 1.
      longestSilence = std::max(longestSilence, ++silentRun);
    }
  }
  // A song takes about 15 frames and is followed by one silent frame, so 360 frames hold roughly
  // 360 / 16 = 22 endings.
  EXPECT_GE(silentFrames, 20);  // that many songs came to their end
  EXPECT_EQ(longestSilence, 1);
  EXPECT_EQ(heard.size(), 3u);  // the songs are drawn at random from all of them
  EXPECT_FLOAT_EQ(crash->time(), crashAt);  // held by the pause
  AudioListener::pause = false;
  Frames(2);
  // The paused sound goes on from where it stopped, without being played again.
  EXPECT_GT(crash->time(), crashAt);
}

TEST(GameClipsTest, CrashesGrowStrongerAndEverySoundIsThere) {
  const GameClips& clips = GameClips::Get();
  ASSERT_GE(clips.crashes.size(), 4u);
  // The sum of squared samples grows with both loudness and length. It is added up in double so
  // that long clips keep their precision.
  auto energy = [](const AudioClip& clip) {
    double sum = 0;
    for (float s : clip.data()) sum += static_cast<double>(s) * s;
    return sum;
  };
  for (size_t i = 1; i < clips.crashes.size(); ++i) {
    // Crash clips are picked by index, with later ones for harder hits, so the list must be in
    // rising order. Equal lengths are allowed, equal energy is not.
    EXPECT_GT(energy(*clips.crashes[i]), energy(*clips.crashes[i - 1])) << i;
    EXPECT_GE(clips.crashes[i]->length(), clips.crashes[i - 1]->length()) << i;
  }
  for (const AudioClipPtr& clip : {clips.coin, clips.powerup, clips.crate, clips.whoosh, clips.click}) {
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.0f);
    EXPECT_GT(clip->Peak(), 0.05f) << clip->name();
    EXPECT_LE(clip->Peak(), 1.0f) << clip->name();
    EXPECT_LT(clip->length(), 1.5f) << clip->name();  // one-shots stay short
  }
  ASSERT_GE(clips.songs.size(), 2u);
  std::set<float> lengths;
  for (const AudioClipPtr& song : clips.songs) {
    EXPECT_GT(song->length(), 5.0f);
    EXPECT_GT(song->Peak(), 0.1f);
    lengths.insert(song->length());
  }
  // Equal lengths would merge in the set and make it smaller than the list.
  EXPECT_EQ(lengths.size(), clips.songs.size());  // different tempos
  // Repeated calls must return the same object, so the clips are shared and not built again.
  EXPECT_EQ(&GameClips::Get(), &clips);
}

}  // namespace
}  // namespace ovalon::test
