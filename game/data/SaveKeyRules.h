#pragma once
// The values the game accepts under the keys it knows (SaveKeys.h, the store's own keys and the statistics):
// the type each key holds for life, and the counts that cannot be negative. The store and ovalon-save apply
// the same rules: a save whose known key holds another type is a damaged save (the load tries the other copy,
// and where both hold it wrongly the key reads as its default); pack refuses to write one. Keys the game
// does not know pass as they are.
#include <string>

#include "game/data/SaveValue.h"

namespace ovalon {

// "" when the game reads `value` under `key`, else the problem: "key \"Cash\": ...". With `forWriting`,
// also a negative count (the game reads one, as 0, but writes none of its own).
std::string CheckSaveEntry(const std::string& key, const SaveValue& value, bool forWriting = false);

}  // namespace ovalon
