#pragma once
// The save file's key material. The 8-byte key table and the 10-byte IV table are a setting of the game
// (SaveCipherSettings, with built-in defaults); the device's identifier, kept in the preferences under
// "cryptoKey", fills the key's third byte and the IV's sixth byte with its first ASCII byte ('?' when the
// first character is not ASCII). The cipher uses the first 8 bytes of the IV.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ovalon {

struct SaveCipherSettings {
  static constexpr size_t KEY_SIZE = 8;
  static constexpr size_t IV_SIZE = 10;
  static constexpr size_t KEY_REPLACED_INDEX = 2;
  static constexpr size_t IV_REPLACED_INDEX = 5;

  std::array<uint8_t, KEY_SIZE> keyTable{0x4F, 0x56, 0x00, 0x4C, 0x4E, 0x9A, 0x3D, 0xC1};
  std::array<uint8_t, IV_SIZE> ivTable{0x21, 0x7E, 0xB3, 0x08, 0x5C, 0x00, 0x91, 0xE4, 0x6A, 0x17};

  // The settings in use (the defaults unless replaced).
  static const SaveCipherSettings& Current();
  static void SetCurrent(const SaveCipherSettings& settings);
};

struct KeyMaterial {
  std::array<uint8_t, 8> key{};
  std::array<uint8_t, 8> iv{};

  // The byte the identifier contributes: its first character if ASCII, '?' otherwise.
  static uint8_t IdentifierByte(std::string_view identifier);
  static KeyMaterial FromIdentifier(std::string_view identifier,
                                    const SaveCipherSettings& settings = SaveCipherSettings::Current());
  // The key material of one identifier byte: every key the game can have made with these settings is one
  // of the 128 of FromByte(0) .. FromByte(127).
  static KeyMaterial FromByte(uint8_t identifierByte,
                              const SaveCipherSettings& settings = SaveCipherSettings::Current());
  static constexpr int BYTE_COUNT = 128;
  // The identifier kept under "cryptoKey", set first to the device identifier when absent (or empty).
  // (Defined with the store, GameData.cpp.)
  static std::string DeviceIdentifier();
  static KeyMaterial ForThisDevice() { return FromIdentifier(DeviceIdentifier()); }

  static constexpr const char* PREF_KEY = "cryptoKey";
};

}  // namespace ovalon
