// Trusted time from a web answer's "date" header, against a real HTTP server on 127.0.0.1.
#include "game/data/NetworkTime.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>

#include "game/services/ServiceSettings.h"
#include "support/MainThreadPump.h"
#include "support/TestHttpServer.h"

namespace ovalon {
namespace {

using test::TestHttpServer;
using test::TestReply;
using namespace std::chrono_literals;

// The device's zone for one test: three hours east of UTC, no daylight saving.
class ZoneUtcPlus3 {
 public:
  // Remembers the old TZ before replacing it. POSIX offsets count westward, so "-3" means three
  // hours ahead of UTC, and 12:00 UTC reads as 15:00. tzset makes the C library take up the new
  // value.
  ZoneUtcPlus3() {
    const char* tz = std::getenv("TZ");
    m_had = tz != nullptr;
    // Copied at once, because setenv below may invalidate the pointer getenv returned.
    if (tz) m_old = tz;
    ::setenv("TZ", "<+03>-3", 1);
    ::tzset();
  }
  // Puts TZ back even when an assertion ends the test early, so later tests see the original zone.
  ~ZoneUtcPlus3() {
    if (m_had) ::setenv("TZ", m_old.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  // Tells an unset TZ from one set to an empty string; the two can select different zones, so the
  // destructor must restore the right one.
  bool m_had = false;
  std::string m_old;
};

class NetworkTimeTest : public ::testing::Test {
 protected:
  // Drops callbacks left by an earlier test, which would otherwise run during this one's pumping.
  void SetUp() override { MainThreadQueue::Clear(); }
  void TearDown() override { ServiceSettings::Reset(); }

  // Replaces the whole settings object, so each call starts from defaults apart from the time
  // server. The short timeouts keep the slow and refused cases quick.
  void UseServer(const std::string& url) {
    ServiceSettings s;
    s.networkTime.url = url;
    s.networkTime.connectTimeout = 300ms;
    s.networkTime.readTimeout = 300ms;
    ServiceSettings::Set(s);
  }

  struct Answer {
    WebRequestResult result;
    DateTime time;
    int calls = 0;
  };
  // Asks for the time and plays frames until the callback has run; brackets it with the device's clock.
  Answer Ask(DateTime* before = nullptr, DateTime* after = nullptr) {
    // The starting result means nothing until calls is above 0, which is why Ask checks the count
    // too.
    Answer a{WebRequestResult::Success, {}, 0};
    if (before) *before = DateTime::Now();
    NetworkTime::GetNetTime([&](WebRequestResult r, DateTime t) {
      a.result = r;
      a.time = t;
      ++a.calls;
    });
    EXPECT_TRUE(test::PumpMainThreadUntil([&] { return a.calls > 0; }));
    if (after) *after = DateTime::Now();
    // Waits for the request to finish and runs what it queued, so a second callback would be
    // counted before the check for exactly one. It also keeps late callbacks from touching the
    // local answer after Ask returns.
    HttpClient::WaitForAll();
    MainThreadQueue::Drain();
    EXPECT_EQ(a.calls, 1);
    return a;
  }

  TestHttpServer server;
};

TEST_F(NetworkTimeTest, TheServersDateIsTakenAsUtcAndGivenInLocalTime) {
  ZoneUtcPlus3 zone;
  server.Set("/", TestReply(200, "<html></html>", "text/html").WithHeader("Date", "Mon, 01 Jan 2024 12:00:00 GMT"));
  UseServer(server.Url("/"));
  Answer a = Ask();
  EXPECT_EQ(a.result, WebRequestResult::Success);
  EXPECT_EQ(a.time.kind, DateTimeKind::Local);
  // 12:00 GMT plus the zone's three hours gives 15:00 local time.
  EXPECT_EQ(a.time, DateTime::FromParts(2024, 1, 1, 15, 0, 0, 0, DateTimeKind::Local));
  DateTime utc = a.time.ToUniversalTime();
  EXPECT_EQ(utc.kind, DateTimeKind::Utc);
  EXPECT_EQ(utc, DateTime::FromParts(2024, 1, 1, 12, 0, 0, 0, DateTimeKind::Utc));
}

TEST_F(NetworkTimeTest, FailuresStillCallBackWithTheDeviceTime) {
  server.Set("/error", TestReply(503, "busy", "text/plain"));
  // A valid ISO 8601 time, but not the form the header parser accepts, so a 200 answer still ends
  // as a data error.
  server.Set("/bad-date", TestReply(200, "", "text/plain").WithHeader("Date", "2024-01-01T12:00:00Z"));
  // Dates that read well but come from a clock far off.
  server.Set("/ancient", TestReply(200, "", "text/plain").WithHeader("Date", "Fri, 31 Dec 1999 23:59:59 GMT"));
  server.Set("/far-ahead", TestReply(200, "", "text/plain").WithHeader("Date", "Mon, 01 Jan 2300 00:00:00 GMT"));
  struct {
    std::string url;
    WebRequestResult result;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/", WebRequestResult::ConnectionError},
      {server.Url("/error"), WebRequestResult::ProtocolError},
      {server.Url("/bad-date"), WebRequestResult::DataProcessingError},
      {server.Url("/ancient"), WebRequestResult::DataProcessingError},
      {server.Url("/far-ahead"), WebRequestResult::DataProcessingError},
      {"", WebRequestResult::ConnectionError},  // no time server set
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    UseServer(c.url);
    DateTime before, after;
    Answer a = Ask(&before, &after);
    EXPECT_EQ(a.result, c.result);
    EXPECT_EQ(a.time.kind, DateTimeKind::Local);
    // The fallback has to be read from the device clock during the call, so it lies between the
    // two readings Ask took around it.
    EXPECT_GE(a.time, before);
    EXPECT_LE(a.time, after);
  }
}

TEST_F(NetworkTimeTest, AnswerAfterAReadTimeOutIsAConnectionFailure) {
  // The date itself is valid, but the reply is held back past the 300 ms read timeout, so only the
  // delay can cause the failure.
  server.Set("/slow", TestReply(200, "", "text/plain").WithHeader("Date", "Mon, 01 Jan 2024 12:00:00 GMT").Held());
  UseServer(server.Url("/slow"));
  Answer a = Ask();
  // Released only after Ask has its result, so the reply cannot arrive in time and turn the case
  // into a success.
  server.Release();
  EXPECT_EQ(a.result, WebRequestResult::ConnectionError);
}

TEST_F(NetworkTimeTest, TheHeaderMustMatchThePatternExactly) {
  // Most refused entries differ from an accepted one in a single detail, such as a missing zero, a
  // trailing space or a lower-case "gmt", so a failure points to the rule that broke.
  struct {
    const char* text;
    bool ok;
  } cases[] = {
      {"Mon, 01 Jan 2024 12:00:00 GMT", true},
      {"mon, 01 JAN 2024 12:00:00 GMT", true},  // names match whatever their case
      {"Thu, 29 Feb 2024 23:59:59 GMT", true},
      {"Sat, 01 Jan 0001 00:00:00 GMT", false},  // 1 January of year 1 was a Monday
      {"Mon, 01 Jan 0001 00:00:00 GMT", true},
      {"Tue, 01 Jan 2024 12:00:00 GMT", false},  // wrong day of the week
      {"Mon, 1 Jan 2024 12:00:00 GMT", false},
      {"Mon, 01 Jan 2024 12:00:00 UTC", false},
      {"Mon, 01 Jan 2024 12:00:00 gmt", false},
      {"Mon, 01 Jan 2024 12:00:00 GMT ", false},
      {" Mon, 01 Jan 2024 12:00:00 GMT", false},
      {"Wed, 29 Feb 2023 12:00:00 GMT", false},
      {"Mon, 01 Jan 2024 24:00:00 GMT", false},
      {"Mon, 01 Jan 2024 12:60:00 GMT", false},
      {"Mon, 01 Jan 2024 12:00:60 GMT", false},
      {"Mon, 01 Foo 2024 12:00:00 GMT", false},
      {"Monday, 01-Jan-24 12:00:00 GMT", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto t = NetworkTime::ParseDateHeader(c.text);
    EXPECT_EQ(t.has_value(), c.ok) << "\"" << c.text << "\"";
    if (t) {
      // Reached only for accepted dates; the parser leaves conversion to local time to its caller.
      EXPECT_EQ(t->kind, DateTimeKind::Utc);
    }
  }
  // The loop checks acceptance and kind only, so this checks the parsed fields too, on a leap
  // day's last second.
  EXPECT_EQ(*NetworkTime::ParseDateHeader("Thu, 29 Feb 2024 23:59:59 GMT"),
            DateTime::FromParts(2024, 2, 29, 23, 59, 59, 0, DateTimeKind::Utc));
}

}  // namespace
}  // namespace ovalon
