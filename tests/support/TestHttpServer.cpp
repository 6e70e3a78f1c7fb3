/*
 * Runs two kinds of loopback server for web request tests, each on its own thread. TestHttpServer
 * looks up GET replies in a table that the test may change meanwhile; one mutex guards the table,
 * the request records and the state that held replies wait on. TestRawServer works on plain
 * sockets and writes the same bytes to each connection, watching an atomic flag so that its
 * destructor can join the thread.
 */
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string_view>

namespace ovalon::test {

TestHttpServer::TestHttpServer() : m_server(std::make_unique<httplib::Server>()) {
  m_server->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    TestReply reply;
    {
      std::unique_lock lock(m_mutex);
      // Counted before the lookup, so a path without a reply also shows its hits, though it
      // answers 404.
      ++m_hits[req.path];
      auto& q = m_queries[req.path];
      q.clear();
      for (const auto& [k, v] : req.params) q[k] = v;
      auto it = m_replies.find(req.path);
      if (it == m_replies.end()) {
        res.status = 404;
        return;
      }
      // Copied because the wait below gives up the mutex: a Set during the hold affects later
      // requests, not this one.
      reply = it->second;
      if (reply.hold) {
        // Bounded so that a forgotten release cannot hang the suite.
        const uint64_t arrived = m_generation;
        // Comparing generations frees just the requests already waiting: one that arrived at 3
        // goes when Release makes it 4, while one arriving afterwards records 4 and waits for 5.
        m_released.wait_for(lock, std::chrono::seconds(10),
                            [this, arrived] { return m_stopping || m_generation != arrived; });
      }
    }
    res.status = reply.status;
    for (const auto& [k, v] : reply.headers) res.set_header(k, v);
    res.set_content(reply.body, reply.contentType.c_str());
  });
  m_port = m_server->bind_to_any_port("127.0.0.1");
  if (m_port <= 0) throw std::runtime_error("test server: cannot bind 127.0.0.1");
  m_thread = std::thread([this] { m_server->listen_after_bind(); });
  // Gives the listening thread up to about two seconds to start before the test goes on.
  for (int i = 0; i < 2000 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  // Held handlers must wake before the join, which would otherwise last until their wait times
  // out.
  m_released.notify_all();
  m_server->stop();
  if (m_thread.joinable()) m_thread.join();
}

std::string TestHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestHttpServer::Set(const std::string& path, TestReply reply) {
  std::lock_guard lock(m_mutex);
  m_replies[path] = std::move(reply);
}

void TestHttpServer::Release() {
  {
    std::lock_guard lock(m_mutex);
    ++m_generation;
  }
  m_released.notify_all();
}

int TestHttpServer::hits(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto it = m_hits.find(path);
  return it == m_hits.end() ? 0 : it->second;
}

std::map<std::string, std::string> TestHttpServer::lastQuery(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  auto it = m_queries.find(path);
  return it == m_queries.end() ? std::map<std::string, std::string>{} : it->second;
}

int TestHttpServer::UnusedPort() {
  // Bound without listening and closed again: a connection there is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("test server: no socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd);
    throw std::runtime_error("test server: cannot probe for a free port");
  }
  ::close(fd);
  return ntohs(addr.sin_port);
}

TestRawServer::TestRawServer(Answer answer) : m_answer(std::move(answer)) {
  m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(m_listen, 8) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("raw test server: cannot listen on 127.0.0.1");
  m_port = ntohs(addr.sin_port);
  // One connection at a time, which is all the tests make.
  m_thread = std::thread([this] {
    while (!m_stopping) {
      pollfd p{m_listen, POLLIN, 0};
      // The 20 ms limit brings the loop back to the stop flag; a blocking accept could keep the
      // destructor waiting for a client that never comes.
      if (::poll(&p, 1, 20) <= 0) continue;
      int client = ::accept(m_listen, nullptr, nullptr);
      if (client < 0) continue;
      Serve(client);
      ::close(client);
    }
  });
}

TestRawServer::~TestRawServer() {
  m_stopping = true;
  // The listening socket is closed only after the join, as the thread still polls it until then.
  if (m_thread.joinable()) m_thread.join();
  ::close(m_listen);
}

std::string TestRawServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestRawServer::Serve(int client) {
  // The request first: up to its end, or until nothing more comes for a moment (a TLS hello has no end).
  std::string request;
  char buf[4096];
  while (request.find("\r\n\r\n") == std::string::npos && !m_stopping) {
    pollfd p{client, POLLIN, 0};
    // Allows a second for the first bytes and 50 ms for each later read. Silence leads on to the
    // answer, whereas a hang-up or read error ends the connection without one.
    if (::poll(&p, 1, request.empty() ? 1000 : 50) <= 0) break;
    ssize_t n = ::recv(client, buf, sizeof buf, 0);
    if (n <= 0) return;
    request.append(buf, static_cast<size_t>(n));
  }
  // Stops as soon as the client hangs up (a send fails) or the server is stopped.
  auto send = [&](std::string_view bytes) {
    if (m_answer.perByte.count() == 0) {
      while (!bytes.empty() && !m_stopping) {
        // MSG_NOSIGNAL turns a closed connection into an error result instead of a SIGPIPE, which
        // would by default end the test program. A send may take only part of the bytes, hence the
        // loop.
        ssize_t n = ::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
      }
      return !m_stopping;
    }
    for (char c : bytes) {
      // Checked at each byte, so stopping waits for at most one pause even in a long, slow answer.
      if (m_stopping || ::send(client, &c, 1, MSG_NOSIGNAL) != 1) return false;
      std::this_thread::sleep_for(m_answer.perByte);
    }
    return true;
  };
  if (!send(m_answer.prefix)) return;
  const std::string chunk(64 * 1024, 'a');
  // Sends the fill in pieces so that its full size is never held in memory: 150000 bytes go out as
  // 65536, 65536 and 18928.
  for (size_t left = m_answer.fill; left > 0;) {
    const size_t n = std::min(left, chunk.size());
    if (!send(std::string_view(chunk).substr(0, n))) return;
    left -= n;
  }
  send(m_answer.suffix);
}

}  // namespace ovalon::test
