#pragma once
// Tests play the game's frame: they drain the main-thread queue until what they wait for has happened.
// The limit only keeps a broken test from hanging; nothing is measured.
#include <chrono>
#include <functional>
#include <thread>

#include "game/services/MainThreadQueue.h"

namespace ovalon::test {

inline bool PumpMainThreadUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MainThreadQueue::Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace ovalon::test
