// The simulator's parts: bots from their command-line names, the input timeline's file format, and the
// input source that turns the bots' answers into touches and keys for the engine's input.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "game/sim/Bot.h"
#include "game/sim/InputTimeline.h"
#include "game/sim/SimInput.h"

namespace ovalon {
namespace {

// A null name marks a spelling that Create must refuse. The match is exact, so a capital letter, a
// trailing space or characters after the number are refused. Both ends of the lane range, 0 and 1,
// are accepted. The name that comes back is written from the parsed number, so "lane:.25" returns
// as "lane:0.25".
TEST(Bots, NamesMakeBotsOrExplainWhyNot) {
  struct Case {
    const char* botName;
    const char* name;  // null: rejected
  } cases[] = {
      {"idle", "idle"},       {"hold", "hold"},     {"random", "random"}, {"lane:0.5", "lane:0.5"},
      {"lane:0", "lane:0"},   {"lane:1", "lane:1"}, {"lane:.25", "lane:0.25"},
      {"lane:", nullptr},     {"lane:1.5", nullptr}, {"lane:-0.1", nullptr}, {"lane:0.5x", nullptr},
      {"lane:nan", nullptr},  {"Idle", nullptr},    {"", nullptr},        {"hold ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.botName);
    // Fresh for each case, so a message left by an earlier refusal cannot satisfy the check below.
    std::string error;
    auto bot = Bot::Create(c.botName, 7, &error);
    if (c.name) {
      ASSERT_NE(bot, nullptr) << error;
      EXPECT_EQ(bot->name(), c.name);
    } else {
      EXPECT_EQ(bot, nullptr);
      EXPECT_FALSE(error.empty());
    }
  }
}

// The two views put width and widthAhead on opposite sides of the lane at 0.5, which shows which
// of them the lane bot follows: it presses at widthAhead 0.7 and lets go at 0.3.
TEST(Bots, EachBotPressesByItsRule) {
  BotView outside;
  outside.time = 1;
  outside.frame = 60;
  outside.carActive = true;
  outside.width = 0.3f;
  outside.widthAhead = 0.7f;
  BotView inside = outside;
  inside.width = 0.7f;
  inside.widthAhead = 0.3f;
  BotView noCar = outside;
  noCar.carActive = false;
  EXPECT_FALSE(IdleBot().Press(outside));
  EXPECT_TRUE(HoldBot().Press(inside));
  LaneBot lane(0.5f);
  EXPECT_TRUE(lane.Press(outside));
  EXPECT_FALSE(lane.Press(inside));
  // The widthAhead of 0.7 would call for a press, but without an active car there is none.
  EXPECT_FALSE(lane.Press(noCar));
  BotView onTheLine = outside;
  // The comparison is strict: exactly on the lane the bot does not press, although width is still
  // 0.3.
  onTheLine.widthAhead = 0.5f;
  EXPECT_FALSE(lane.Press(onTheLine));
}

// One bot answers 600 frames in order, ten seconds at 60 frames a second, giving one character per
// frame. The view carries only time and frame; the other fields keep their defaults.
std::string RandomPattern(uint64_t seed) {
  RandomBot bot(seed);
  std::string pattern;
  for (int frame = 0; frame < 600; ++frame) {
    BotView view;
    view.time = frame / 60.0;
    view.frame = frame;
    pattern += bot.Press(view) ? '1' : '0';
  }
  return pattern;
}

TEST(Bots, TheRandomBotIsAFunctionOfItsSeed) {
  std::string a = RandomPattern(1);
  EXPECT_EQ(RandomPattern(1), a);
  EXPECT_NE(RandomPattern(2), a);
  // Ten seconds hold both spells and several changes.
  EXPECT_NE(a.find('1'), std::string::npos);
  EXPECT_NE(a.find('0'), std::string::npos);
  int changes = 0;
  // Counts the places where neighbouring frames differ: "0110" would give 2.
  for (size_t i = 1; i < a.size(); ++i) changes += a[i] != a[i - 1];
  EXPECT_GE(changes, 4);
}

TEST(InputTimelineFile, RoundTripsAsRunLengths) {
  InputTimeline t;
  t.setup = {.mode = "Mirrex", .seed = -12, .dt = 1.0 / 60.0, .seconds = 12.5, .restart = true};
  t.bot = "lane:0.4";
  t.frames = {0, 0, 0, 1, 1, 2, 3, 3, 0};
  std::string text = t.ToText();
  // Each line is a value and how many frames it lasts, so the nine frames become five runs. The
  // closing 0 gets a run of its own and is not merged with the first.
  EXPECT_NE(text.find("\n0 3\n1 2\n2 1\n3 2\n0 1\nend\n"), std::string::npos) << text;
  InputTimeline back;
  std::string error;
  ASSERT_TRUE(back.FromText(text, &error)) << error;
  EXPECT_EQ(back.setup, t.setup);  // the dt exactly: it decides the frames
  EXPECT_EQ(back.bot, t.bot);
  EXPECT_EQ(back.frames, t.frames);
  EXPECT_EQ(back.At(3), 1);
  EXPECT_EQ(back.At(100), 0);  // nothing held past the end

  // Every field of the run setup comes back, the optional ones too.
  t.setup = {.mode = "Dustara", .seed = 7, .dt = 0.02, .seconds = 90, .restart = false, .resumeOnce = true,
             .cash = 20000};
  // back still holds the first timeline, so loading has to replace every field, for instance turn
  // restart off again.
  ASSERT_TRUE(back.FromText(t.ToText(), &error)) << error;
  EXPECT_EQ(back.setup, t.setup);

  // A timeline without frames is valid, and loading it clears the frames back held before.
  InputTimeline empty;
  ASSERT_TRUE(back.FromText(empty.ToText(), &error)) << error;
  EXPECT_EQ(back.setup, RunSetup{});
  EXPECT_TRUE(back.frames.empty());
}

// Recordings already on disk keep replaying: the file reads into the same run setup and is written back
// byte for byte.
TEST(InputTimelineFile, ARecordingKeepsItsTextAndItsRunSetup) {
  // This text has no resume_once or cash line. As it must be written back unchanged, the writer
  // has to leave those lines out when they hold their defaults.
  const std::string plain =
      "ovalon-input 1\nmode Dustara\nseed 2\ndt 0.016666666666666666\nseconds 60\nrestart 1\nbot random\n"
      "frames 4\n0 1\n1 3\nend\n";
  const std::string resumed =
      "ovalon-input 1\nmode Mirrex\nseed 5\ndt 0.02\nseconds 90.5\nrestart 0\nresume_once 1\ncash 50000\n"
      "bot lane:0.5\nframes 2\n0 2\nend\n";
  InputTimeline t;
  std::string error;
  ASSERT_TRUE(t.FromText(plain, &error)) << error;
  EXPECT_EQ(t.setup, (RunSetup{.mode = "Dustara", .seed = 2, .dt = 1.0 / 60.0, .seconds = 60, .restart = true}));
  EXPECT_EQ(t.bot, "random");
  EXPECT_EQ(t.frames, (std::vector<uint8_t>{0, 1, 1, 1}));
  EXPECT_EQ(t.ToText(), plain);
  // Loaded over the first recording, so its restart 1 has to give way to the 0 here.
  ASSERT_TRUE(t.FromText(resumed, &error)) << error;
  EXPECT_EQ(t.setup, (RunSetup{.mode = "Mirrex", .seed = 5, .dt = 0.02, .seconds = 90.5, .resumeOnce = true,
                               .cash = 50000}));
  EXPECT_EQ(t.ToText(), resumed);
}

TEST(InputTimelineFile, DamagedFilesAreRefusedAndLeaveTheTimelineAlone) {
  InputTimeline good;
  // Set so that the resume_once and cash lines appear in the text and can be damaged below.
  good.setup.resumeOnce = true;
  good.setup.cash = 5000;
  good.frames = {1, 1, 0};
  std::string text = good.ToText();
  // The text to replace must occur in the file: if find fails, std::string::replace throws. The
  // entries below therefore depend on the default mode, seed and seconds as ToText writes them.
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string s = text;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  // The runs "1 2" and "0 1" add up to 3 frames, so a header of 4 or 2 contradicts them. A button
  // value of 4, a run of zero frames and a run without a length are refused too.
  const std::string bad[] = {
      "",
      "ovalon-input 2\n",
      replace("mode Ovalon\n", ""),
      replace("seed 1", "seed one"),
      replace("dt ", "dt -"),
      replace("seconds 300", "seconds -1"),
      replace("seconds 300", "seconds 1e300"),
      replace("seconds 300", "seconds nan"),
      replace("seconds 300", "seconds "),
      replace("seed 1", "seed "),
      replace("restart 0", "restart yes"),
      replace("resume_once 1", "resume_once 2"),
      replace("cash 5000", "cash -5"),
      replace("cash 5000", "cash lots"),
      replace("frames 3", "frames 4"),
      replace("frames 3", "frames 2"),
      replace("1 2\n", "4 2\n"),
      replace("1 2\n", "1 0\n"),
      replace("1 2\n", "1\n"),
      replace("end\n", ""),
      replace("frames 3", "frames 99999999999"),
  };
  for (const std::string& s : bad) {
    SCOPED_TRACE(s);
    InputTimeline t;
    // A marker that must survive the refusal: a parser that filled the timeline as it read would
    // lose it on files damaged only near the end.
    t.frames = {2};
    std::string error;
    EXPECT_FALSE(t.FromText(s, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(t.frames, std::vector<uint8_t>{2});
  }
  InputTimeline t;
  std::string error;
  EXPECT_FALSE(t.Load("/nonexistent/ovalon/timeline.txt", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(SimInputSource, ButtonsReachTheEngineInputAsATouchAndTheSpaceBar) {
  // The engine and its input are shared by the whole process, so the test resets them before and
  // after.
  Engine::Reset();
  SimInput input;
  input.SetTouchPoint({640, 360});
  Input::SetSource(&input);
  Engine::Frame(1.0 / 60.0);
  // Setting the touch point alone puts no finger down.
  EXPECT_EQ(Input::touchCount(), 0);

  input.Set(SimButtons::Touch);
  Engine::Frame(1.0 / 60.0);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(640, 360));
  // Nothing is set between these two frames: the button stays held, and the phase moves from Began
  // to Stationary.
  Engine::Frame(1.0 / 60.0);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_FALSE(Input::GetKey(Key::Space));

  // Set replaces all the buttons, so the touch is released as the space bar goes down. The touch
  // is still reported for one frame, as Ended, and is gone in the next.
  input.Set(SimButtons::Space);
  Engine::Frame(1.0 / 60.0);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  Engine::Frame(1.0 / 60.0);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetKey(Key::Space));

  input.Set(0);
  Engine::Frame(1.0 / 60.0);
  EXPECT_FALSE(Input::GetKey(Key::Space));
  EXPECT_TRUE(Input::GetKeyUp(Key::Space));
  // input is a local that the engine reaches through a pointer, so it is detached before it goes
  // out of scope.
  Input::SetSource(nullptr);
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon
