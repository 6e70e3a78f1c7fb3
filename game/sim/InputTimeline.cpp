/*
 * Turns a recorded run into text and back, and carries that text to and from disk. ToText writes
 * the setup lines in a fixed order, then the frames as runs of equal buttons; FromText expects
 * that same order, so the two must change together. Save hands ToText's result to FileOutput,
 * while Load gathers the bytes under its own limits and leaves the parsing to FromText. Parsing
 * fills a local timeline that replaces this one only at the very end, so a failed load leaves the
 * old contents as they were.
 */
#include "game/sim/InputTimeline.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <cmath>
#include <sstream>
#include <string_view>

#include "engine/core/FileOutput.h"
#include "game/sim/SimInput.h"

namespace ovalon {

namespace {

// Both the first line FromText demands and the prefix Load checks while it is still reading.
constexpr std::string_view kMagic = "ovalon-input 1";
// The largest file a timeline can be: its setup lines, then at worst one run of one frame per line ("1 1").
constexpr int64_t kMaxFileBytes = 4 * InputTimeline::kMaxFrames + 64 * 1024;

// Without a precision, to_chars gives the shortest text that reads back as the same double, so dt
// survives the file bit for bit: 1.0 / 60.0 becomes 0.016666666666666666.
std::string Shortest(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The whole string has to be the number: "12x", " 12" and an empty value fail, and so does one too
// large for T.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

std::string InputTimeline::ToText() const {
  std::string out;
  out += kMagic;
  out += "\nmode " + setup.mode + "\nseed " + std::to_string(setup.seed) + "\ndt " + Shortest(setup.dt) +
         "\nseconds " + Shortest(setup.seconds) + "\nrestart " + (setup.restart ? "1" : "0") + "\n";
  // The optional lines appear only when set; a file without them loads with the defaults of
  // RunSetup.
  if (setup.resumeOnce) out += "resume_once 1\n";
  if (setup.cash >= 0) out += "cash " + std::to_string(setup.cash) + "\n";
  out += "bot " + bot + "\nframes " +
         std::to_string(frames.size()) + "\n";
  // Frames 0 0 0 1 become "0 3" and "1 1". The inner loop always takes at least frame i itself, so
  // i moves on every time.
  for (size_t i = 0; i < frames.size();) {
    size_t j = i;
    while (j < frames.size() && frames[j] == frames[i]) ++j;
    out += std::to_string(frames[i]) + " " + std::to_string(j - i) + "\n";
    i = j;
  }
  out += "end\n";
  return out;
}

bool InputTimeline::FromText(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic)
    return fail("not an input timeline (first line \"" + std::string(kMagic) + "\")");
  InputTimeline t;
  int64_t declared = -1;
  // Takes the next line whether or not it matches, so a failed call cannot be retried under
  // another name. A bare name counts as an empty value, which is why "mode" is also tested for
  // emptiness.
  auto field = [&](const char* name, std::string& value) {
    if (!std::getline(in, line)) return false;
    std::string prefix = std::string(name) + " ";
    if (line.compare(0, prefix.size(), prefix) != 0 && line != name) return false;
    value = line.size() > prefix.size() ? line.substr(prefix.size()) : "";
    return true;
  };
  std::string v;
  if (!field("mode", v) || v.empty()) return fail("missing \"mode\" line");
  t.setup.mode = v;
  if (!field("seed", v) || !ParseNumber(v, t.setup.seed)) return fail("missing or bad \"seed\" line");
  // Written as a negated range so that NaN, which from_chars accepts as "nan", fails too.
  if (!field("dt", v) || !ParseNumber(v, t.setup.dt) || !(t.setup.dt > 0 && t.setup.dt < 1))
    return fail("missing or bad \"dt\" line");
  if (!field("seconds", v) || !ParseNumber(v, t.setup.seconds) || !std::isfinite(t.setup.seconds) ||
      t.setup.seconds < 0 || t.setup.seconds > RunSetup::kMaxSeconds)
    return fail("missing or bad \"seconds\" line");
  if (!field("restart", v) || (v != "0" && v != "1")) return fail("missing or bad \"restart\" line");
  t.setup.restart = v == "1";
  // The optional lines, then the bot.
  if (!std::getline(in, line)) return fail("missing \"bot\" line");
  // An optional line is recognised from a line already read, and the next one is fetched only
  // after a match. This fixes the order: resume_once, cash, bot.
  if (line.rfind("resume_once ", 0) == 0) {
    if (line != "resume_once 1") return fail("bad \"resume_once\" line");
    t.setup.resumeOnce = true;
    if (!std::getline(in, line)) return fail("missing \"bot\" line");
  }
  if (line.rfind("cash ", 0) == 0) {
    if (!ParseNumber(line.substr(5), t.setup.cash) || t.setup.cash < 0) return fail("bad \"cash\" line");
    if (!std::getline(in, line)) return fail("missing \"bot\" line");
  }
  if (line.rfind("bot ", 0) != 0 && line != "bot") return fail("missing \"bot\" line");
  t.bot = line.size() > 4 ? line.substr(4) : "";
  // The upper bound comes before the reserve below, so a false count cannot ask for more than
  // kMaxFrames bytes.
  if (!field("frames", v) || !ParseNumber(v, declared) || declared < 0 || declared > kMaxFrames)
    return fail("missing or bad \"frames\" line");
  t.frames.reserve(static_cast<size_t>(declared));
  bool ended = false;
  while (std::getline(in, line)) {
    if (line == "end") {
      ended = true;
      break;
    }
    size_t space = line.find(' ');
    int buttons = 0;
    int64_t count = 0;
    // A run may not exceed what is left of the declared count: with 10 declared and 8 read, "1 3"
    // is refused before anything is inserted.
    if (space == std::string::npos || !ParseNumber(line.substr(0, space), buttons) ||
        !ParseNumber(line.substr(space + 1), count) || buttons < 0 || buttons > SimButtons::All || count <= 0 ||
        count > declared - static_cast<int64_t>(t.frames.size()))
      return fail("bad run \"" + line + "\" (buttons 0-3, then a frame count within \"frames\")");
    t.frames.insert(t.frames.end(), static_cast<size_t>(count), static_cast<uint8_t>(buttons));
  }
  if (!ended) return fail("missing \"end\" line");
  // Runs that are too long were refused above, so this catches a total that falls short.
  if (static_cast<int64_t>(t.frames.size()) != declared) return fail("the runs do not add up to \"frames\"");
  *this = std::move(t);
  return true;
}

bool InputTimeline::Save(const std::string& path, std::string* error) const {
  return FileOutput::WriteWhole(path, ToText(), error);
}

bool InputTimeline::Load(const std::string& path, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail("cannot read " + path + ": " + std::strerror(errno));
  // Read to its end, but never more than a timeline can hold, and no further than a first line that is not
  // a timeline's (a device such as /dev/zero never ends).
  std::string text;
  // Doubles as the failure flag: the loop breaks instead of returning, so every way out passes the
  // close.
  std::string message;
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      message = "cannot read " + path + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
    const std::string firstLine = std::string(kMagic) + "\n";
    // A read may return only a few bytes, so just the part present so far is compared. The newline
    // belongs to the comparison, so a longer first line fails as well.
    const size_t head = std::min(text.size(), firstLine.size());
    if (text.compare(0, head, firstLine, 0, head) != 0) {
      message = path + ": not an input timeline (first line \"" + std::string(kMagic) + "\")";
      break;
    }
    if (static_cast<int64_t>(text.size()) > kMaxFileBytes) {
      message = path + ": larger than an input timeline can be (" + std::to_string(kMaxFileBytes) + " bytes)";
      break;
    }
  }
  ::close(fd);
  if (!message.empty()) return fail(message);
  if (!FromText(text, &message)) return fail(path + ": " + message);
  return true;
}

}  // namespace ovalon
