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

HttpRequestOptions ShortTimeouts() {
  HttpRequestOptions o;
  o.connectTimeout = 300ms;
  o.readTimeout = 300ms;
  return o;
}

TEST(HttpClientTest, SplitsAddressesAndRefusesWhatIsNoWebAddress) {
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
    if (!c.hostPart) {
      EXPECT_FALSE(parts) << c.url;
      continue;
    }
    ASSERT_TRUE(parts) << c.url;
    EXPECT_EQ(parts->schemeHostPort, c.hostPart) << c.url;
    EXPECT_EQ(parts->pathAndQuery, c.path) << c.url;
  }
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
  EXPECT_EQ(ok.GetHeader("DATE").value_or(""), "Mon, 01 Jan 2024 12:00:00 GMT");

  EXPECT_EQ(HttpClient::Get(server.Url("/missing"), ShortTimeouts()).result, WebRequestResult::ProtocolError);
  HttpResponse broken = HttpClient::Get(server.Url("/broken"), ShortTimeouts());
  EXPECT_EQ(broken.result, WebRequestResult::ProtocolError);
  EXPECT_EQ(broken.status, 500);

  HttpRequestOptions small = ShortTimeouts();
  small.maxBodyBytes = 1000;
  EXPECT_EQ(HttpClient::Get(server.Url("/big"), small).result, WebRequestResult::DataProcessingError);

  EXPECT_EQ(HttpClient::Get(server.Url("/slow"), ShortTimeouts()).result, WebRequestResult::ConnectionError);
  server.Release();

  std::string nowhere = "http://127.0.0.1:" + std::to_string(TestHttpServer::UnusedPort()) + "/";
  EXPECT_EQ(HttpClient::Get(nowhere, ShortTimeouts()).result, WebRequestResult::ConnectionError);
  EXPECT_EQ(HttpClient::Get("not a url", ShortTimeouts()).result, WebRequestResult::ConnectionError);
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
  HttpClient::WaitForAll();
  EXPECT_FALSE(got) << "the completion ran before the frame drained the queue";
  EXPECT_EQ(HttpClient::activeRequests(), 0u);

  ASSERT_TRUE(test::PumpMainThreadUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->body, "body");
  EXPECT_EQ(ranOn, mainId);
}

}  // namespace
}  // namespace ovalon
