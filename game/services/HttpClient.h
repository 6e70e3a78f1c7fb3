#pragma once
// Plain HTTP GET requests for the game's network bridges (remote configuration, network time). A request runs
// on a background thread with connect and read time-outs, an overall deadline and caps on the header and
// body sizes, and can be cancelled; its completion is delivered on the main thread through the main-thread
// queue.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovalon {

// The outcome of a web request.
enum class WebRequestResult {
  Success = 0,
  ConnectionError,      // no connection, a time-out, or the connection broke
  ProtocolError,        // the server answered with an error status (4xx, 5xx)
  DataProcessingError,  // the answer arrived but could not be used (too large, not what was expected)
};
const char* WebRequestResultName(WebRequestResult result);

struct HttpRequestOptions {
  std::chrono::milliseconds connectTimeout{3000};
  std::chrono::milliseconds readTimeout{5000};
  // The whole request, from the connection to the last byte, never takes longer than this.
  std::chrono::milliseconds totalTimeout{15000};
  size_t maxBodyBytes = 1 << 20;
  // False: the body is read and dropped (only the status and headers matter), whatever its size.
  bool keepBody = true;
  // Extra request headers.
  std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpResponse {
  WebRequestResult result = WebRequestResult::ConnectionError;
  int status = 0;     // the HTTP status, 0 without an answer
  std::string error;  // what went wrong, for the log
  std::string body;
  // Header names in lower case; a repeated header keeps its first value.
  std::map<std::string, std::string> headers;

  bool ok() const { return result == WebRequestResult::Success; }
  // Case-insensitive header look-up.
  std::optional<std::string> GetHeader(std::string_view name) const;
};

// "scheme://host[:port]" and the path with its query, from a URL such as "http://127.0.0.1:8080/a?b=c".
struct UrlParts {
  std::string schemeHostPort;
  std::string pathAndQuery;
};
std::optional<UrlParts> SplitUrl(std::string_view url);
// Percent-encodes a query value (unreserved characters stay).
std::string UrlEncode(std::string_view text);

class HttpClient {
 public:
  using Completion = std::function<void(const HttpResponse&)>;

  // Blocking GET on the calling thread. It ends once `cancelled` (may be null) reads true.
  static HttpResponse Get(const std::string& url, const HttpRequestOptions& options,
                          const std::atomic<bool>* cancelled = nullptr);
  // GET on a background thread; `onComplete` runs on the main thread at a later drain of the main-thread
  // queue, exactly once.
  static void GetAsync(std::string url, HttpRequestOptions options, Completion onComplete);
  // Blocks until every background request has finished (their completions are queued, not run).
  static void WaitForAll();
  // Ends every background request now running: each completes with a ConnectionError, within a few tens of
  // milliseconds. The process's end does this by itself, so quitting never waits on the network.
  static void CancelAll();
  static size_t activeRequests();
};

}  // namespace ovalon
