#pragma once
// One input through the save decoder, the way the game meets untrusted bytes: as a cloud copy (plain
// stream), as a save file (DES, then the stream), and as a plain stream that went through the cipher.
// Anything decoded must survive being written and read again unchanged. Shared by the fuzz target and the
// corpus replay test.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "game/data/DesCipher.h"
#include "game/data/KeyMaterial.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveFile.h"

namespace ovalon::fuzz {

inline bool SameBits(const SaveDictionary& a, const SaveDictionary& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto& [ka, va] = a.entries()[i];
    const auto& [kb, vb] = b.entries()[i];
    if (ka != kb || va.index() != vb.index()) return false;
    if (const float* f = std::get_if<float>(&va)) {
      if (std::memcmp(f, &std::get<float>(vb), sizeof(float)) != 0) return false;
    } else if (const double* d = std::get_if<double>(&va)) {
      if (std::memcmp(d, &std::get<double>(vb), sizeof(double)) != 0) return false;
    } else if (!(va == vb)) {
      return false;
    }
  }
  return true;
}

inline void CheckRoundTrip(const SaveDictionary& d) {
  if (!SameBits(ReadNrbfDictionary(WriteNrbfDictionary(d)), d)) std::abort();
}

// Returns 0 (the fuzzer's convention); aborts on a finding. Errors other than a clean refusal escape.
inline int SaveLoadOne(const uint8_t* data, size_t size) {
  static const KeyMaterial key = KeyMaterial::FromIdentifier("fuzz", SaveCipherSettings{});
  std::span<const uint8_t> input(data, size);
  bool plainOk = false;
  SaveDictionary plain;
  try {
    plain = ReadNrbfDictionary(input);
    plainOk = true;
    CheckRoundTrip(plain);
  } catch (const NrbfError&) {
  }
  try {
    CheckRoundTrip(SaveFile::Decode(input, key));
  } catch (const NrbfError&) {
  } catch (const CipherError&) {
  }
  // Through the cipher and back, the stream must decode exactly as it does in the clear.
  std::vector<uint8_t> sealed = DesCipher::Encrypt(key.key, key.iv, input);
  try {
    SaveDictionary opened = SaveFile::Decode(sealed, key);
    if (!plainOk || !SameBits(opened, plain)) std::abort();
  } catch (const NrbfError&) {
    if (plainOk) std::abort();
  }
  return 0;
}

}  // namespace ovalon::fuzz
