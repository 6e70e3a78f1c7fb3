/*
 * Turns each event into one JSON object and writes it to the stream with a single fwrite.
 * OnRunEvent has Format build the text in m_line, a buffer reused from event to event; Format
 * passes keys and strings to AppendString and numbers to the two helpers. These functions append
 * to their out string without clearing it, so the caller starts it empty.
 */
#include "game/sim/RunEventLog.h"

#include <charconv>
#include <cmath>

namespace ovalon {

namespace {

// The longest int64_t takes 20 characters, a minus sign and 19 digits, so to_chars always fits and
// its error code need not be read.
void AppendInt(int64_t v, std::string& out) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void AppendNumber(double v, std::string& out) {
  if (!std::isfinite(v)) {  // JSON has no infinities or NaN
    out += "null";
    return;
  }
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // An exponent also marks a fraction below: 250 becomes 250.0, while 1e+20 stays as it is.
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  out += s;
  // Keep numbers recognisable as numbers with a fraction ("2.0", not "2").
  if (s.find_first_of(".e") == std::string_view::npos) out += ".0";
}

}  // namespace

RunEventLog::RunEventLog() { m_line.reserve(512); }
RunEventLog::RunEventLog(std::FILE* out) : RunEventLog() { m_out = out; }

void RunEventLog::AppendString(std::string_view text, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters;
    // as unsigned they reach the output unchanged, which keeps UTF-8 text whole.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

void RunEventLog::Format(const RunEvent& event, std::string& out) {
  out += "{\"t\":";
  char buf[48];
  double t = event.t;
  if (t > -0.0005 && t < 0.0005) t = 0;  // no "-0.000"
  auto r = std::to_chars(buf, buf + sizeof buf, t, std::chars_format::fixed, 3);
  out.append(buf, r.ptr);
  out += ",\"frame\":";
  AppendInt(event.frame, out);
  out += ",\"type\":";
  AppendString(event.type, out);
  for (const RunEventField& f : event.fields) {
    out += ',';
    AppendString(f.key, out);
    out += ':';
    switch (f.kind) {
      case RunEventField::Kind::Int: AppendInt(f.i, out); break;
      case RunEventField::Kind::Number: AppendNumber(f.d, out); break;
      case RunEventField::Kind::Bool: out += f.i ? "true" : "false"; break;
      case RunEventField::Kind::String: AppendString(f.s, out); break;
      case RunEventField::Kind::Null: out += "null"; break;
    }
  }
  out += '}';
}

void RunEventLog::OnRunEvent(const RunEvent& event) {
  ++m_lines;
  if (!m_out) return;
  // Clearing keeps the capacity, so a line within the reserved 512 bytes allocates nothing.
  m_line.clear();
  Format(event, m_line);
  m_line += '\n';
  std::fwrite(m_line.data(), 1, m_line.size(), m_out);
}

}  // namespace ovalon
