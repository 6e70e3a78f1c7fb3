// The kept fuzzing corpus, replayed through the fuzz target's entry point.
#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/SaveLoadEntry.h"
#include "tests/game/data/SaveTestSupport.h"

namespace ovalon {
namespace {

// Feeds each regular file of the corpus folder to SaveLoadOne and fails if an exception escapes,
// naming the file.
TEST(SaveCorpusTest, EveryKeptInputDecodesOrIsRefusedCleanly) {
  const std::filesystem::path corpus = std::filesystem::path(OVALON_SOURCE_DIR) / "fuzz/corpus/save_load";
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::vector<uint8_t> bytes = savetest::ReadBytes(entry.path().string());
    EXPECT_NO_THROW(fuzz::SaveLoadOne(bytes.data(), bytes.size()));
    ++count;
  }
  // With an empty folder the loop would pass without testing anything; a missing folder already
  // throws above.
  EXPECT_GT(count, 0u) << "no corpus in " << corpus;
}

}  // namespace
}  // namespace ovalon
