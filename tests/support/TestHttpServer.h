#pragma once
// A real HTTP server on 127.0.0.1 and an ephemeral port, for tests of the game's web requests. Each route
// answers with what the test sets; a route can be held back until the test (or the server's end) releases
// it, which is how a slow server is made.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace ovalon::test {

struct TestReply {
  TestReply(int status_ = 200, std::string body_ = "", std::string contentType_ = "application/json")
      : status(status_), body(std::move(body_)), contentType(std::move(contentType_)) {}
  TestReply WithHeader(std::string name, std::string value) const {
    TestReply r = *this;
    r.headers.emplace_back(std::move(name), std::move(value));
    return r;
  }
  // Held back until Release() (or the server stops).
  TestReply Held() const {
    TestReply r = *this;
    r.hold = true;
    return r;
  }

  int status;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  bool hold = false;
};

class TestHttpServer {
 public:
  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  int port() const { return m_port; }
  // "http://127.0.0.1:<port>" + path
  std::string Url(const std::string& path) const;

  void Set(const std::string& path, TestReply reply);
  // Lets every answer held so far go (later requests of a holding route are held again).
  void Release();
  // Requests seen so far for a path, with their query parameters.
  int hits(const std::string& path) const;
  std::map<std::string, std::string> lastQuery(const std::string& path) const;

  // A port on 127.0.0.1 where nothing listens (bound, then closed).
  static int UnusedPort();

 private:
  std::unique_ptr<httplib::Server> m_server;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_mutex;
  std::condition_variable m_released;
  uint64_t m_generation = 0;  // Release moves it on; held answers wait for a change
  bool m_stopping = false;
  std::map<std::string, TestReply> m_replies;
  std::map<std::string, int> m_hits;
  std::map<std::string, std::map<std::string, std::string>> m_queries;
};

// A server that answers every connection on 127.0.0.1 with the same bytes, written as badly as a test asks:
// `prefix`, then `fill` bytes of 'a', then `suffix`, with `perByte` between two bytes (0: at once). It is how
// a server that dribbles its header, or sends a header of many megabytes, is made.
class TestRawServer {
 public:
  struct Answer {
    std::string prefix;
    size_t fill = 0;
    std::string suffix;
    std::chrono::milliseconds perByte{0};
  };
  explicit TestRawServer(Answer answer);
  ~TestRawServer();
  TestRawServer(const TestRawServer&) = delete;
  TestRawServer& operator=(const TestRawServer&) = delete;

  std::string Url(const std::string& path) const;

 private:
  void Serve(int client);

  Answer m_answer;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::thread m_thread;
};

}  // namespace ovalon::test
