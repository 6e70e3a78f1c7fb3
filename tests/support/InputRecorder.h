#pragma once
// Writes every input event it is told as a line of text ("down 1 (10,20)", "key up 32"), for tests that
// check what an input source or queue reports, and in which order.
#include <string>
#include <vector>

#include "engine/input/InputSource.h"

namespace ovalon::test {

class InputRecorder : public InputEvents {
 public:
  std::vector<std::string> log;
  static std::string P(Vector2 p) { return "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")"; }
  void KeyDown(Key k) override { log.push_back("key down " + std::to_string(int(k))); }
  void KeyUp(Key k) override { log.push_back("key up " + std::to_string(int(k))); }
  void PointerDown(int id, Vector2 p) override { log.push_back("down " + std::to_string(id) + " " + P(p)); }
  void PointerMove(int id, Vector2 p) override { log.push_back("move " + std::to_string(id) + " " + P(p)); }
  void PointerUp(int id, Vector2 p) override { log.push_back("up " + std::to_string(id) + " " + P(p)); }
  void PointerCancel(int id) override { log.push_back("cancel " + std::to_string(id)); }
  void MouseMove(Vector2 p) override { log.push_back("mouse " + P(p)); }
  void MouseButton(int b, bool down) override { log.push_back("button " + std::to_string(b) + (down ? " down" : " up")); }
};

}  // namespace ovalon::test
