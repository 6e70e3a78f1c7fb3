#pragma once
// The engine log. It can be switched off entirely (a shipped game writes nothing) and tests can capture it.
#include <functional>
#include <string>
#include <string_view>

namespace ovalon {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  static void Write(LogLevel level, std::string_view message);

  static void SetEnabled(bool enabled);
  static bool IsEnabled();
  // Replaces the output (stderr by default); an empty sink restores the default.
  static void SetSink(Sink sink);
};

// Captures every log line while it lives (tests).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::string& text() const { return m_text; }
  bool Contains(std::string_view needle) const { return m_text.find(needle) != std::string::npos; }
  void Clear() { m_text.clear(); }

 private:
  std::string m_text;
  bool m_wasEnabled;
};

}  // namespace ovalon
