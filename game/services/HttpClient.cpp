#include "game/services/HttpClient.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "game/services/MainThreadQueue.h"
#include "game/services/PlainHttp.h"

namespace ovalon {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Background requests: one thread each (the game makes a handful per run). Finished threads are joined by the
// next request or by WaitForAll. Each request has its own cancel flag, which CancelAll raises.
class Workers {
 public:
  void Start(std::function<void(const std::atomic<bool>&)> job) {
    std::lock_guard lock(m_mutex);
    ReapLocked();
    auto it = m_threads.emplace(m_threads.end());
    ++m_active;
    it->cancelled = std::make_shared<std::atomic<bool>>(false);
    it->thread = std::thread([this, job = std::move(job), it, cancelled = it->cancelled]() mutable {
      job(*cancelled);
      std::lock_guard inner(m_mutex);
      it->done = true;
      --m_active;
      m_changed.notify_all();
    });
  }

  void WaitForAll() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_active == 0; });
    ReapLocked();
  }

  void CancelAll() {
    std::lock_guard lock(m_mutex);
    for (Entry& e : m_threads)
      if (!e.done) e.cancelled->store(true);
  }

  // At the end of the process: cancels what still runs and waits a moment for it; a request that does not
  // end in that moment (a name look-up that hangs) is left to the process's end.
  void Shutdown() {
    m_exiting = true;
    CancelAll();
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::milliseconds(250), [this] { return m_active == 0; });
    ReapLocked();
    // Their entries stay: a thread marks its own entry when it ends.
    for (Entry& e : m_threads)
      if (e.thread.joinable()) e.thread.detach();
  }
  // The process is ending: completions are no longer posted (the queue may be gone).
  bool exiting() const { return m_exiting; }

  size_t active() {
    std::lock_guard lock(m_mutex);
    return m_active;
  }

 private:
  struct Entry {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> cancelled;
    bool done = false;
  };
  void ReapLocked() {
    for (auto it = m_threads.begin(); it != m_threads.end();) {
      if (it->done && it->thread.joinable()) {
        it->thread.join();
        it = m_threads.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::list<Entry> m_threads;
  size_t m_active = 0;
  std::atomic<bool> m_exiting{false};
};

// Never destroyed, so that a request left running at the process's end finds it still there.
Workers& TheWorkers() {
  static Workers* workers = new Workers;
  return *workers;
}

// Quitting never waits on the network: at the process's end every request still running is cancelled.
// Made after the main-thread queue (which finished requests post to), so it goes before the queue does.
struct ShutdownAtExit {
  ShutdownAtExit() { (void)MainThreadQueue::pending(); }
  ~ShutdownAtExit() { TheWorkers().Shutdown(); }
};
ShutdownAtExit& TheShutdown() {
  static ShutdownAtExit shutdown;
  return shutdown;
}

}  // namespace

const char* WebRequestResultName(WebRequestResult result) {
  switch (result) {
    case WebRequestResult::Success: return "Success";
    case WebRequestResult::ConnectionError: return "ConnectionError";
    case WebRequestResult::ProtocolError: return "ProtocolError";
    case WebRequestResult::DataProcessingError: return "DataProcessingError";
  }
  return "Unknown";
}

std::optional<std::string> HttpResponse::GetHeader(std::string_view name) const {
  auto it = headers.find(Lower(name));
  if (it == headers.end()) return std::nullopt;
  return it->second;
}

std::optional<UrlParts> SplitUrl(std::string_view url) {
  size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
  std::string scheme = Lower(url.substr(0, schemeEnd));
  if (scheme != "http" && scheme != "https") return std::nullopt;
  size_t hostStart = schemeEnd + 3;
  size_t pathStart = url.find_first_of("/?", hostStart);
  std::string_view hostPort =
      url.substr(hostStart, pathStart == std::string_view::npos ? std::string_view::npos : pathStart - hostStart);
  if (hostPort.empty() || hostPort.find_first_of(" @\\") != std::string_view::npos) return std::nullopt;
  UrlParts parts;
  parts.schemeHostPort = scheme + "://" + std::string(hostPort);
  if (pathStart == std::string_view::npos) {
    parts.pathAndQuery = "/";
  } else {
    parts.pathAndQuery = std::string(url.substr(pathStart));
    if (parts.pathAndQuery[0] == '?') parts.pathAndQuery.insert(parts.pathAndQuery.begin(), '/');
  }
  return parts;
}

std::string UrlEncode(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

HttpResponse HttpClient::Get(const std::string& url, const HttpRequestOptions& options,
                             const std::atomic<bool>* cancelled) {
  HttpResponse response;
  auto parts = SplitUrl(url);
  if (!parts) {
    response.result = WebRequestResult::ConnectionError;
    response.error = "Not a web address: \"" + url + "\"";
    return response;
  }
  if (parts->schemeHostPort.rfind("http://", 0) == 0)
    return PlainHttpGet(parts->schemeHostPort.substr(7), parts->pathAndQuery, options, cancelled);

  // https: through the TLS client library, with its connect and read time-outs; a watchdog holds the overall
  // deadline and the cancel by shutting the socket down under it.
  httplib::Client client(parts->schemeHostPort);
  if (!client.is_valid()) {
    response.error = "Cannot make a client for " + parts->schemeHostPort;
    return response;
  }
  auto us = [](std::chrono::milliseconds ms) {
    auto total = std::chrono::duration_cast<std::chrono::microseconds>(ms).count();
    return std::pair<time_t, time_t>(static_cast<time_t>(total / 1000000), static_cast<time_t>(total % 1000000));
  };
  auto [cs, cus] = us(options.connectTimeout);
  auto [rs, rus] = us(options.readTimeout);
  client.set_connection_timeout(cs, cus);
  client.set_read_timeout(rs, rus);
  client.set_write_timeout(rs, rus);
  client.set_keep_alive(false);
  client.set_follow_location(false);

  httplib::Headers headers;
  for (const auto& [k, v] : options.headers) headers.emplace(k, v);

  bool tooLarge = false;
  bool tooSlow = false;
  const auto deadline = std::chrono::steady_clock::now() + options.totalTimeout;
  // The watchdog keeps a copy of the socket's descriptor, so that it never shuts down a number the library
  // has closed and something else has reused.
  struct Watch {
    std::mutex mutex;
    std::condition_variable changed;
    int fd = -1;
    bool done = false;
    bool fired = false;
  };
  auto watch = std::make_shared<Watch>();
  client.set_socket_options([watch](int sock) {
    std::lock_guard lock(watch->mutex);
    if (watch->fd >= 0) ::close(watch->fd);
    watch->fd = ::dup(sock);
  });
  std::thread watchdog([watch, deadline, cancelled] {
    std::unique_lock lock(watch->mutex);
    while (!watch->done) {
      if (std::chrono::steady_clock::now() >= deadline || (cancelled && cancelled->load())) {
        watch->fired = true;
        if (watch->fd >= 0) ::shutdown(watch->fd, SHUT_RDWR);
        return;
      }
      watch->changed.wait_for(lock, std::chrono::milliseconds(20));
    }
  });
  // A write on a socket shut down under it (or closed by the server) raises SIGPIPE, which would end the
  // game: held back on this thread for the request, and dropped afterwards.
  sigset_t pipeSignal, oldMask;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &oldMask);
  std::string body;
  auto result = client.Get(
      parts->pathAndQuery, headers, [](const httplib::Response&) { return true; },
      [&](const char* data, size_t length) {
        if (std::chrono::steady_clock::now() > deadline || (cancelled && cancelled->load())) {
          tooSlow = true;
          return false;
        }
        if (!options.keepBody) return true;
        if (body.size() + length > options.maxBodyBytes) {
          tooLarge = true;
          return false;
        }
        body.append(data, length);
        return true;
      });

  {
    std::lock_guard lock(watch->mutex);
    watch->done = true;
    if (watch->fd >= 0) ::close(watch->fd);
    watch->fd = -1;
    tooSlow = tooSlow || watch->fired;
  }
  watch->changed.notify_all();
  watchdog.join();
  const timespec noWait{0, 0};
  while (sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
  if (!result || tooSlow) {
    if (tooLarge) {
      response.result = WebRequestResult::DataProcessingError;
      response.error = "The answer is larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    } else if (tooSlow) {
      response.result = WebRequestResult::ConnectionError;
      response.error = cancelled && cancelled->load() ? "The request was cancelled" : "The answer took too long";
    } else {
      response.result = WebRequestResult::ConnectionError;
      response.error = httplib::to_string(result.error());
    }
    return response;
  }

  response.status = result->status;
  for (const auto& [name, value] : result->headers) response.headers.emplace(Lower(name), value);
  response.body = std::move(body);
  if (response.status >= 400) {
    response.result = WebRequestResult::ProtocolError;
    response.error = "HTTP status " + std::to_string(response.status);
  } else if (response.status < 200 || response.status >= 300) {
    // Redirects are not followed, and an informational status is no answer.
    response.result = WebRequestResult::ProtocolError;
    response.error = "Unexpected HTTP status " + std::to_string(response.status);
  } else {
    response.result = WebRequestResult::Success;
  }
  return response;
}

void HttpClient::GetAsync(std::string url, HttpRequestOptions options, Completion onComplete) {
  (void)TheShutdown();
  TheWorkers().Start([url = std::move(url), options = std::move(options),
                      onComplete = std::move(onComplete)](const std::atomic<bool>& cancelled) {
    HttpResponse response = Get(url, options, &cancelled);
    if (TheWorkers().exiting()) return;
    MainThreadQueue::Post([onComplete, response = std::move(response)]() {
      if (onComplete) onComplete(response);
    });
  });
}

void HttpClient::WaitForAll() { TheWorkers().WaitForAll(); }

void HttpClient::CancelAll() { TheWorkers().CancelAll(); }

size_t HttpClient::activeRequests() { return TheWorkers().active(); }

}  // namespace ovalon
