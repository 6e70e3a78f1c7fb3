#pragma once
// Runs a shell command for tests of the programs: its exit status, its standard output, and its standard error
// (sent to `errFile`, which the command line names, and read back).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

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

// Starts `argv` (the program first) with `env` added to the environment, waits until `ready` says so (20 s
// at most, polled: nothing is measured), sends it `signal` and returns its wait status (-1 when it could
// not be started or was never ready; it is then killed).
inline int SignalWhenReady(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           const std::function<bool()>& ready, int signal) {
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  bool isReady = false;
  for (int i = 0; i < 2000 && !isReady; ++i) {
    isReady = ready();
    if (!isReady) ::usleep(10000);
  }
  ::kill(pid, isReady ? signal : SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return isReady ? status : -1;
}

}  // namespace ovalon::test
