// libFuzzer target: untrusted bytes as the game's data assets (see AssetLoadEntry.h).
#include "fuzz/AssetLoadEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ovalon::fuzz::AssetLoadOne(data, size);
}
