// The kept fuzzing corpus of the data assets, replayed through the fuzz target's entry point: every input
// loads or is refused with an AssetError.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/AssetLoadEntry.h"
#include "game/core/GameMode.h"

namespace ovalon {
namespace {

TEST(AssetCorpusTest, EveryKeptInputLoadsOrIsRefusedCleanly) {
  const std::filesystem::path corpus = std::filesystem::path(OVALON_SOURCE_DIR) / "fuzz/corpus/asset_load";
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NO_THROW(fuzz::AssetLoadOne(bytes.data(), bytes.size()));
    ++count;
  }
  EXPECT_GT(count, 0u) << "no corpus in " << corpus;
  GameModes::Load();  // the inputs' tuning may have replaced the modes' records
}

}  // namespace
}  // namespace ovalon
