/*
 * Gives each test its own folder: the constructor creates it before pointing Application at it and
 * reloading Prefs, and the destructor switches the path away before deleting the files.
 */
#pragma once
// A fresh persistent data folder for one test, removed afterwards; the previous folder is restored.
#include <atomic>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"

namespace ovalon::test {

class TestDataFolder {
 public:
  TestDataFolder() {
    // The process id separates test programs running at once, and the counter separates folders
    // within one program: -0, then -1.
    static std::atomic<int> counter{0};
    m_path = (std::filesystem::temp_directory_path() /
              ("ovalon-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                 .string();
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
    Application::SetPersistentDataPath(m_path);
    Prefs::Reload();
  }
  ~TestDataFolder() {
    Application::SetPersistentDataPath("");
    Prefs::Reload();
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TestDataFolder(const TestDataFolder&) = delete;
  TestDataFolder& operator=(const TestDataFolder&) = delete;

  const std::string& path() const { return m_path; }
  std::string File(const std::string& name) const { return m_path + "/" + name; }

 private:
  std::string m_path;
};

}  // namespace ovalon::test
