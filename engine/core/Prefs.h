#pragma once
// A small key/value store in a file of the data folder ("prefs.json"), for the few values kept outside the
// save file. A damaged file is reported in the log and read as empty; it never stops the game.
#include <map>
#include <string>
#include <variant>

namespace ovalon {

class Prefs {
 public:
  static bool HasKey(const std::string& key);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Writes the store to its file now (setters write through as well).
  static void Save();
  // Forgets what was read so that the next access reads the file again (tests, a changed data folder).
  static void Reload();
  static std::string filePath();
};

}  // namespace ovalon
