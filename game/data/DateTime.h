#pragma once
// A calendar date and time with a kind (unspecified, UTC or local), counted in 100-nanosecond ticks from
// 1 January of year 1, 00:00:00. The save store keeps times as text in the round-trip form
// "yyyy-MM-ddTHH:mm:ss.fffffff" followed by "Z" (UTC), the UTC offset "+hh:mm" (local) or nothing
// (unspecified).
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovalon {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerDay = 86'400 * TicksPerSecond;
  // 9999-12-31T23:59:59.9999999
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;
  // Ticks of 1970-01-01T00:00:00.
  static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;

  // For a UTC time the ticks count UTC; for a local or unspecified time they count wall-clock time.
  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  constexpr DateTime() = default;
  constexpr DateTime(int64_t ticks_, DateTimeKind kind_) : ticks(ticks_), kind(kind_) {}
  // Calendar fields; out-of-range fields give MinValue().
  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0, DateTimeKind kind = DateTimeKind::Unspecified);
  static DateTime FromUnixSeconds(int64_t seconds, DateTimeKind kind = DateTimeKind::Utc);

  // The earliest time: 1 January of year 1, 00:00:00, unspecified.
  static constexpr DateTime MinValue() { return {}; }
  static DateTime Now();     // local
  static DateTime UtcNow();  // UTC

  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  // Days since 1 January of year 1 (the date part).
  int64_t dayNumber() const { return ticks / TicksPerDay; }
  // Seconds since 1970-01-01T00:00:00 counted on this time's own clock.
  int64_t unixSeconds() const { return (ticks - UnixEpochTicks) / TicksPerSecond; }

  // Conversions through the device's time zone. A UTC time stays as it is in ToUniversalTime and a local
  // time in ToLocalTime; an unspecified time is taken as local by ToUniversalTime and as UTC by ToLocalTime.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddDays(double days) const;
  // Seconds from other to this, both on their own clocks (kinds are not converted).
  double SecondsSince(const DateTime& other) const {
    return static_cast<double>(ticks - other.ticks) / static_cast<double>(TicksPerSecond);
  }

  // The round-trip text ("O").
  std::string ToRoundTripString() const;
  // Parses the round-trip text; an offset gives a local time (converted into the device's zone), "Z" a UTC
  // time, no suffix an unspecified time. Anything else gives nullopt.
  static std::optional<DateTime> ParseRoundTrip(std::string_view text);

  // Compares the ticks only, like the platform's own date-time.
  friend constexpr bool operator==(const DateTime& a, const DateTime& b) { return a.ticks == b.ticks; }
  friend constexpr auto operator<=>(const DateTime& a, const DateTime& b) { return a.ticks <=> b.ticks; }
};

}  // namespace ovalon
