#pragma once
// The values the game accepts under the keys it knows (game/data/SaveKeys.h, the store's own keys and the
// statistics): the type each key holds for life, and the counts that cannot be negative. ovalon-save's pack
// refuses a dictionary the game would fail on, naming the key. Keys the game does not know pass as they are.
#include <string>

#include "game/data/SaveValue.h"

namespace ovalon {

// "" when the game accepts `value` under `key`, else the problem: "key \"Cash\": ...".
std::string CheckSaveEntry(const std::string& key, const SaveValue& value);

}  // namespace ovalon
