#include "game/scoring/CounterText.h"

#include "game/data/NumberFormat.h"

namespace ovalon {

void CounterText::AppendGrouped(std::string& out, int64_t value) {
  const NumberCulture& culture = NumberFormat::culture();
  // Digits from the right, then copied out in order with a separator before every group of three.
  char digits[24];
  int n = 0;
  uint64_t v = value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (value < 0) out += culture.negativeSign;
  for (int i = n - 1; i >= 0; --i) {
    out += digits[i];
    if (i > 0 && i % 3 == 0) out += culture.groupSeparator;
  }
}

void CounterText::Set(std::string& out, const char* prefix, int64_t value, const char* suffix) {
  out.assign(prefix);
  AppendGrouped(out, value);
  out.append(suffix);
}

}  // namespace ovalon
