// Files written whole or not at all: what is in the way is refused, a failed write leaves the old file and
// no half file, and a good write replaces the old file.
#include "engine/core/FileOutput.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"

namespace ovalon {
namespace {

namespace fs = std::filesystem;

class FileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("ovalon-output-test-" + std::to_string(::getpid()));
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string File(const std::string& name) const { return (m_dir / name).string(); }
  // The names in the test folder, so that a file left behind shows.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
};

// A full disk, as the process sees one: writes past `bytes` fail (with the signal they raise ignored).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{bytes, m_old.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  sighandler_t m_oldHandler;
};

TEST_F(FileOutputTest, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
  fs::create_directories(File("folder"));
  ASSERT_EQ(::mkfifo(File("fifo").c_str(), 0600), 0);
  std::ofstream(File("real")) << "kept";
  fs::create_symlink(File("real"), File("link"));
  struct Case {
    std::string path;
    const char* says;
  } cases[] = {
      {"/dev/full", "not a regular file"},
      {File("folder"), "not a regular file"},
      {File("fifo"), "not a regular file"},
      {File("link"), "not a regular file"},
      {File("real") + "/inside", "Not a directory"},
      {"/sys/ovalon-output-test", "cannot write"},  // a folder nothing can be made in (even by root)
      {"", "no file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(FileOutput::WriteWhole(c.path, "new bytes", &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  struct stat st {};
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_TRUE(fs::is_symlink(File("link")));
  EXPECT_EQ(test::ReadWholeFile(File("real")), "kept");
  EXPECT_EQ(Names(), (std::vector<std::string>{"fifo", "folder", "link", "real"}));
}

TEST_F(FileOutputTest, AFailedWriteKeepsTheOldFileAndLeavesNoHalfFile) {
  const std::string target = File("log.txt");
  std::ofstream(target) << "the old log";
  const std::string big(256 * 1024, 'x');
  {
    FileSizeLimit full(4096);
    std::string error;
    EXPECT_FALSE(FileOutput::WriteWhole(target, big, &error));
    EXPECT_NE(error.find("cannot write " + target), std::string::npos) << error;
    // Streamed through the output's own stream: the failure shows at the commit.
    FileOutput out;
    ASSERT_TRUE(out.Open(target, &error)) << error;
    for (int i = 0; i < 64; ++i) std::fputs(big.c_str() + big.size() - 1024, out.stream());
    EXPECT_FALSE(out.Commit(&error));
  }
  EXPECT_EQ(test::ReadWholeFile(target), "the old log");
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});

  // An output never committed leaves nothing either.
  {
    FileOutput out;
    std::string error;
    ASSERT_TRUE(out.Open(File("never.txt"), &error)) << error;
    out.Write("lost");
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});

  std::string error;
  ASSERT_TRUE(FileOutput::WriteWhole(target, big, &error)) << error;
  EXPECT_EQ(test::ReadWholeFile(target), big);
  EXPECT_EQ(Names(), std::vector<std::string>{"log.txt"});
}

}  // namespace
}  // namespace ovalon
