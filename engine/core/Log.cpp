/*
 * Passes each message, under one mutex, to the installed sink or else to stderr, and drops it
 * while logging is disabled.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>

namespace ovalon {

namespace {
std::mutex g_mutex;
bool g_enabled = true;
Log::Sink g_sink;
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
  std::lock_guard lock(g_mutex);
  if (!g_enabled) return;
  if (g_sink) {
    // Runs with g_mutex held, and std::mutex is not recursive, so a sink must not call back into
    // Log.
    g_sink(level, message);
    return;
  }
  const char* prefix = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
  std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

void Log::SetEnabled(bool enabled) {
  std::lock_guard lock(g_mutex);
  g_enabled = enabled;
}

bool Log::IsEnabled() {
  std::lock_guard lock(g_mutex);
  return g_enabled;
}

void Log::SetSink(Sink sink) {
  std::lock_guard lock(g_mutex);
  g_sink = std::move(sink);
}

LogCapture::LogCapture() : m_wasEnabled(Log::IsEnabled()) {
  Log::SetEnabled(true);
  Log::SetSink([this](LogLevel, std::string_view message) {
    m_text.append(message);
    m_text.push_back('\n');
  });
}

LogCapture::~LogCapture() {
  // The sink holds this, so it must go before m_text is destroyed.
  Log::SetSink({});
  Log::SetEnabled(m_wasEnabled);
}

}  // namespace ovalon
