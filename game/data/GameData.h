#pragma once
// GameData: the one store of everything that outlives a run (cash, high scores, statistics, ownership,
// upgrades, crates, daily reward, goals, settings, liveries). A process-wide static store of named values,
// loaded lazily on first use from the encrypted save file, written back whole when something changed, with a
// one-generation backup from which a damaged save is recovered. Everything runs on the main thread.
//
// Files, under Application::persistentDataPath():
//   "/.save/save.qd"          the save file
//   "/.save/save_backup.qd"   the save file as it stood before the latest save began
//
// Types for life: a key keeps the type of its first value. A typed getter meeting another type, and the
// matching setter before it changes anything, throw InvalidCastError.
//
// Hooks wired by the games service and the game flow (both optional; unset hooks do nothing / read mode 0):
//   GameData::SetLeaderboardReporter(fn)  fn(gameMode, score) is called by SetHighScore... before the score is
//                                          stored (gameMode 0 Ovalon, 1 Dustara, 2 Mirrex); the receiver maps
//                                          the mode to its leaderboard id and submits the score.
//   GameData::SetGameModeProvider(fn)     fn() gives the current game mode for the ...Current... operations.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "game/core/GameMode.h"
#include "game/data/DateTime.h"
#include "game/data/SaveValue.h"

namespace ovalon {

// The result of loading and saving.
enum class DataActionResult : int32_t { Success = 0, Fail = 1, NoAction = 2 };

// A key read or written as a type other than the one it holds.
class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A bad argument, e.g. deleting a key that is not there ("Key " + key + " was not found.").
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};
// An operation that needs a loaded store ("Data must be loaded before any operations can be performed.").
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class GameData {
 public:
  // Keys kept by the store itself.
  static constexpr const char* CASH_KEY = "Cash";
  static constexpr const char* MONEY_EARNED_KEY = "Stat.MoneyEarned";
  static constexpr const char* MONEY_SPENT_KEY = "Stat.MoneySpent";

  GameData() = delete;

  // --- typed access (each calls Load first; setters always mark the store dirty and save when autoSave) ---
  static bool HasKey(const std::string& key);
  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value, bool autoSave = false);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static void SetBool(const std::string& key, bool value, bool autoSave = false);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static void SetFloat(const std::string& key, float value, bool autoSave = false);
  static double GetDouble(const std::string& key, double defaultValue = 0.0);
  static void SetDouble(const std::string& key, double value, bool autoSave = false);
  // SetDouble(key, GetDouble(key) + amount) with one look-up of the key (time and distance are counted every
  // physics step).
  static void AddDouble(const std::string& key, double amount);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetString(const std::string& key, const std::string& value, bool autoSave = false);

  // Times are stored as round-trip text; an absent key, an empty text (or a text that does not parse) gives
  // the default, which is DateTime::MinValue() for the one-argument form.
  static DateTime GetTime(const std::string& key);
  static DateTime GetTime(const std::string& key, DateTime defaultValue);
  static void SetTime(const std::string& key, DateTime value, bool autoSave = false);

  // Components under key + "_0" .. "_3", each with its own default. Setters save once at the end.
  static void GetFloat2(const std::string& key, float& x, float& y, float defaultX = 0, float defaultY = 0);
  static void GetFloat3(const std::string& key, float& x, float& y, float& z, float defaultX = 0,
                        float defaultY = 0, float defaultZ = 0);
  static void GetFloat4(const std::string& key, float& x, float& y, float& z, float& w, float defaultX = 0,
                        float defaultY = 0, float defaultZ = 0, float defaultW = 0);
  static void SetFloat2(const std::string& key, float x, float y, bool autoSave = false);
  static void SetFloat3(const std::string& key, float x, float y, float z, bool autoSave = false);
  static void SetFloat4(const std::string& key, float x, float y, float z, float w, bool autoSave = false);

  static Vector2 GetVector2(const std::string& key, Vector2 defaultValue = {});
  static Vector3 GetVector3(const std::string& key, Vector3 defaultValue = {});
  static Vector4 GetVector4(const std::string& key, Vector4 defaultValue = {});
  static void SetVector2(const std::string& key, Vector2 value, bool autoSave = false);
  static void SetVector3(const std::string& key, Vector3 value, bool autoSave = false);
  static void SetVector4(const std::string& key, Vector4 value, bool autoSave = false);

  // Four components (r, g, b, a); default transparent black.
  static Color GetColor(const std::string& key, Color defaultValue = Color::clear());
  static void SetColor(const std::string& key, Color value, bool autoSave = false);
  // Three components (r, g, b); alpha always reads 1. Default opaque black.
  static Color GetSolidColor(const std::string& key, Color defaultValue = Color::black());
  static void SetSolidColor(const std::string& key, Color value, bool autoSave = false);

  // + 1, stopping at the largest int (as all arithmetic on stored counts and amounts does).
  static void IncrementInt(const std::string& key, bool autoSave = false);
  // key's int + amount, saturating at the int's limits.
  static void AddInt(const std::string& key, int amount, bool autoSave = false);
  static int SaturatingAdd(int a, int b);
  // Throws ArgumentError "Key <key> was not found." for an absent key, changing nothing.
  static void DeleteKey(const std::string& key, bool autoSave = false);
  static void DeleteAll(bool autoSave = false);

  // --- the whole store ---
  static DataActionResult Load();
  static DataActionResult Save();
  // Save, then forget the contents and the flags; returns the save's result.
  static DataActionResult Unload();
  // The store serialised (not encrypted): the cloud saved game's bytes. Throws InvalidOperationError when
  // the store is not loaded.
  static std::vector<uint8_t> GetBytes();
  // Replaces the store by the dictionary in the bytes, marks it dirty and saves. Throws
  // InvalidOperationError when not loaded, NrbfError (nothing changed) when the bytes do not decode.
  static void LoadFromBytes(std::span<const uint8_t> bytes);
  static bool isDirty();
  static bool isLoaded();

  // What went wrong with the save files, for the player and the log (empty when nothing did). A failed save
  // sets saveProblem() (the cause, e.g. "Could not write .../save.qd.tmp: No space left on device") until a
  // save succeeds; a load that had to set a damaged file aside, or found none it could read, sets
  // loadProblem(). playerNotice() is the short text the menus show: the save problem first.
  static const std::string& saveProblem();
  static const std::string& loadProblem();
  static const std::string& playerNotice();
  // Read access to the whole dictionary (the save tool, tests). Calls Load first.
  static const SaveDictionary& Data();

  // --- cash (key "Cash") ---
  static int GetCash();  // never below 0
  static void SetCash(int value);
  static void AddCash(int value);     // also Stat.MoneyEarned + value; saves
  static void RemoveCash(int value);  // also Stat.MoneyEarned - value; saves
  static bool CanBuy(int price);
  static bool MakePurchase(int price);  // false and nothing changed when cash - price < 0

  // --- high scores, one per game mode (under the mode's key: "HIGH_SCORE_OVALON" ...) ---
  static int GetHighScore(GameMode mode);
  static void SetHighScore(GameMode mode, int score);
  // Keeps the score when it beats the mode's high score.
  static void SubmitScore(GameMode mode, int score);
  // The same for the current game mode.
  static int GetCurrentHighScore() { return GetHighScore(CurrentMode()); }
  static void SetCurrentHighScore(int score) { SetHighScore(CurrentMode(), score); }
  static void SubmitCurrentScore(int score) { SubmitScore(CurrentMode(), score); }

  // --- hooks ---
  using LeaderboardReporter = std::function<void(GameMode gameMode, int score)>;
  static void SetLeaderboardReporter(LeaderboardReporter reporter);
  using GameModeProvider = std::function<GameMode()>;
  static void SetGameModeProvider(GameModeProvider provider);
  // The provider's mode (Ovalon without one).
  static GameMode CurrentMode();

  // --- files ---
  static std::string rootPath();    // persistent data folder + "/.save"
  static std::string savePath();    // root + "/save.qd"
  static std::string backupPath();  // root + "/save_backup.qd"

  // Forgets the contents and flags without saving, as a fresh process would start (tests, tools).
  static void ResetForTesting();
};

}  // namespace ovalon
