#include "engine/core/StopSignals.h"

#include <signal.h>

#include <atomic>

namespace ovalon {

namespace {

volatile sig_atomic_t g_received = 0;
std::atomic<bool> g_installed{false};

void Note(int signal) { g_received = signal; }

}  // namespace

void StopSignals::Install() {
  if (g_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = Note;
  sigemptyset(&action.sa_mask);
  // The first signal is noted; the handler then goes back to the default, so a second one ends the process.
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopSignals::received() { return g_received; }

void StopSignals::EndIfReceived() {
  const int signal = g_received;
  if (signal == 0) return;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
}

void StopSignals::Clear() { g_received = 0; }

}  // namespace ovalon
