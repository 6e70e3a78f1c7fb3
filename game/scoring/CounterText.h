#pragma once
// Whole numbers for the run's counters and messages, written with the game culture's group separators
// ("12,345") into a string the caller keeps, so that a counter updated every frame reuses its buffer.
#include <cstdint>
#include <string>

namespace ovalon {

class CounterText {
 public:
  // Appends `value` with group separators ("N0" of a whole number).
  static void AppendGrouped(std::string& out, int64_t value);
  // Replaces `out` by prefix + value + suffix.
  static void Set(std::string& out, const char* prefix, int64_t value, const char* suffix = "");
};

}  // namespace ovalon
