// The ovalon executable: command-line errors print usage and fail; a headless run prints its summary and
// is a pure function of seed and frame dt.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

struct Result {
  int exitCode;
  std::string output;
};

Result RunOvalon(const std::string& args) {
  std::string command = std::string(OVALON_BINARY_DIR) + "/app/ovalon " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Runner, CommandLineErrorsPrintUsageAndFail) {
  const char* bad[] = {"--bogus", "--seconds", "--seconds abc", "--seconds -1", "--dt 0", "--dt 2", "--seed x",
                       "extra"};
  for (const char* args : bad) {
    SCOPED_TRACE(args);
    Result r = RunOvalon(args);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_NE(r.output.find("Usage: ovalon"), std::string::npos) << r.output;
  }
  Result help = RunOvalon("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("--seconds"), std::string::npos);
}

TEST(Runner, HeadlessRunsAreReproducibleAndSummarised) {
  Result a = RunOvalon("--headless --seconds 2 --seed 5");
  ASSERT_EQ(a.exitCode, 0) << a.output;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(a.output, m,
                                std::regex("frames (\\d+), fixed steps (\\d+), game time ([0-9.]+) s, laps \\d+, "
                                           "seed 5, checksum ([0-9a-f]{16})")))
      << a.output;
  EXPECT_EQ(m[1], "120");  // 2 s at the default 1/60 s
  EXPECT_EQ(m[2], "100");  // 0.02 s physics steps
  EXPECT_EQ(m[3], "2.000");
  EXPECT_EQ(RunOvalon("--headless --seconds 2 --seed 5").output, a.output);
  EXPECT_NE(RunOvalon("--headless --seconds 2 --seed 6").output.substr(a.output.find("checksum")),
            a.output.substr(a.output.find("checksum")));
  // Without --headless it also runs headless while there is no window; a coarser dt gives fewer frames.
  Result coarse = RunOvalon("--seconds 2 --seed 5 --dt 0.05");
  EXPECT_EQ(coarse.exitCode, 0);
  EXPECT_NE(coarse.output.find("frames 40, fixed steps 100"), std::string::npos) << coarse.output;
}

}  // namespace
