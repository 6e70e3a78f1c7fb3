/*
 * Builds the save cipher's key and IV by copying the tables of the given settings and overwriting
 * one byte in each with the same identifier byte. The process-wide settings are one static object,
 * replaced as a whole.
 */
#include "game/data/KeyMaterial.h"

namespace ovalon {

namespace {
SaveCipherSettings& Settings() {
  static SaveCipherSettings settings;
  return settings;
}
}  // namespace

const SaveCipherSettings& SaveCipherSettings::Current() { return Settings(); }
void SaveCipherSettings::SetCurrent(const SaveCipherSettings& settings) { Settings() = settings; }

uint8_t KeyMaterial::IdentifierByte(std::string_view identifier) {
  // The text is UTF-8: a first byte at or above 0x80 starts a character outside ASCII.
  if (identifier.empty()) return '?';
  // Plain char may be signed; without the cast, 0xC3 would be negative and pass as ASCII.
  auto first = static_cast<uint8_t>(identifier.front());
  return first < 0x80 ? first : static_cast<uint8_t>('?');
}

KeyMaterial KeyMaterial::FromIdentifier(std::string_view identifier, const SaveCipherSettings& settings) {
  return FromByte(IdentifierByte(identifier), settings);
}

KeyMaterial KeyMaterial::FromByte(uint8_t b, const SaveCipherSettings& settings) {
  KeyMaterial km;
  km.key = settings.keyTable;
  km.key[SaveCipherSettings::KEY_REPLACED_INDEX] = b;
  std::array<uint8_t, SaveCipherSettings::IV_SIZE> iv = settings.ivTable;
  iv[SaveCipherSettings::IV_REPLACED_INDEX] = b;
  // The count comes from km.iv, so IV_SIZE must not be smaller than that.
  for (size_t i = 0; i < km.iv.size(); ++i) km.iv[i] = iv[i];
  return km;
}

}  // namespace ovalon
