/*
 * Holds the game's saved values in one dictionary in memory, read from disk at the first access.
 * Typed getters and setters go through Get, Set and SetFloats, which refuse a value of another
 * type; writing marks the store dirty, and Save writes a dirty store only. Load reads both the
 * save and its backup, picks one, keeps damaged files aside and repairs a missing save. Times,
 * vectors, colours, cash and high scores are all built on the typed values. Problems with the
 * files are logged and kept as text for the player rather than thrown.
 */
#include "game/data/GameData.h"

#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "game/data/KeyMaterial.h"
#include "game/data/Nrbf.h"
#include "game/data/SaveFile.h"
#include "game/data/SaveKeyRules.h"
#include "game/data/SaveReading.h"

namespace ovalon {

namespace {

struct Store {
  SaveDictionary data;
  // True while data may differ from the files; Save does nothing without it.
  bool dirty = false;
  bool loaded = false;
  // saveProblem is empty unless the latest attempt to write failed, which is how Save tells the
  // first failure of a run from the later ones.
  std::string saveProblem, loadProblem;
  GameData::LeaderboardReporter reporter;
  GameData::GameModeProvider modeProvider;
};

// Built at the first call, so it does not depend on the order in which static objects are
// initialised.
Store& S() {
  static Store store;
  return store;
}

[[noreturn]] void InvalidCast() { throw InvalidCastError("Specified cast is not valid."); }

// For the whole-store calls, which demand an earlier Load instead of loading by themselves.
void RequireLoaded() {
  if (!S().loaded) throw InvalidOperationError("Data must be loaded before any operations can be performed.");
}

// The value of `key` as T, or `fallback` when absent; another type is an invalid cast.
template <typename T>
T Get(const std::string& key, const T& fallback) {
  // Costs little after the first access, when Load returns at once.
  GameData::Load();
  const SaveValue* v = S().data.Find(key);
  if (!v) return fallback;
  // Nothing is converted: a key stored as an int and read as a float throws.
  const T* typed = std::get_if<T>(v);
  if (!typed) InvalidCast();
  return *typed;
}

// Throws unless `key` is absent or holds a T.
template <typename T>
void CheckType(const std::string& key) {
  const SaveValue* v = S().data.Find(key);
  if (v && !std::holds_alternative<T>(*v)) InvalidCast();
}

template <typename T>
void Set(const std::string& key, T value, bool autoSave) {
  GameData::Load();
  // A key keeps its type until it is deleted. The test comes after Load, which brings in the
  // existing keys, and before the write, so a refusal changes nothing.
  CheckType<T>(key);
  // A key already there is written in place: no copy of the key (the statistics counted every physics step
  // write this way without allocating).
  if (SaveValue* existing = S().data.Find(key)) *existing = SaveValue(std::move(value));
  else S().data.Set(key, SaveValue(std::move(value)));
  S().dirty = true;
  if (autoSave) GameData::Save();
}

// Gives "pos_1" for "pos" and index 1; the single digit limits the index to 0 through 9.
std::string Component(const std::string& key, int index) { return key + "_" + static_cast<char>('0' + index); }

void SetFloats(const std::string& key, std::initializer_list<float> values, bool autoSave) {
  GameData::Load();
  // All components are checked before the first is written, so that a wrong type cannot leave a
  // half-changed vector.
  for (int i = 0; i < static_cast<int>(values.size()); ++i) CheckType<float>(Component(key, i));
  int i = 0;
  for (float v : values) S().data.Set(Component(key, i++), v);
  S().dirty = true;
  if (autoSave) GameData::Save();
}

void Report(GameMode mode, int score) {
  if (S().reporter) S().reporter(mode, score);
}

}  // namespace

// The identifier behind the key material lives with the store (it needs the engine's preferences); the rest
// of KeyMaterial is plain data and code.
std::string KeyMaterial::DeviceIdentifier() {
  std::string id = Prefs::HasKey(PREF_KEY) ? Prefs::GetString(PREF_KEY) : std::string();
  if (id.empty()) {
    // An empty identifier has no first byte: it is replaced like a missing one, or no save could ever be made.
    id = Application::deviceUniqueIdentifier();
    // Stored so that later starts get the same identifier, and with it the same key byte.
    Prefs::SetString(PREF_KEY, id);
  }
  return id;
}

// --- typed access ---

bool GameData::HasKey(const std::string& key) {
  Load();
  return S().data.Contains(key);
}

int GameData::GetInt(const std::string& key, int defaultValue) { return Get<int32_t>(key, defaultValue); }
void GameData::SetInt(const std::string& key, int value, bool autoSave) { Set<int32_t>(key, value, autoSave); }
bool GameData::GetBool(const std::string& key, bool defaultValue) { return Get<bool>(key, defaultValue); }
void GameData::SetBool(const std::string& key, bool value, bool autoSave) { Set<bool>(key, value, autoSave); }
float GameData::GetFloat(const std::string& key, float defaultValue) { return Get<float>(key, defaultValue); }
void GameData::SetFloat(const std::string& key, float value, bool autoSave) { Set<float>(key, value, autoSave); }
double GameData::GetDouble(const std::string& key, double defaultValue) { return Get<double>(key, defaultValue); }
void GameData::SetDouble(const std::string& key, double value, bool autoSave) {
  Set<double>(key, value, autoSave);
}
// Adds in place with a single lookup when the key exists. There is no autosave: the sum reaches
// the disk with a later Save.
void GameData::AddDouble(const std::string& key, double amount) {
  Load();
  if (SaveValue* existing = S().data.Find(key)) {
    double* value = std::get_if<double>(existing);
    if (!value) InvalidCast();
    *value = *value + amount;
  } else {
    S().data.Set(key, SaveValue(0.0 + amount));
  }
  S().dirty = true;
}
std::string GameData::GetString(const std::string& key, const std::string& defaultValue) {
  return Get<std::string>(key, defaultValue);
}
void GameData::SetString(const std::string& key, const std::string& value, bool autoSave) {
  Set<std::string>(key, value, autoSave);
}

DateTime GameData::GetTime(const std::string& key) { return GetTime(key, DateTime::MinValue()); }

DateTime GameData::GetTime(const std::string& key, DateTime defaultValue) {
  // Absent, empty and unreadable text all give the default; only a key that holds something other
  // than a string throws.
  std::string text = GetString(key, "");
  if (text.empty()) return defaultValue;
  return DateTime::ParseRoundTrip(text).value_or(defaultValue);
}

void GameData::SetTime(const std::string& key, DateTime value, bool autoSave) {
  SetString(key, value.ToRoundTripString(), autoSave);
}

// Each component falls back on its own, so a key with only "_0" stored gives that x and the
// default y.
void GameData::GetFloat2(const std::string& key, float& x, float& y, float defaultX, float defaultY) {
  x = GetFloat(Component(key, 0), defaultX);
  y = GetFloat(Component(key, 1), defaultY);
}

void GameData::GetFloat3(const std::string& key, float& x, float& y, float& z, float defaultX, float defaultY,
                         float defaultZ) {
  GetFloat2(key, x, y, defaultX, defaultY);
  z = GetFloat(Component(key, 2), defaultZ);
}

void GameData::GetFloat4(const std::string& key, float& x, float& y, float& z, float& w, float defaultX,
                         float defaultY, float defaultZ, float defaultW) {
  GetFloat3(key, x, y, z, defaultX, defaultY, defaultZ);
  w = GetFloat(Component(key, 3), defaultW);
}

void GameData::SetFloat2(const std::string& key, float x, float y, bool autoSave) {
  SetFloats(key, {x, y}, autoSave);
}
void GameData::SetFloat3(const std::string& key, float x, float y, float z, bool autoSave) {
  SetFloats(key, {x, y, z}, autoSave);
}
void GameData::SetFloat4(const std::string& key, float x, float y, float z, float w, bool autoSave) {
  SetFloats(key, {x, y, z, w}, autoSave);
}

Vector2 GameData::GetVector2(const std::string& key, Vector2 d) {
  Vector2 v;
  GetFloat2(key, v.x, v.y, d.x, d.y);
  return v;
}
Vector3 GameData::GetVector3(const std::string& key, Vector3 d) {
  Vector3 v;
  GetFloat3(key, v.x, v.y, v.z, d.x, d.y, d.z);
  return v;
}
Vector4 GameData::GetVector4(const std::string& key, Vector4 d) {
  Vector4 v;
  GetFloat4(key, v.x, v.y, v.z, v.w, d.x, d.y, d.z, d.w);
  return v;
}
void GameData::SetVector2(const std::string& key, Vector2 v, bool autoSave) { SetFloat2(key, v.x, v.y, autoSave); }
void GameData::SetVector3(const std::string& key, Vector3 v, bool autoSave) {
  SetFloat3(key, v.x, v.y, v.z, autoSave);
}
void GameData::SetVector4(const std::string& key, Vector4 v, bool autoSave) {
  SetFloat4(key, v.x, v.y, v.z, v.w, autoSave);
}

Color GameData::GetColor(const std::string& key, Color d) {
  Color c;
  GetFloat4(key, c.r, c.g, c.b, c.a, d.r, d.g, d.b, d.a);
  return c;
}
void GameData::SetColor(const std::string& key, Color c, bool autoSave) { SetFloat4(key, c.r, c.g, c.b, c.a, autoSave); }

// Shares the first three component keys with GetColor but ignores a stored alpha. SetSolidColor in
// turn leaves "_3" as it was, so GetColor on such a key takes alpha from there or from its
// default.
Color GameData::GetSolidColor(const std::string& key, Color d) {
  Color c;
  GetFloat3(key, c.r, c.g, c.b, d.r, d.g, d.b);
  c.a = 1.0f;
  return c;
}
void GameData::SetSolidColor(const std::string& key, Color c, bool autoSave) { SetFloat3(key, c.r, c.g, c.b, autoSave); }

int GameData::SaturatingAdd(int a, int b) {
  // Two 32-bit values cannot overflow a 64-bit sum; the result then stops at the limits, so
  // 2147483647 + 1 stays 2147483647.
  int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(sum);
}

void GameData::IncrementInt(const std::string& key, bool autoSave) { AddInt(key, 1, autoSave); }

void GameData::AddInt(const std::string& key, int amount, bool autoSave) {
  SetInt(key, SaturatingAdd(GetInt(key, 0), amount), autoSave);
}

// Removes exactly this name and throws when it is absent. A vector is stored under its component
// names, so "pos_0" and "pos_1" have to be deleted one by one.
void GameData::DeleteKey(const std::string& key, bool autoSave) {
  Load();
  if (!S().data.Remove(key)) throw ArgumentError("Key " + key + " was not found.");
  S().dirty = true;
  if (autoSave) Save();
}

void GameData::DeleteAll(bool autoSave) {
  // Needed even though everything is dropped: without it the next access would load the old files
  // over the emptied store.
  Load();
  S().data = SaveDictionary();
  S().dirty = true;
  if (autoSave) Save();
}

// --- the whole store ---

std::string GameData::rootPath() { return Application::persistentDataPath() + "/.save"; }
std::string GameData::savePath() { return rootPath() + "/save.qd"; }
std::string GameData::backupPath() { return rootPath() + "/save_backup.qd"; }

namespace {

// The identifier's byte, when the preferences already hold one; else the new identifier's.
uint8_t PreferredByte() { return KeyMaterial::IdentifierByte(KeyMaterial::DeviceIdentifier()); }

// The files opened with another identifier byte (the preferences were lost, or the folder came from another
// installation): from now on the identifier gives that byte, so that saves keep the key the files have.
void AdoptIdentifierByte(uint8_t byte) {
  // With the byte 'x', an identifier "abc" becomes "x-abc".
  std::string id = KeyMaterial::DeviceIdentifier();
  Prefs::SetString(KeyMaterial::PREF_KEY, std::string(1, static_cast<char>(byte)) + "-" + id);
  Log::Warning("The save opened with another installation's key; this installation now uses it");
}

}  // namespace

// Returns NoAction when already loaded or when there is no file, Fail when neither file could be
// used, and Success otherwise, including a recovery from the backup.
DataActionResult GameData::Load() {
  Store& s = S();
  if (s.loaded) return DataActionResult::NoAction;
  const std::string save = savePath(), backup = backupPath();
  const bool any = SaveFile::Exists(save) || SaveFile::Exists(backup);
  // Set before any reading, so that a failed load is not repeated at each access; the game goes on
  // with an empty store.
  s.loaded = true;
  // Asked for even without files, because this creates and stores the identifier on a first start.
  const uint8_t preferred = PreferredByte();
  if (!any) return DataActionResult::NoAction;

  const auto checksums = SaveFile::ReadChecksums(rootPath());
  std::vector<SaveReading> readings;
  // The save comes first and the backup second; chosen is an index into this order, negative when
  // neither reading is usable.
  for (const std::string& path : {save, backup}) readings.push_back(ReadSaveFile(path, preferred, checksums));
  const int chosen = ChooseSaveReading(readings);

  // A file that is not used and not sound is never overwritten: it goes aside, and the player is told.
  std::string keptAside;
  for (int i = 0; i < static_cast<int>(readings.size()); ++i) {
    const SaveReading& r = readings[i];
    if (r.state == SaveReading::State::Missing || r.sound()) continue;
    Log::Warning("Failed to load data from path " + r.path);
    for (const std::string& problem : r.problems) Log::Warning("  " + problem);
    // A file that cannot be kept aside is only logged, and loading goes on.
    try {
      // The chosen file is still in use and is therefore only copied. The other is set aside,
      // which frees the save's place for the repair below.
      std::string name = i == chosen ? SaveFile::CopyAside(r.path) : SaveFile::SetAside(r.path);
      keptAside += (keptAside.empty() ? "" : ", ") + name;
      Log::Warning("Kept the damaged file as " + name);
    } catch (const std::exception& e) {
      Log::Warning(std::string("Could not keep the damaged file aside: ") + e.what());
    }
  }

  if (chosen < 0) {
    s.data = SaveDictionary();
    s.loadProblem = "Your saved progress could not be read" +
                    (keptAside.empty() ? std::string(".") : "; it was kept as " + keptAside + ".");
    Log::Warning(s.loadProblem);
    return DataActionResult::Fail;
  }
  const SaveReading& r = readings[chosen];
  s.data = WithoutMistypedKeys(r);
  for (const std::string& key : r.mistyped) Log::Warning("Save key " + key + " holds the wrong type; it reads as its default");
  if (!r.mistyped.empty()) s.dirty = true;  // the next save writes the repaired store
  if (r.identifierByte != preferred) AdoptIdentifierByte(r.identifierByte);
  // The save file is repaired from the backup only where nothing is in its place (a damaged save that could
  // not be kept aside stays as it is).
  if (r.path == backup && !std::filesystem::exists(save)) {
    try {
      // Writes back the bytes as they were read from the backup, without encoding them again.
      SaveFile::WriteAtomic(save, r.bytes);
    } catch (const std::exception& e) {
      // The data is loaded; the next save writes a fresh save file.
      Log::Warning(std::string("Could not repair the save file: ") + e.what());
    }
  }
  if (r.path == backup) Log::Info("Recovered data from backup " + r.path);
  // The player hears only of damaged files. A missing save restored from a sound backup is just
  // logged.
  if (!keptAside.empty()) {
    s.loadProblem = "A damaged save file was kept as " + keptAside + ".";
    if (r.path == backup) s.loadProblem += " Your progress was restored from the backup.";
    if (!r.mistyped.empty()) s.loadProblem += " Values that could not be read start afresh.";
    Log::Warning(s.loadProblem);
  }
  return DataActionResult::Success;
}

// Does not load first: only operations that have loaded the store make it dirty, so a call before
// any access returns NoAction.
DataActionResult GameData::Save() {
  Store& s = S();
  if (!s.dirty) return DataActionResult::NoAction;
  try {
    std::error_code ec;
    // The error_code form does not throw, so that a failure and a file in the folder's place both
    // end in the one message below.
    std::filesystem::create_directories(rootPath(), ec);
    if (ec || !std::filesystem::is_directory(rootPath()))
      throw SaveIoError("Could not make the save folder " + rootPath() + ": " +
                        (ec ? ec.message() : std::string("a file is in the way")));
    const KeyMaterial key = KeyMaterial::ForThisDevice();
    std::vector<uint8_t> bytes = SaveFile::Encode(s.data, key);
    SaveFile::WriteWithBackup(savePath(), backupPath(), bytes);
  } catch (const std::exception& e) {
    // The files on disk are as they were; the store stays dirty, so the next save point tries again.
    s.dirty = true;
    // Read before saveProblem is replaced. Only the first failure of a run is logged, or each save
    // point would repeat the warning while the disk stays full.
    const bool first = s.saveProblem.empty();
    s.saveProblem = e.what();
    if (first) Log::Warning(std::string("Could not save the game: ") + e.what());
    return DataActionResult::Fail;
  }
  if (!s.saveProblem.empty()) Log::Info("The game saved again");
  s.saveProblem.clear();
  s.dirty = false;
  return DataActionResult::Success;
}

// Empties the store even when Save failed; the returned result is how the caller learns that
// changes were lost. The next access loads from the files again.
DataActionResult GameData::Unload() {
  DataActionResult result = Save();
  S().loaded = false;
  S().dirty = false;
  S().data = SaveDictionary();
  return result;
}

std::vector<uint8_t> GameData::GetBytes() {
  RequireLoaded();
  return WriteNrbfDictionary(S().data);
}

void GameData::LoadFromBytes(std::span<const uint8_t> bytes) {
  RequireLoaded();
  // Parsed and checked in a local dictionary, so that refused bytes leave the current store
  // untouched.
  SaveDictionary data = ReadNrbfDictionary(bytes);
  // A dictionary whose known key holds another type is refused, as a damaged save file is.
  for (const auto& [key, value] : data)
    if (std::string problem = CheckSaveEntry(key, value); !problem.empty()) throw NrbfError(problem);
  S().data = std::move(data);
  // Save skips a clean store, so the mark has to come first. Its result is not returned here; a
  // failure shows in saveProblem.
  S().dirty = true;
  Save();
}

bool GameData::isDirty() { return S().dirty; }
const std::string& GameData::saveProblem() { return S().saveProblem; }
const std::string& GameData::loadProblem() { return S().loadProblem; }
// A failed save takes precedence over a load problem, and its technical text is replaced by a
// fixed sentence. That sentence is static because a reference to it is returned.
const std::string& GameData::playerNotice() {
  static const std::string kSaveFailed = "Your progress could not be saved; the game will try again.";
  return S().saveProblem.empty() ? S().loadProblem : kSaveFailed;
}
bool GameData::isLoaded() { return S().loaded; }

// Refers to the live store: later writes show through it, and Unload empties it.
const SaveDictionary& GameData::Data() {
  Load();
  return S().data;
}

// Leaves the files on disk, the leaderboard reporter and the mode provider as they are.
void GameData::ResetForTesting() {
  S().data = SaveDictionary();
  S().dirty = false;
  S().loaded = false;
  S().saveProblem.clear();
  S().loadProblem.clear();
}

// --- cash ---

int GameData::GetCash() {
  // A negative balance can be stored, but it reads as 0.
  int cash = GetInt(CASH_KEY, 0);
  return cash < 0 ? 0 : cash;
}

void GameData::SetCash(int value) { SetInt(CASH_KEY, value, false); }

void GameData::AddCash(int value) {
  // Starts from the balance as GetCash shows it: a stored -20 plus 100 gives 100. Neither write
  // saves by itself, so one Save puts balance and total on disk together.
  SetInt(CASH_KEY, SaturatingAdd(GetCash(), value), false);
  AddInt(MONEY_EARNED_KEY, value, false);
  Save();
}

void GameData::RemoveCash(int value) {
  // The smallest int has no positive counterpart, so negating it would overflow; the largest int
  // stands in for it.
  const int minus = value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value;
  // Does not stop at zero: taking 50 from 30 stores -20. The earned total falls by the same
  // amount, whereas MakePurchase leaves it alone and counts spending under its own key.
  SetInt(CASH_KEY, SaturatingAdd(GetCash(), minus), false);
  AddInt(MONEY_EARNED_KEY, minus, false);
  Save();
}

bool GameData::CanBuy(int price) { return GetCash() >= price; }

bool GameData::MakePurchase(int price) {
  // Taken in 64 bits because a negative price raises the balance, which is then capped at the
  // largest int. With 100 in cash, a price of 30 leaves 70; a price of 101 returns false and
  // changes nothing.
  const int64_t left = static_cast<int64_t>(GetCash()) - price;
  if (left < 0) return false;
  SetInt(CASH_KEY, left > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                               : static_cast<int>(left), false);
  AddInt(MONEY_SPENT_KEY, price, false);
  Save();
  return true;
}

// --- high scores ---

int GameData::GetHighScore(GameMode mode) { return GetInt(GameModes::Get(mode).highScoreKey, 0); }

void GameData::SetHighScore(GameMode mode, int score) {
  // A mode the game does not know is the first one (its record is the one GameModes gives).
  if (!GameModes::Valid(static_cast<int>(mode))) mode = GameMode::Ovalon;
  // Reported after the mode is settled, so the reporter gets the same mode the score is stored
  // under.
  Report(mode, score);
  // Stores the score without comparing it to the old record, and without saving; it reaches the
  // disk with a later Save.
  SetInt(GameModes::Get(mode).highScoreKey, score, false);
}

// Only a strictly higher score is stored and reported; equalling the record does nothing.
void GameData::SubmitScore(GameMode mode, int score) {
  if (GetHighScore(mode) < score) SetHighScore(mode, score);
}

void GameData::SetLeaderboardReporter(LeaderboardReporter reporter) { S().reporter = std::move(reporter); }
void GameData::SetGameModeProvider(GameModeProvider provider) { S().modeProvider = std::move(provider); }

// Without a provider the mode is Ovalon.
GameMode GameData::CurrentMode() { return S().modeProvider ? S().modeProvider() : GameMode::Ovalon; }

}  // namespace ovalon
