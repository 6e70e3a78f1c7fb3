// SDL events as the engine's input: positions in drawable pixels from the bottom-left, small finger ids,
// no doubled touches, keys without auto-repeat, and the whole path through Input.
#include "engine/platform/SdlInput.h"
#include "support/InputRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace ovalon {
namespace {

using Recorder = test::InputRecorder;

// Feeds hand-made SDL events to SdlInput and compares what comes out with expected text. The
// builder functions zero an event and fill in just the fields a test needs; Feed passes a batch to
// Handle, then has one Poll replay the queue into a recorder whose log is compared line by line.
// Window size must be set before events with positions, since it gives the scale and the height
// for flipping y. The last test puts the same object behind Input and lets engine frames do the
// polling.
SDL_Event Motion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Button(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.which = which;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event KeyEvent(bool down, SDL_Keycode key, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// One call stands for one frame's events. Handle must return true even for events that leave no
// log entry, such as a key repeat. Finger and pointer state stays in the SdlInput between calls,
// so a later batch continues from the earlier one.
std::vector<std::string> Feed(SdlInput& in, std::initializer_list<SDL_Event> events) {
  for (const SDL_Event& e : events) EXPECT_TRUE(in.Handle(e));
  Recorder r;
  in.Poll(r);
  return r.log;
}

using Log = std::vector<std::string>;

TEST(SdlInput, MousePositionsAreDrawablePixelsFromTheBottomLeft) {
  SdlInput in;
  in.SetWindowSize(640, 360, 1280, 720);  // a high-density screen: two pixels per point
  // The scale is 1280 / 640 = 2 and y is flipped: (100, 50) becomes (200, 720 - 100) = (200, 620).
  // The release at (300, 10) has no motion event before it, yet the pointer is first moved to
  // (600, 700). SDL numbers the middle button 2 and the right one 3, while the engine uses 1 for
  // right and 2 for middle.
  EXPECT_EQ(Feed(in, {Motion(100, 50), Button(true, SDL_BUTTON_LEFT, 100, 50), Button(false, SDL_BUTTON_LEFT, 300, 10),
                      Button(true, SDL_BUTTON_RIGHT, 300, 10), Button(true, SDL_BUTTON_MIDDLE, 300, 10)}),
            (Log{"mouse (200,620)", "button 0 down", "mouse (600,700)", "button 0 up", "button 1 down", "button 2 down"}));
  // Moves between two frames collapse into the last one.
  EXPECT_EQ(Feed(in, {Motion(1, 1), Motion(2, 2), Motion(320, 180)}), (Log{"mouse (640,360)"}));
  // The mouse events SDL makes up from touches are not a second pointer.
  EXPECT_EQ(Feed(in, {Motion(5, 5, SDL_TOUCH_MOUSEID), Button(true, SDL_BUTTON_LEFT, 5, 5, SDL_TOUCH_MOUSEID)}), Log{});
}

TEST(SdlInput, FingersGetSmallIdsInOrderAndReuseThem) {
  SdlInput in;
  in.SetWindowSize(1280, 720, 1280, 720);
  // Finger positions are fractions of the window from the top: (0.25, 0.25) gives (320, 720 - 180)
  // = (320, 540). Lifting 1001 frees id 0, which 3003 then takes while 2002 keeps id 1. Finger
  // 4004 never went down, so its motion is dropped.
  EXPECT_EQ(Feed(in, {Finger(SDL_FINGERDOWN, 1001, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 2002, 0.5f, 1.0f),
                      Finger(SDL_FINGERMOTION, 1001, 0.5f, 0.5f), Finger(SDL_FINGERUP, 1001, 0.5f, 0.5f),
                      Finger(SDL_FINGERDOWN, 3003, 0.0f, 0.0f), Finger(SDL_FINGERMOTION, 4004, 0.1f, 0.1f)}),
            (Log{"down 0 (320,540)", "down 1 (640,0)", "move 0 (640,360)", "up 0 (640,360)", "down 0 (0,720)"}));
  // Losing focus lifts what is still down (its up events would never come).
  EXPECT_TRUE(in.Handle(Button(true, SDL_BUTTON_LEFT, 0, 0)));
  // Id 0 (finger 3003) and id 1 (finger 2002) are still down from the batch above. The cancels
  // join the queue behind the press, so the game sees the button go down before it goes up.
  in.CancelAll();
  Recorder r;
  in.Poll(r);
  EXPECT_EQ(r.log, (Log{"mouse (0,720)", "button 0 down", "cancel 0", "cancel 1", "button 0 up"}));
}

TEST(SdlInput, KeysWithoutAutoRepeat) {
  SdlInput in;
  const int space = static_cast<int>(Key::Space);
  // The press flagged as a repeat adds nothing, and Caps Lock maps to Key::None, so two entries
  // remain from four events.
  EXPECT_EQ(Feed(in, {KeyEvent(true, SDLK_SPACE), KeyEvent(true, SDLK_SPACE, true), KeyEvent(false, SDLK_SPACE),
                      KeyEvent(true, SDLK_CAPSLOCK)}),
            (Log{"key down " + std::to_string(space), "key up " + std::to_string(space)}));
  struct Case {
    SDL_Keycode sdl;
    Key key;
  } cases[] = {{SDLK_ESCAPE, Key::Escape}, {SDLK_AC_BACK, Key::Escape}, {SDLK_RETURN, Key::Enter},
               {SDLK_a, Key::A},           {SDLK_z, Key::Z},            {SDLK_0, Key::Alpha0},
               {SDLK_9, Key::Alpha9},      {SDLK_F11, Key::F11},        {SDLK_F12, Key::F12},
               {SDLK_LEFT, Key::Left},     {SDLK_RCTRL, Key::RightControl}, {SDLK_CAPSLOCK, Key::None}};
  // The table includes SDLK_AC_BACK, the back button on Android, which shares Escape with the
  // keyboard key.
  for (const Case& c : cases) EXPECT_EQ(SdlInput::KeyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  // False tells the caller that the event was not input and is still its to deal with.
  EXPECT_FALSE(in.Handle(window));
}

TEST(SdlInput, AFullQueueDropsAndCounts) {
  SdlInput in;
  // Presses and releases alternate so that no event is a repeat, and nothing polls in between, so
  // the last 10 find the queue full.
  for (int i = 0; i < SdlInput::kCapacity + 10; ++i) in.Handle(KeyEvent(i % 2 == 0, SDLK_SPACE));
  Recorder r;
  in.Poll(r);
  EXPECT_EQ(static_cast<int>(r.log.size()), SdlInput::kCapacity);
  EXPECT_EQ(in.droppedEvents(), 10);
}

TEST(SdlInput, ReachesTheGameThroughInput) {
  Engine::Reset();
  SdlInput in;
  in.SetWindowSize(800, 600, 800, 600);
  // Input is given the address of a local object, so the source is set back to null before the
  // test returns.
  Input::SetSource(&in);
  in.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f));
  in.Handle(KeyEvent(true, SDLK_SPACE));
  Engine::Frame(1.0 / 60);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 400.0f);
  // A quarter of the way down a 600-pixel window is 600 - 150 = 450 from the bottom.
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 450.0f);
  EXPECT_TRUE(Input::GetKeyDown(Key::Space));
  in.Handle(Finger(SDL_FINGERUP, 77, 0.5f, 0.25f));
  in.Handle(Motion(80, 60));
  in.Handle(Button(true, SDL_BUTTON_LEFT, 80, 60));
  Engine::Frame(1.0 / 60);
  // The finger has ended; the left button acts as a touch of its own.
  bool mouseTouch = false;
  // Searches by id because the ended finger may still be listed in this frame, so the mouse touch
  // has no fixed index.
  for (int i = 0; i < Input::touchCount(); ++i)
    if (Input::GetTouch(i).fingerId == Input::kMouseFingerId) {
      mouseTouch = true;
      EXPECT_FLOAT_EQ(Input::GetTouch(i).position.y, 540.0f);
    }
  EXPECT_TRUE(mouseTouch);
  // No key-up was sent, so Space is still held in the second frame, but its press counted as new
  // just in the first.
  EXPECT_TRUE(Input::GetKey(Key::Space));
  EXPECT_FALSE(Input::GetKeyDown(Key::Space));
  Input::SetSource(nullptr);
  Engine::Reset();
}

}  // namespace
}  // namespace ovalon
