// libFuzzer target: untrusted bytes through the save decoder (see SaveLoadEntry.h).
#include "fuzz/SaveLoadEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ovalon::fuzz::SaveLoadOne(data, size);
}
