// The save format against the platform runtime's own binary formatter and DES (under mono): what it writes we
// read, what we write it reads, and our stream is byte for byte the one it writes for the same dictionary.
#include "game/data/Nrbf.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

using savetest::Mono;
using savetest::ReadBytes;
using savetest::SameEntries;

class MonoInteropTest : public savetest::SaveStoreTest {};

SaveDictionary Mixed(size_t count) {
  SaveDictionary d;
  for (size_t i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: d.Add("Stat." + n, static_cast<int32_t>(i * 7919)); break;
      case 1: d.Add("OWNS_CAR_" + n, i % 4 == 1); break;
      case 2: d.Add("Livery." + n + "_0", static_cast<float>(i) * 0.1f); break;
      case 3: d.Add("Time." + n, static_cast<double>(i) / 3.0); break;
      case 4: d.Add("Text." + n, "value " + n); break;
      default: d.Add("Blank." + n, std::string()); break;
    }
  }
  return d;
}

TEST_F(MonoInteropTest, OurStreamIsTheRuntimeStreamByteForByte) {
  OVALON_REQUIRE_MONO();
  // Sizes around the runtime's bucket growth (3, 7, 17, 37, 89 ...) and a full save's worth.
  std::vector<std::pair<std::string, SaveDictionary>> cases = {
      {"empty", SaveDictionary()}, {"every type", savetest::EveryTypeDictionary()}};
  for (size_t n : {1u, 3u, 4u, 7u, 8u, 17u, 18u, 90u, 5000u}) cases.emplace_back(std::to_string(n), Mixed(n));
  for (const auto& [name, dict] : cases) {
    SCOPED_TRACE(name);
    std::string file = dir() + "/mono.bin";
    Mono::Call("plain-write '" + file + "'", Mono::Lines(dict));
    std::vector<uint8_t> theirs = ReadBytes(file);
    std::vector<uint8_t> ours = WriteNrbfDictionary(dict);
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "streams differ";
    EXPECT_TRUE(SameEntries(ReadNrbfDictionary(theirs), dict));
  }
}

TEST_F(MonoInteropTest, StoreLoadsASaveTheRuntimeWrote) {
  OVALON_REQUIRE_MONO();
  // An identifier whose first character is not ASCII exercises the '?' rule on both sides.
  for (std::string identifier : {"3f2a-device", "\xC3\xA9quipe-7"}) {
    SCOPED_TRACE(identifier);
    Restart();
    Prefs::SetString(KeyMaterial::PREF_KEY, identifier);
    SaveDictionary dict = savetest::EveryTypeDictionary();
    // NaNs of both signs with payloads, quiet and signalling.
    dict.Add("NaN.f", std::bit_cast<float>(0xFFC0BEEFu));
    dict.Add("NaN.s", std::bit_cast<float>(0x7F800001u));
    dict.Add("NaN.d", std::bit_cast<double>(0xFFF80000DEADBEEFull));
    std::filesystem::create_directories(GameData::rootPath());
    Mono::Call("save-write '" + GameData::savePath() + "' " + Mono::CipherArgs(identifier), Mono::Lines(dict));
    const std::vector<uint8_t> theirs = ReadBytes(GameData::savePath());
    ASSERT_EQ(GameData::Load(), DataActionResult::Success);
    EXPECT_TRUE(SameEntries(GameData::Data(), dict));
    EXPECT_EQ(GameData::GetCash(), 1234567);
    EXPECT_EQ(GameData::GetString("SelectedCar"), "5f0c8a2e-8c1b-4a7e-9d0f-1b2c3d4e5f60");
    // Written back unchanged, it is their file byte for byte.
    GameData::SetCash(1234567);
    ASSERT_EQ(GameData::Save(), DataActionResult::Success);
    EXPECT_TRUE(ReadBytes(GameData::savePath()) == theirs);
  }
}

TEST_F(MonoInteropTest, RuntimeLoadsASaveTheStoreWrote) {
  OVALON_REQUIRE_MONO();
  const std::string identifier = "b9c1-this-device";
  Prefs::SetString(KeyMaterial::PREF_KEY, identifier);
  SaveDictionary dict = savetest::EveryTypeDictionary();
  GameData::Load();
  GameData::LoadFromBytes(WriteNrbfDictionary(dict));
  ASSERT_FALSE(GameData::isDirty());
  std::string printed = Mono::Call("save-read '" + GameData::savePath() + "' " + Mono::CipherArgs(identifier));
  EXPECT_EQ(printed, Mono::Lines(dict));

  // The cloud form: the bytes alone, not encrypted.
  std::string file = dir() + "/cloud.bin";
  savetest::WriteBytes(file, GameData::GetBytes());
  EXPECT_EQ(Mono::Call("plain-read '" + file + "'"), Mono::Lines(dict));
}

TEST_F(MonoInteropTest, TypedSettersProduceTheRuntimeTypes) {
  OVALON_REQUIRE_MONO();
  const std::string identifier = "c0ffee";
  Prefs::SetString(KeyMaterial::PREF_KEY, identifier);
  GameData::SetInt("Cash", 500);
  GameData::SetBool("OWNS_FONT_Blocky", true);
  GameData::SetFloat("Audio.Gameplay.Volume", -3.25f);
  GameData::SetDouble("Stat.DistanceDriven", 16093.44);
  GameData::SetString("SelectedCar", "");
  GameData::SetTime("LastDailyReward", DateTime::FromParts(2024, 1, 1, 12, 0, 0, 0, DateTimeKind::Utc));
  GameData::SetSolidColor("car_Primary", Color(0.25f, 0.5f, 1.0f, 0.2f));
  ASSERT_EQ(GameData::Save(), DataActionResult::Success);
  std::string printed = Mono::Call("save-read '" + GameData::savePath() + "' " + Mono::CipherArgs(identifier));
  EXPECT_EQ(printed, Mono::Lines(GameData::Data()));
  EXPECT_NE(printed.find("s " + Mono::Hex("LastDailyReward") + " " + Mono::Hex("2024-01-01T12:00:00.0000000Z")),
            std::string::npos);
}

}  // namespace
}  // namespace ovalon
