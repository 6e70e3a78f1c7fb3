/*
 * Gets the current time from a web server's answer, so that it need not come from the device
 * clock. GetNetTime builds one completion handler, then either posts it with an answer holding
 * only an error text, when no server address is set, or hands it to the HTTP client. The handler
 * passes the date header to ParseDateHeader, checks the year and calls the callback with a result
 * and a local time. The small helpers each check one part of the header's fixed 29-character form.
 */
#include "game/data/NetworkTime.h"

#include <array>
#include <cctype>

#include "engine/core/Log.h"
#include "game/services/MainThreadQueue.h"
#include "game/services/ServiceSettings.h"

namespace ovalon {

namespace {

// The order matters: Sunday has index 0, which the weekday check in ParseDateHeader relies on.
constexpr std::array<std::string_view, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Exactly `count` digits at `pos`.
bool Digits(std::string_view s, size_t pos, size_t count, int& out) {
  // The bound is checked before a character is read. Signs and spaces are refused, so "+1" does
  // not count as two digits.
  if (pos + count > s.size()) return false;
  out = 0;
  for (size_t i = pos; i < pos + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out = out * 10 + (s[i] - '0');
  }
  return true;
}

bool Literal(std::string_view s, size_t pos, std::string_view lit) { return s.substr(pos, lit.size()) == lit; }

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, since it indexes the table as m - 1; ParseDateHeader tests for month 0 first.
int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && LeapYear(y) ? 29 : days[m - 1];
}

}  // namespace

std::optional<DateTime> NetworkTime::ParseDateHeader(std::string_view s) {
  // "Mon, 01 Jan 2024 12:00:00 GMT"
  //  0    5  8   12   17 20 23 26
  if (s.size() != 29) return std::nullopt;
  // The fixed length of 29 keeps the substr calls in range. -1 and 0 mean that no name matched.
  int dayOfWeek = -1;
  for (size_t i = 0; i < kDays.size(); ++i)
    if (SameLetters(s.substr(0, 3), kDays[i])) dayOfWeek = static_cast<int>(i);
  int month = 0;
  for (size_t i = 0; i < kMonths.size(); ++i)
    if (SameLetters(s.substr(8, 3), kMonths[i])) month = static_cast<int>(i) + 1;
  int day, year, hour, minute, second;
  if (dayOfWeek < 0 || month == 0 || !Literal(s, 3, ", ") || !Digits(s, 5, 2, day) || !Literal(s, 7, " ") ||
      !Literal(s, 11, " ") || !Digits(s, 12, 4, year) || !Literal(s, 16, " ") || !Digits(s, 17, 2, hour) ||
      !Literal(s, 19, ":") || !Digits(s, 20, 2, minute) || !Literal(s, 22, ":") || !Digits(s, 23, 2, second) ||
      !Literal(s, 25, " GMT"))
    return std::nullopt;
  // This must follow the form test, which sets the numbers. 29 February passes only in a leap
  // year, and a leap second (60) is refused.
  if (year < 1 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59)
    return std::nullopt;
  // For 1 January 2024 the day number is 738885, and 738886 % 7 is 1, the index of "Mon".
  DateTime t = DateTime::FromParts(year, month, day, hour, minute, second, 0, DateTimeKind::Utc);
  // 1 January of year 1 was a Monday.
  if (static_cast<int>((t.dayNumber() + 1) % 7) != dayOfWeek) return std::nullopt;
  return t;
}

void NetworkTime::GetNetTime(Callback callback) {
  // The handler owns the callback, because the request can end after GetNetTime has returned.
  auto finish = [callback = std::move(callback)](const HttpResponse& response) {
    if (!callback) return;
    if (!response.ok()) {
      Log::Warning(std::string("Network time request failed: ") + response.error);
      callback(response.result, DateTime::Now());
      return;
    }
    auto header = response.GetHeader("date");
    auto utc = header ? ParseDateHeader(*header) : std::nullopt;
    if (!utc) {
      Log::Warning("Network time: the answer's date header does not read as a date: \"" + header.value_or("") +
                   "\"");
      callback(WebRequestResult::DataProcessingError, DateTime::Now());
      return;
    }
    // A clock that far off is a broken server, not a trusted time.
    if (utc->year() < kEarliestYear || utc->year() > kLatestYear) {
      Log::Warning("Network time: the answer's date is out of range: \"" + *header + "\"");
      callback(WebRequestResult::DataProcessingError, DateTime::Now());
      return;
    }
    callback(WebRequestResult::Success, utc->ToLocalTime());
  };

  const NetworkTimeSettings& settings = ServiceSettings::Get().networkTime;
  if (settings.url.empty()) {
    HttpResponse none;
    none.error = "no time server is set";
    // Posted instead of called directly, so the callback does not run inside GetNetTime.
    MainThreadQueue::Post([finish, none] { finish(none); });
    return;
  }
  HttpRequestOptions options;
  options.connectTimeout = settings.connectTimeout;
  options.readTimeout = settings.readTimeout;
  options.totalTimeout = settings.connectTimeout + 2 * settings.readTimeout;
  options.keepBody = false;  // only the "date" header matters
  HttpClient::GetAsync(settings.url, options, finish);
}

}  // namespace ovalon
