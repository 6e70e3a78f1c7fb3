#pragma once
// Runs a shell command for tests of the programs: its exit status, its standard output, and its standard error
// (sent to `errFile`, which the command line names, and read back).
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace ovalon::test {

struct CommandResult {
  int exitCode = -1;  // -1: the command did not run or did not exit by itself
  std::string out;
  std::string err;
};

// The whole file ("" when it cannot be read).
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline CommandResult RunCommand(const std::string& command, const std::string& errFile) {
  CommandResult r;
  FILE* pipe = popen((command + " 2>'" + errFile + "'").c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) r.out.append(buf, n);
  const int status = pclose(pipe);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadWholeFile(errFile);
  return r;
}

}  // namespace ovalon::test
