#pragma once
// DES in CBC mode with PKCS#7 padding, the save file's cipher.
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace ovalon {

class CipherError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DesCipher {
 public:
  static constexpr size_t BLOCK = 8;
  // Throws CipherError for a weak key.
  static std::vector<uint8_t> Encrypt(const std::array<uint8_t, 8>& key, const std::array<uint8_t, 8>& iv,
                                      std::span<const uint8_t> plain);
  // Throws CipherError for a weak key, a length that is not a positive multiple of 8 or bad padding.
  static std::vector<uint8_t> Decrypt(const std::array<uint8_t, 8>& key, const std::array<uint8_t, 8>& iv,
                                      std::span<const uint8_t> cipher);
  // A cheap test of a key on a whole ciphertext, decrypting only its first and last blocks: false when the
  // first plain block is not `firstBlock` or the padding is bad, so that Decrypt would fail or give other data.
  static bool MightOpen(const std::array<uint8_t, 8>& key, const std::array<uint8_t, 8>& iv,
                        std::span<const uint8_t> cipher, const std::array<uint8_t, 8>& firstBlock);
};

}  // namespace ovalon
