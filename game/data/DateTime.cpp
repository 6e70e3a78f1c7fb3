/*
 * Converts between tick counts, calendar fields, Unix time and round-trip text. Calendar work runs
 * on day numbers relative to 1970, and kEpochDays shifts them to the year-1 origin of the ticks.
 * Zone conversions ask the C library for the device's offset at an instant and move the ticks by
 * it. The text form of a local time relies on those conversions in both directions.
 */
#include "game/data/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ovalon {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (month 1-12).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day comes last; January and February belong to
  // the year before.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. Negative years are shifted first because integer division
  // truncates toward zero.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 2 / 5 = 0, and 1 January, as month 10, gives 1532 /
  // 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 days lie between 1 March of year 0 and 1970-01-01.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

struct Civil {
  int64_t year;
  unsigned month, day;
};

// The inverse of DaysFromCivil. Day 0 becomes 719468: era 4, year of era 369, day of year 306,
// hence mp 10, which is 1 January of 1969 + 1.
constexpr Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

// Days from 1 January of year 1 to 1970-01-01.
constexpr int64_t kEpochDays = -DaysFromCivil(1, 1, 1);
// Ties the calendar arithmetic to the header's constant at compile time, so that neither can
// change alone.
static_assert(kEpochDays * DateTime::TicksPerDay == DateTime::UnixEpochTicks);

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

int64_t ClampTicks(int64_t t) { return t < 0 ? 0 : (t > DateTime::MaxTicks ? DateTime::MaxTicks : t); }

// The device zone's offset from UTC, in seconds, at a UTC instant.
int64_t LocalOffsetAtUtc(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  // An instant the C library cannot break down is treated as having no offset.
  if (!localtime_r(&t, &tm)) return 0;
  return tm.tm_gmtoff;
}

// The offset that applies to a local wall-clock time (seconds since the epoch on the wall clock).
int64_t LocalOffsetAtWall(int64_t wallSeconds) {
  // Two rounds settle the offset except inside a gap or overlap of a zone change, where either is fine.
  int64_t offset = LocalOffsetAtUtc(wallSeconds);
  offset = LocalOffsetAtUtc(wallSeconds - offset);
  return offset;
}

// Rounds down where plain division rounds toward zero: -1 / 10 gives -1, so a fraction before 1970
// falls in the second it belongs to.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             DateTimeKind kind) {
  // The month is tested before the day because DaysInMonth uses it as a table index.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
      hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999)
    return MinValue();
  int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochDays;
  int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
  return {secs * TicksPerSecond + int64_t{millisecond} * 10'000, kind};
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, DateTimeKind kind) {
  return {ClampTicks(UnixEpochTicks + seconds * TicksPerSecond), kind};
}

DateTime DateTime::UtcNow() {
  auto now = std::chrono::system_clock::now().time_since_epoch();
  // A tick is 100 nanoseconds.
  int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
  return {ClampTicks(UnixEpochTicks + ticks), DateTimeKind::Utc};
}

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

int DateTime::year() const { return static_cast<int>(CivilFromDays(dayNumber() - kEpochDays).year); }
int DateTime::month() const { return static_cast<int>(CivilFromDays(dayNumber() - kEpochDays).month); }
int DateTime::day() const { return static_cast<int>(CivilFromDays(dayNumber() - kEpochDays).day); }
// The whole hours since year 1, less the full days; the fields below work the same way.
int DateTime::hour() const { return static_cast<int>(ticks / (3600 * TicksPerSecond) % 24); }
int DateTime::minute() const { return static_cast<int>(ticks / (60 * TicksPerSecond) % 60); }
int DateTime::second() const { return static_cast<int>(ticks / TicksPerSecond % 60); }
int DateTime::millisecond() const { return static_cast<int>(ticks / 10'000 % 1000); }

DateTime DateTime::ToUniversalTime() const {
  if (kind == DateTimeKind::Utc) return *this;
  // An unspecified time comes here too, its ticks read as the device's wall clock.
  int64_t wall = FloorDiv(ticks - UnixEpochTicks, TicksPerSecond);
  return {ClampTicks(ticks - LocalOffsetAtWall(wall) * TicksPerSecond), DateTimeKind::Utc};
}

DateTime DateTime::ToLocalTime() const {
  if (kind == DateTimeKind::Local) return *this;
  int64_t utc = FloorDiv(ticks - UnixEpochTicks, TicksPerSecond);
  return {ClampTicks(ticks + LocalOffsetAtUtc(utc) * TicksPerSecond), DateTimeKind::Local};
}

DateTime DateTime::AddSeconds(double seconds) const {
  double t = static_cast<double>(ticks) + seconds * static_cast<double>(TicksPerSecond);
  // Written as a negation so that NaN, which fails every comparison, becomes 0 before the cast to
  // an integer.
  if (!(t >= 0)) t = 0;
  if (t > static_cast<double>(MaxTicks)) t = static_cast<double>(MaxTicks);
  return {static_cast<int64_t>(t), kind};
}

DateTime DateTime::AddDays(double days) const { return AddSeconds(days * 86400.0); }

std::string DateTime::ToRoundTripString() const {
  Civil c = CivilFromDays(dayNumber() - kEpochDays);
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02d.%07lld", static_cast<int>(c.year),
                        c.month, c.day, hour(), minute(), second(),
                        static_cast<long long>(ticks % TicksPerSecond));
  // Copied out here because the offset below reuses buf.
  std::string out(buf, static_cast<size_t>(n));
  if (kind == DateTimeKind::Utc) {
    out += 'Z';
  } else if (kind == DateTimeKind::Local) {
    // Wall clock minus UTC is the offset: two hours ahead gives 120 minutes, written as "+02:00".
    int64_t offsetMinutes = (ticks - ToUniversalTime().ticks) / (60 * TicksPerSecond);
    char sign = offsetMinutes < 0 ? '-' : '+';
    if (offsetMinutes < 0) offsetMinutes = -offsetMinutes;
    std::snprintf(buf, sizeof buf, "%c%02d:%02d", sign, static_cast<int>(offsetMinutes / 60),
                  static_cast<int>(offsetMinutes % 60));
    out += buf;
  }
  return out;
}

// Walks the text with one cursor, which the two helpers move only when they match.
std::optional<DateTime> DateTime::ParseRoundTrip(std::string_view s) {
  size_t pos = 0;
  auto digits = [&](size_t count, int& out) {
    if (pos + count > s.size()) return false;
    out = 0;
    for (size_t i = 0; i < count; ++i) {
      char ch = s[pos + i];
      if (ch < '0' || ch > '9') return false;
      out = out * 10 + (ch - '0');
    }
    pos += count;
    return true;
  };
  auto expect = [&](char ch) {
    if (pos >= s.size() || s[pos] != ch) return false;
    ++pos;
    return true;
  };
  int y, mo, d, h, mi, se;
  if (!digits(4, y) || !expect('-') || !digits(2, mo) || !expect('-') || !digits(2, d) || !expect('T') ||
      !digits(2, h) || !expect(':') || !digits(2, mi) || !expect(':') || !digits(2, se))
    return std::nullopt;
  // The digits carry no sign, so hour, minute and second need only an upper bound. A bad field
  // must be caught here, since FromParts would turn it into MinValue instead of a failure.
  if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 || mi > 59 || se > 59)
    return std::nullopt;
  int64_t fraction = 0;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    size_t count = 0;
    // Takes one to seven digits and pads to ticks: ".5" becomes 5000000. An eighth digit stays
    // unread and fails the suffix tests below.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && count < 7) {
      fraction = fraction * 10 + (s[pos] - '0');
      ++pos;
      ++count;
    }
    if (count == 0) return std::nullopt;
    for (; count < 7; ++count) fraction *= 10;
  }
  DateTime t = FromParts(y, mo, d, h, mi, se, 0, DateTimeKind::Unspecified);
  t.ticks += fraction;
  if (pos == s.size()) return t;
  if (s[pos] == 'Z' && pos + 1 == s.size()) return DateTime{t.ticks, DateTimeKind::Utc};
  if (s[pos] != '+' && s[pos] != '-') return std::nullopt;
  int sign = s[pos] == '-' ? -1 : 1;
  ++pos;
  int oh, om;
  if (!digits(2, oh) || !expect(':') || !digits(2, om) || pos != s.size() || oh > 14 || om > 59)
    return std::nullopt;
  // The offset is taken away to reach UTC: 12:00 at +02:00 is 10:00. Near either end of the
  // calendar this can leave the range, hence the next test.
  int64_t utc = t.ticks - sign * (int64_t{oh} * 3600 + om * 60) * TicksPerSecond;
  if (utc < 0 || utc > MaxTicks) return std::nullopt;
  return DateTime{utc, DateTimeKind::Utc}.ToLocalTime();
}

}  // namespace ovalon
