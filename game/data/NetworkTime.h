#pragma once
// A trusted current time for the daily reward: the "date" header of an ordinary web answer from the time
// server of the settings, so that the reward does not depend on the device clock. The request runs off the
// main thread; the callback runs on the main thread, exactly once, whatever happens.
#include <functional>
#include <optional>
#include <string_view>

#include "game/data/DateTime.h"
#include "game/services/HttpClient.h"

namespace ovalon {

class NetworkTime {
 public:
  // `result` is the request's outcome; only Success carries the server's time. Otherwise `time` is the
  // device's current local time. An answer whose "date" header is missing, does not read as a date, or
  // reads as a year outside [kEarliestYear, kLatestYear] is a DataProcessingError.
  using Callback = std::function<void(WebRequestResult result, DateTime time)>;
  static constexpr int kEarliestYear = 2000;
  static constexpr int kLatestYear = 2199;

  // Asks the time server of the settings. The time of a successful answer is the header's UTC time
  // converted to the device's local time zone.
  static void GetNetTime(Callback callback);

  // Reads a header of exactly the form "ddd, dd MMM yyyy HH:mm:ss 'GMT'" (English day and month names,
  // matched without regard to case, the day of the week agreeing with the date) as a UTC time.
  static std::optional<DateTime> ParseDateHeader(std::string_view text);
};

}  // namespace ovalon
