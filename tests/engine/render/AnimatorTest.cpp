/*
 * Drives a small three-state machine by whole frames and checks which state it stands in and what
 * its clip reports. SetUp builds the same graph for each test: a trigger leads from Hidden to
 * Showing, the clip's end leads on to Shown, and a bool pulls back to Hidden from any state.
 * Parameters take effect only when a frame runs, so tests set them first, then call Frames and
 * read the state.
 */
#include "engine/render/Animator.h"

#include <gtest/gtest.h>

#include "RenderTestSupport.h"

namespace ovalon::test {
namespace {

using Mode = AnimatorConditionMode;

class AnimatorTest : public RenderSceneTest {
 protected:
  void SetUp() override {
    RenderSceneTest::SetUp();
    animator = Make("panel")->AddComponent<Animator>();
    animator->AddState("Hidden");
    // The callback gets the clip's progress as a fraction of its 0.5 s, not in seconds: 0.25 s in,
    // it is handed 0.5.
    animator->AddState("Showing", 0.5f, [this](float t) { shown = t; });
    animator->AddState("Shown");
    animator->AddTransition("Hidden", "Showing", {{Mode::Trigger, "Show"}});
    animator->AddTransition("Showing", "Shown", {}, 1.0f);  // when the clip is over
    animator->AddTransition("*", "Hidden", {{Mode::If, "Closed"}});
  }
  static void Frames(int n) { Engine::RunFrames(n, kDt); }
  Animator* animator = nullptr;
  // Starts outside the clip's 0 to 1 range, so -1 later proves that the callback never ran.
  float shown = -1.0f;
};

TEST_F(AnimatorTest, ATriggerStartsTheClipWhichRunsOverItsLengthThenMovesOn) {
  Frames(3);
  EXPECT_EQ(animator->currentStateName(), "Hidden");
  animator->SetTrigger("Show");
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Showing");
  EXPECT_FALSE(animator->GetTrigger("Show"));  // used up
  EXPECT_EQ(shown, 0.0f);
  // The frame that entered the state reported 0; 15 more of 1/60 s make 0.25 s, half of the clip.
  Frames(15);  // 0.25 s
  EXPECT_NEAR(shown, 0.5f, 1e-3f);
  EXPECT_EQ(animator->currentStateName(), "Showing");
  // The frame that completes the clip both reports 1 and moves on, so the callback does not miss
  // its final value.
  Frames(15);
  EXPECT_EQ(shown, 1.0f);
  EXPECT_EQ(animator->currentStateName(), "Shown");
}

TEST_F(AnimatorTest, AResetTriggerIsNotTaken) {
  animator->SetTrigger("Show");
  animator->ResetTrigger("Show");
  Frames(2);
  EXPECT_EQ(animator->currentStateName(), "Hidden");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstWhileTheirBoolHolds) {
  animator->SetTrigger("Show");
  // Five frames leave the clip far from its end, so only the "*" transition can lead out of
  // Showing.
  Frames(5);
  ASSERT_EQ(animator->currentStateName(), "Showing");
  animator->SetBool("Closed", true);
  EXPECT_TRUE(animator->GetBool("Closed"));
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Hidden");
  animator->SetTrigger("Show");
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Showing");
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Hidden");  // pulled back at once while "Closed" holds
  animator->SetBool("Closed", false);
  animator->SetTrigger("Show");
  // One frame enters Showing and nine more play 0.15 s of 0.5 s, too short for the exit at the
  // clip's end.
  Frames(10);
  EXPECT_EQ(animator->currentStateName(), "Showing");
}

// Conditions of one transition must hold together: 6 is above 2 but not below 5 and the state
// stays, while 3 meets both. A failed Play returns false and leaves the state as it was.
TEST_F(AnimatorTest, FloatConditionsAndPlayJumpStraightToAState) {
  animator->AddTransition("Shown", "Hidden", {{Mode::Greater, "Speed", 2.0f}, {Mode::Less, "Speed", 5.0f}});
  ASSERT_TRUE(animator->Play("Shown"));
  EXPECT_FALSE(animator->Play("Missing"));
  animator->SetFloat("Speed", 6.0f);
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Shown");
  animator->SetFloat("Speed", 3.0f);
  Frames(1);
  EXPECT_EQ(animator->currentStateName(), "Hidden");
}

TEST_F(AnimatorTest, ADisabledAnimatorStandsStill) {
  animator->SetTrigger("Show");
  animator->SetEnabled(false);
  Frames(5);
  EXPECT_EQ(animator->currentStateName(), "Hidden");
  EXPECT_EQ(shown, -1.0f);
}

}  // namespace
}  // namespace ovalon::test
