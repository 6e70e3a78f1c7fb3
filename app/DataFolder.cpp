/*
 * Points the persistent data path at the chosen folder, reloads the preferences and then takes the
 * lock; the destructor releases the lock, clears the path and deletes a temporary folder, so the
 * object must outlive the run.
 */
#include "DataFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"

namespace ovalon {

namespace fs = std::filesystem;

bool DataFolder::Use(const std::string& dir, bool temporary, std::string* error) {
  std::error_code ec;
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) {
      if (error) *error = "cannot use the data folder " + dir;
      return false;
    }
    Application::SetPersistentDataPath(dir);
  } else if (temporary) {
    std::string pattern = (fs::temp_directory_path(ec) / "ovalon-data-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      if (error) *error = "cannot make a temporary data folder in " + fs::temp_directory_path(ec).string();
      return false;
    }
    m_temp = pattern;
    Application::SetPersistentDataPath(m_temp);
  } else {
    return m_lock.Acquire(Application::persistentDataPath(), error);
  }
  // Set before the lock is tried, so that the destructor also clears the path and removes the
  // temporary folder after a failed Acquire.
  m_overridden = true;
  Prefs::Reload();
  return m_lock.Acquire(Application::persistentDataPath(), error);
}

DataFolder::~DataFolder() {
  m_lock.Release();
  if (!m_overridden) return;
  Application::SetPersistentDataPath("");
  Prefs::Reload();
  if (!m_temp.empty()) {
    std::error_code ec;
    fs::remove_all(m_temp, ec);
  }
}

}  // namespace ovalon
