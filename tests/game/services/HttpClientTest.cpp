/*
 * Runs the HTTP client against local test servers to pin down how addresses are split, how
 * outcomes are classified, where time and size limits cut an answer off, and how asynchronous
 * requests end. The blocking tests call Get and judge the response by its result, with the error
 * text telling apart failures that share one. The asynchronous tests hand a completion to
 * GetAsync; it runs only when the main-thread queue is pumped, so they pump until it has stored
 * the response. That queue is shared, so they clear it first.
 */
#include "game/services/HttpClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "support/MainThreadPump.h"
#include "support/TestHttpServer.h"

namespace ovalon {
namespace {

using test::TestHttpServer;
using test::TestReply;
using namespace std::chrono_literals;

// Keeps the failing cases quick: a silent server costs about 0.3 s. The total time-out and the
// body limit keep their defaults unless a test sets them.
HttpRequestOptions ShortTimeouts() {
  HttpRequestOptions o;
  o.connectTimeout = 300ms;
  o.readTimeout = 300ms;
  return o;
}

TEST(HttpClientTest, SplitsAddressesAndRefusesWhatIsNoWebAddress) {
  // The scheme is matched without regard to case and comes back in lower case. A missing path
  // becomes "/", also in front of a bare query, so "?x=1" gives "/?x=1". An empty host or a user
  // name before the host is refused.
  struct Case {
    const char* url;
    const char* hostPart;  // null: refused
    const char* path;
  } cases[] = {
      {"http://127.0.0.1:8080/config?env=a", "http://127.0.0.1:8080", "/config?env=a"},
      {"HTTP://example.test", "http://example.test", "/"},
      {"https://example.test?x=1", "https://example.test", "/?x=1"},
      {"ftp://example.test/", nullptr, nullptr},
      {"example.test/path", nullptr, nullptr},
      {"http:///path", nullptr, nullptr},
      {"http://user@example.test/", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    auto parts = SplitUrl(c.url);
    // A refused address has no parts to compare, and its expected path is null as well.
    if (!c.hostPart) {
      EXPECT_FALSE(parts) << c.url;
      continue;
    }
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(parts->schemeHostPort, c.hostPart) << c.url;
    EXPECT_EQ(parts->pathAndQuery, c.path) << c.url;
  }
  // The slash is escaped too, so this suits a single query value and not a whole path. The é is
  // two bytes in UTF-8 and gives two escapes, %C3%A9.
  EXPECT_EQ(UrlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
}

TEST(HttpClientTest, ClassifiesTheOutcomeOfARequest) {
  TestHttpServer server;
  server.Set("/ok", TestReply(200, "hello", "text/plain").WithHeader("Date", "Mon, 01 Jan 2024 12:00:00 GMT"));
  server.Set("/broken", TestReply(500, "oops", "text/plain"));
  server.Set("/big", TestReply(200, std::string(5000, 'x'), "text/plain"));
  server.Set("/slow", TestReply(200, "late", "text/plain").Held());

  HttpResponse ok = HttpClient::Get(server.Url("/ok"), ShortTimeouts());
  EXPECT_EQ(ok.result, WebRequestResult::Success);
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "hello");
  // The server set "Date" and the test asks for "DATE": header names are looked up without regard
  // to case.
  EXPECT_EQ(ok.GetHeader("DATE").value_or(""), "Mon, 01 Jan 2024 12:00:00 GMT");

  // Nothing was set for this path. An error status is a ProtocolError, but the server did answer,
  // so the status stays readable, as the 500 below shows.
  EXPECT_EQ(HttpClient::Get(server.Url("/missing"), ShortTimeouts()).result, WebRequestResult::ProtocolError);
  HttpResponse broken = HttpClient::Get(server.Url("/broken"), ShortTimeouts());
  EXPECT_EQ(broken.result, WebRequestResult::ProtocolError);
  EXPECT_EQ(broken.status, 500);

  HttpRequestOptions small = ShortTimeouts();
  small.maxBodyBytes = 1000;
  EXPECT_EQ(HttpClient::Get(server.Url("/big"), small).result, WebRequestResult::DataProcessingError);

  // A read time-out counts as a ConnectionError, like the closed port and the unusable address
  // below. The reply may be released only afterwards, or it could arrive in time and succeed.
  EXPECT_EQ(HttpClient::Get(server.Url("/slow"), ShortTimeouts()).result, WebRequestResult::ConnectionError);
  server.Release();

  std::string nowhere = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
  EXPECT_EQ(HttpClient::Get(nowhere, ShortTimeouts()).result, WebRequestResult::ConnectionError);
  EXPECT_EQ(HttpClient::Get("not a url", ShortTimeouts()).result, WebRequestResult::ConnectionError);
}

// Whatever the server does, a request ends within its deadline and its size limits: a header dribbled a byte
// at a time (each byte well within the read time-out) or a header of megabytes is cut off, and so is a body
// that runs past its limit with no length given.
TEST(HttpClientTest, ASlowOrHugeAnswerIsCutOffByTheDeadlineAndTheSizeLimits) {
  using Answer = test::TestRawServer::Answer;
  const std::string start = "HTTP/1.1 200 OK\r\nDate: Mon, 01 Jan 2024 12:00:00 GMT\r\n";
  struct Case {
    const char* name;
    Answer answer;
    WebRequestResult result;
    // A piece of the expected error text. It separates cases with the same result, such as "too
    // long" and "cut short", which are both connection errors.
    const char* says;
  } cases[] = {
      {"a header a byte at a time", {start + "X-Slow: ", 400, "\r\n\r\n", 10ms}, WebRequestResult::ConnectionError,
       "too long"},
      {"a header of 8 MB", {start + "X-Big: ", 8 << 20, "\r\n\r\nok"}, WebRequestResult::DataProcessingError,
       "header"},
      {"a body without a length past the limit", {start + "\r\n", 4000, ""}, WebRequestResult::DataProcessingError,
       "larger"},
      {"chunks past the limit", {start + "Transfer-Encoding: chunked\r\n\r\n7d0\r\n", 2000, "\r\n7d0\r\n"},
       WebRequestResult::DataProcessingError, "larger"},
      {"a body cut short", {start + "Content-Length: 100\r\n\r\n", 10, ""}, WebRequestResult::ConnectionError,
       "cut short"},
  };
  HttpRequestOptions options = ShortTimeouts();
  // The dribbled header has 400 filler bytes 10 ms apart, about 4 s in all. No single gap reaches
  // the 300 ms read time-out, so only this total can end it.
  options.totalTimeout = 500ms;
  // Each chunk announces 7d0, which is 2000 bytes: the first fits, the second would make 4000. The
  // data of the second is not in the answer, so the refusal has to come from its size line.
  options.maxBodyBytes = 3000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestRawServer server(c.answer);
    HttpResponse r = HttpClient::Get(server.Url("/"), options);
    EXPECT_EQ(r.result, c.result) << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    // What did arrive is dropped on failure: the body cut short had 10 of its 100 bytes, and none
    // are handed over.
    EXPECT_TRUE(r.body.empty());
  }
  // The same deadline holds over TLS: a handshake dribbled a byte at a time (a record that never completes).
  {
    // The explicit length keeps the zero byte at the end; built from the bare literal, the string
    // would stop before it. The 16000 bytes that follow would take about 160 s.
    test::TestRawServer tls({std::string("\x16\x03\x03\x40\x00", 5), 16000, "", 10ms});
    std::string url = tls.Url("/");
    // Replaces only the leading "http", so the host and port still point at the raw server.
    url.replace(0, 4, "https");
    HttpResponse r = HttpClient::Get(url, options);
    EXPECT_EQ(r.result, WebRequestResult::ConnectionError) << r.error;
    EXPECT_NE(r.error.find("too long"), std::string::npos) << r.error;
  }
  // Chunks within the limit, and an answer whose body is not wanted, are read as they should be.
  test::TestRawServer chunked(
      {start + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=y\r\n world\r\n0\r\n\r\n", 0, "", 0ms});
  // The second chunk's size line carries an extension (";x=y") that must be skipped, and its 6
  // bytes include the leading space.
  HttpResponse ok = HttpClient::Get(chunked.Url("/"), options);
  EXPECT_EQ(ok.result, WebRequestResult::Success) << ok.error;
  EXPECT_EQ(ok.body, "hello world");
  HttpRequestOptions headerOnly = options;
  // With the body unwanted, neither the 3000-byte limit nor the deadline may fail the request: the
  // megabyte below, at 1 ms a byte, would take over 17 minutes.
  headerOnly.keepBody = false;
  test::TestRawServer endless({start + "\r\n", 1 << 20, "", 1ms});
  HttpResponse dated = HttpClient::Get(endless.Url("/"), headerOnly);
  EXPECT_EQ(dated.result, WebRequestResult::Success) << dated.error;
  EXPECT_EQ(dated.GetHeader("date").value_or(""), "Mon, 01 Jan 2024 12:00:00 GMT");
}

// Quitting never waits on the network: a request the server holds back ends as soon as it is cancelled,
// with a connection error, long before its own time-outs.
TEST(HttpClientTest, CancellingEndsTheRequestsThatAreRunning) {
  MainThreadQueue::Clear();
  TestHttpServer server;
  server.Set("/held", TestReply(200, "late", "text/plain").Held());
  HttpRequestOptions patient;
  // Both time-outs are far longer than the test should run, so an early end can only come from the
  // cancelling.
  patient.readTimeout = 60s;
  patient.totalTimeout = 120s;
  std::optional<HttpResponse> got;
  HttpClient::GetAsync(server.Url("/held"), patient, [&](const HttpResponse& r) { got = r; });
  // Waits until the server has seen the request, so that the cancelling meets one that is truly
  // under way.
  ASSERT_TRUE(test::PumpMainThreadUntil([&] { return server.hits("/held") == 1; }));
  HttpClient::CancelAll();
  HttpClient::WaitForAll();
  ASSERT_TRUE(test::PumpMainThreadUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->result, WebRequestResult::ConnectionError);
  EXPECT_NE(got->error.find("cancelled"), std::string::npos) << got->error;
  server.Release();
  // Later requests are not cancelled.
  server.Set("/ok", TestReply(200, "fine", "text/plain"));
  // Without this the next wait would be satisfied at once by the cancelled response.
  got.reset();
  HttpClient::GetAsync(server.Url("/ok"), ShortTimeouts(), [&](const HttpResponse& r) { got = r; });
  ASSERT_TRUE(test::PumpMainThreadUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->body, "fine");
}

TEST(HttpClientTest, AsyncCompletionArrivesOnlyThroughTheMainThreadQueue) {
  MainThreadQueue::Clear();
  TestHttpServer server;
  server.Set("/ok", TestReply(200, "body", "text/plain"));
  const auto mainId = std::this_thread::get_id();

  std::optional<HttpResponse> got;
  std::thread::id ranOn;
  HttpClient::GetAsync(server.Url("/ok"), ShortTimeouts(), [&](const HttpResponse& r) {
    got = r;
    ranOn = std::this_thread::get_id();
  });
  // The request is finished when this returns, but nothing has drained the queue yet, so the
  // completion must still be pending. The active count is already 0: it does not include
  // completions that wait to run.
  HttpClient::WaitForAll();
  EXPECT_FALSE(got) << "the completion ran before the frame drained the queue";
  EXPECT_EQ(HttpClient::activeRequests(), 0u);

  ASSERT_TRUE(test::PumpMainThreadUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->body, "body");
  EXPECT_EQ(ranOn, mainId);
}

}  // namespace
}  // namespace ovalon
