#pragma once
// Writes run events as JSON lines: {"t":4.000,"frame":240,"type":"countdown","text":"Go!"}. The clock is
// written with three decimals and numbers in their shortest exact form, so two equal runs give equal bytes.
#include <cstdio>
#include <string>
#include <string_view>

#include "game/sim/RunEventLines.h"

namespace ovalon {

class RunEventLog : public RunEventSink {
 public:
  RunEventLog();
  // Lines go to `out` (not owned; null: lines are counted but not written).
  explicit RunEventLog(std::FILE* out);
  void SetOutput(std::FILE* out) { m_out = out; }

  void OnRunEvent(const RunEvent& event) override;
  int lineCount() const { return m_lines; }

  // The line for one event, without the newline, appended to `out`.
  static void Format(const RunEvent& event, std::string& out);
  static void AppendString(std::string_view text, std::string& out);

 private:
  std::FILE* m_out = nullptr;
  std::string m_line;
  int m_lines = 0;
};

}  // namespace ovalon
