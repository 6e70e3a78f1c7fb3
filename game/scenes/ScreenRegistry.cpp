/*
 * Holds the menu's screens in one table that Find searches by name and Names lists after the two
 * fixed screens.
 */
#include "game/scenes/ScreenRegistry.h"

#include "game/scenes/SettingsScreen.h"
#include "game/scenes/StatisticsScreen.h"

namespace ovalon {

const std::vector<ScreenEntry>& ScreenRegistry::Entries() {
  // Built on the first call and never changed, so pointers from Find stay valid.
  static const std::vector<ScreenEntry> entries = {
      {"Statistics", "Statistics", StatisticsScreen::Build},
      {"Settings", "Settings", SettingsScreen::Build},
  };
  return entries;
}

const ScreenEntry* ScreenRegistry::Find(std::string_view name) {
  for (const ScreenEntry& e : Entries())
    if (e.name == name) return &e;
  // The title and the main menu are not entries, so they give null too.
  return nullptr;
}

std::vector<std::string> ScreenRegistry::Names() {
  std::vector<std::string> names{std::string(kTitle), std::string(kMainMenu)};
  for (const ScreenEntry& e : Entries()) names.push_back(e.name);
  return names;
}

}  // namespace ovalon
