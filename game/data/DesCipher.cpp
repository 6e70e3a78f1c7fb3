/*
 * Encrypts, decrypts and tests ciphertexts with nettle's DES. Encrypt and Decrypt run nettle's CBC
 * over the whole buffer, while MightOpen undoes the chaining by hand for two blocks and applies
 * the same length and padding rules.
 */
#include "game/data/DesCipher.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

namespace ovalon {

namespace {
// These two give the DES functions the untyped context parameter that nettle's CBC calls expect.
void EncryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  des_encrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}
void DecryptBlocks(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
  des_decrypt(static_cast<const des_ctx*>(ctx), length, dst, src);
}

void SetKey(des_ctx& ctx, const std::array<uint8_t, 8>& key) {
  // des_set_key returns 0 for a weak key.
  if (!des_set_key(&ctx, key.data())) throw CipherError("Specified key is a known weak key for 'DES'");
}
}  // namespace

std::vector<uint8_t> DesCipher::Encrypt(const std::array<uint8_t, 8>& key, const std::array<uint8_t, 8>& iv,
                                        std::span<const uint8_t> plain) {
  des_ctx ctx;
  SetKey(ctx, key);
  // Padding is added even to whole blocks, so that the last byte is a count to remove: 13 bytes
  // get 3, 16 bytes get 8.
  size_t pad = BLOCK - plain.size() % BLOCK;
  std::vector<uint8_t> out(plain.size() + pad);
  std::copy(plain.begin(), plain.end(), out.begin());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(plain.size()), out.end(), static_cast<uint8_t>(pad));
  // CBC overwrites its chaining block as it runs, so it gets a copy of the iv.
  std::array<uint8_t, BLOCK> chain = iv;
  cbc_encrypt(&ctx, EncryptBlocks, BLOCK, chain.data(), out.size(),
              out.data(), out.data());
  return out;
}

std::vector<uint8_t> DesCipher::Decrypt(const std::array<uint8_t, 8>& key, const std::array<uint8_t, 8>& iv,
                                        std::span<const uint8_t> cipher) {
  if (cipher.empty() || cipher.size() % BLOCK != 0) throw CipherError("Length of the data to decrypt is invalid.");
  des_ctx ctx;
  SetKey(ctx, key);
  std::vector<uint8_t> out(cipher.size());
  std::array<uint8_t, BLOCK> chain = iv;
  cbc_decrypt(&ctx, DecryptBlocks, BLOCK, chain.data(), cipher.size(),
              out.data(), cipher.data());
  uint8_t pad = out.back();
  bool ok = pad >= 1 && pad <= BLOCK;
  // The output holds at least 8 bytes and pad is at most 8, so the index stays inside.
  for (size_t i = 0; ok && i < pad; ++i) ok = out[out.size() - 1 - i] == pad;
  if (!ok) throw CipherError("Padding is invalid and cannot be removed.");
  out.erase(out.end() - pad, out.end());
  return out;
}

bool DesCipher::MightOpen(const std::array<uint8_t, 8>& key, const std::array<uint8_t, 8>& iv,
                          std::span<const uint8_t> cipher, const std::array<uint8_t, 8>& firstBlock) {
  if (cipher.empty() || cipher.size() % BLOCK != 0) return false;
  des_ctx ctx;
  // A weak key is a plain "no" here, not an exception.
  if (!des_set_key(&ctx, key.data())) return false;
  uint8_t first[BLOCK], last[BLOCK];
  des_decrypt(&ctx, BLOCK, first, cipher.data());
  for (size_t i = 0; i < BLOCK; ++i)
    if ((first[i] ^ iv[i]) != firstBlock[i]) return false;
  des_decrypt(&ctx, BLOCK, last, cipher.data() + cipher.size() - BLOCK);
  // CBC combines each decrypted block with the ciphertext block before it; a single block has only
  // the iv.
  const uint8_t* chain = cipher.size() == BLOCK ? iv.data() : cipher.data() + cipher.size() - 2 * BLOCK;
  for (size_t i = 0; i < BLOCK; ++i) last[i] ^= chain[i];
  uint8_t pad = last[BLOCK - 1];
  if (pad < 1 || pad > BLOCK) return false;
  for (size_t i = 0; i < pad; ++i)
    if (last[BLOCK - 1 - i] != pad) return false;
  return true;
}

}  // namespace ovalon
