#pragma once
// One input as a data asset the game reads at start: the first byte picks the file (track, bodies, tuning,
// spawner, roster, fonts, sponsors), the rest is its text. It is written into a scratch assets folder and read
// by that file's own loader, as the gameplay scene reads it. A loader may refuse it with an AssetError; any
// other exception, a crash, a hang or a huge allocation is a finding. Shared by the fuzz target and the corpus
// replay test.
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Resources.h"
#include "game/data/Catalogue.h"
#include "game/scenes/SceneTuning.h"
#include "game/scenes/SpawnerTuning.h"

namespace ovalon::fuzz {

// A folder of its own for the process's inputs, removed when the process ends.
class ScratchAssets {
 public:
  ScratchAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ovalon-asset-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    m_dir = pattern;
  }
  ~ScratchAssets() {
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  const std::string& dir() const { return m_dir; }

 private:
  std::string m_dir;
};

inline constexpr std::array<const char*, 7> kAssetNames{"track",  "bodies", "tuning",  "spawner",
                                                         "roster", "fonts",  "sponsors"};

// Returns 0 (the fuzzer's convention).
inline int AssetLoadOne(const uint8_t* data, size_t size) {
  static const ScratchAssets scratch;
  if (size == 0) return 0;
  const size_t which = data[0] % kAssetNames.size();
  const std::string name = kAssetNames[which];
  {
    std::ofstream out(scratch.dir() + "/" + name + ".json", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const std::string oldRoot = Resources::root();
  Resources::SetRoot(scratch.dir());
  try {
    switch (which) {
      case 0: TrackTuning::Load(name); break;
      case 1: BodyCatalog::Load(name); break;
      case 2: GameTuning::Load(name); break;
      case 3: SpawnerTuning::Load(name); break;
      case 4: Catalogue::ParseRoster(Resources::Load(name), Resources::DisplayName(name)); break;
      case 5: Catalogue::ParseFonts(Resources::Load(name), Resources::DisplayName(name)); break;
      default: Catalogue::ParseSponsors(Resources::Load(name), Resources::DisplayName(name)); break;
    }
  } catch (const AssetError&) {
  }
  Resources::SetRoot(oldRoot);
  return 0;
}

}  // namespace ovalon::fuzz
