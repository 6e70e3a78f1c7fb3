/*
 * Performs one HTTP GET over a fresh non-blocking TCP socket and blocks the caller until there is
 * an answer or it gives up. PlainHttpGet splits the address, has Connection connect and send, then
 * gathers bytes in one buffer until the header is whole. ParseHead reads the header, and the body
 * follows in one of three ways: chunked, by length, or up to the close. Connection's methods
 * return false on trouble and leave the reason in failure(), which becomes the response's error.
 * One deadline, set when the Connection is made, is shared by connecting, sending and receiving.
 */
#include "game/services/PlainHttp.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace ovalon {

namespace {

using Clock = std::chrono::steady_clock;
// The longest a wait sleeps before it looks at the cancel flag again.
constexpr std::chrono::milliseconds kCancelCheck{20};

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Strips spaces and tabs only. Text made of nothing else gives an empty string, since both loops
// stop where a meets b.
std::string Trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return std::string(s.substr(a, b - a));
}

// Why a request stopped early.
struct Failure {
  WebRequestResult result;
  std::string error;
};

// Owns the socket of one request. Connect must succeed before SendAll or Receive is used, as both
// work on m_fd. The options are held by reference and the cancel flag by pointer, so both must
// outlive this object.
class Connection {
 public:
  // The deadline is fixed here: with a total of 10 s, a connect that takes 4 s leaves 6 s for
  // sending and receiving.
  Connection(const HttpRequestOptions& options, const std::atomic<bool>* cancelled)
      : m_options(options), m_cancelled(cancelled), m_deadline(Clock::now() + options.totalTimeout) {}
  ~Connection() {
    if (m_fd >= 0) ::close(m_fd);
  }

  // Tries the addresses in the order the resolver gives them, IPv6 and IPv4 alike, until one
  // connects. When none does, the error names the reason of the last one that reported any.
  bool Connect(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0)
      return Fail(WebRequestResult::ConnectionError, "Cannot find " + host + ": " + ::gai_strerror(rc));
    std::string last = "no address";
    for (addrinfo* ai = found; ai && m_fd < 0; ai = ai->ai_next) {
      // Non-blocking, so that connect, send and recv return at once and the waiting is done in
      // Wait, where the cancel flag and the time limits are checked.
      int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
        m_fd = fd;
        break;
      }
      if (errno == EINPROGRESS) {
        // Wait polls m_fd, so it must be set before the outcome is known. If this address fails it
        // goes back to -1, which keeps the loop running and stops the destructor from closing the
        // same descriptor a second time.
        m_fd = fd;
        // The connect timeout counts anew for each address. A cancelled request or a passed
        // deadline ends the whole search; another failed wait just moves on to the next address.
        if (Wait(POLLOUT, m_options.connectTimeout, "connecting")) {
          int err = 0;
          socklen_t len = sizeof err;
          // A writable socket only means that the attempt is over. SO_ERROR tells how it ended,
          // with 0 for connected.
          if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) break;
          last = std::strerror(err ? err : errno);
        } else if (stopped() || Clock::now() >= m_deadline) {
          ::freeaddrinfo(found);
          return false;  // the socket closes with the connection
        } else {
          last = m_failure.error;  // this address timed out: the next one may answer
        }
        m_fd = -1;
      } else {
        last = std::strerror(errno);
      }
      ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_fd < 0) return Fail(WebRequestResult::ConnectionError, "Cannot connect to " + host + ": " + last);
    return true;
  }

  // send may take just part of the bytes: if 200 of 300 go out, the view shrinks to the last 100
  // and the loop goes on. readTimeout limits each single wait, not the sending as a whole.
  bool SendAll(std::string_view bytes) {
    while (!bytes.empty()) {
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise the
      // SIGPIPE signal would end the process by default.
      ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n > 0) {
        bytes.remove_prefix(static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        if (!Wait(POLLOUT, m_options.readTimeout, "sending")) return false;
        continue;
      }
      return Fail(WebRequestResult::ConnectionError, std::string("The connection broke: ") + std::strerror(errno));
    }
    return true;
  }

  // Appends what arrives to `into`; false at the end of the stream (`closed`) or on a failure.
  bool Receive(std::string& into, bool& closed) {
    closed = false;
    char buf[16 * 1024];
    for (;;) {
      // Checked here as well as in Wait, because a server that keeps sending small pieces may
      // never make this code wait and could otherwise stretch the request past its deadline.
      if (Clock::now() >= m_deadline) return Fail(WebRequestResult::ConnectionError, "The answer took too long");
      ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
      if (n > 0) {
        // One call brings at most 16 KB, so callers loop until they have what they need.
        into.append(buf, static_cast<size_t>(n));
        return true;
      }
      // An orderly close is not recorded in m_failure, so callers must look at `closed` before
      // they use failure().
      if (n == 0) {
        closed = true;
        return false;
      }
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        if (!Wait(POLLIN, m_options.readTimeout, "waiting for the answer")) return false;
        continue;
      }
      return Fail(WebRequestResult::ConnectionError, std::string("The connection broke: ") + std::strerror(errno));
    }
  }

  // Returns false so that a method can record the reason and leave in one statement.
  bool Fail(WebRequestResult result, std::string error) {
    m_failure = {result, std::move(error)};
    return false;
  }
  const Failure& failure() const { return m_failure; }

 private:
  // A null flag means that the request cannot be cancelled.
  bool stopped() const { return m_cancelled && m_cancelled->load(); }

  // Waits for `events`, at most `limit` and never past the deadline, looking at the cancel flag as it goes.
  bool Wait(short events, std::chrono::milliseconds limit, const char* what) {
    // The earlier limit wins and also picks the message below. With a limit of 5 s and 2 s left in
    // total, `until` is the deadline and the answer "took too long"; with 10 s left it is the step
    // that timed out.
    const auto until = std::min(Clock::now() + limit, m_deadline);
    for (;;) {
      if (stopped()) return Fail(WebRequestResult::ConnectionError, "The request was cancelled");
      const auto now = Clock::now();
      if (now >= until)
        return Fail(WebRequestResult::ConnectionError,
                    until >= m_deadline ? std::string("The answer took too long")
                                        : std::string("Timed out ") + what);
      // The cast rounds down, so 0.4 ms would become a poll of 0 and the loop would spin; the
      // extra millisecond prevents that. A remaining 300 ms is cut to 20, so a cancel is noticed
      // soon.
      const auto slice = std::min(std::chrono::duration_cast<std::chrono::milliseconds>(until - now) +
                                      std::chrono::milliseconds(1),
                                  kCancelCheck);
      pollfd p{m_fd, events, 0};
      int rc = ::poll(&p, 1, static_cast<int>(slice.count()));
      if (rc > 0) return true;  // ready, or an error the next call reports
      // A result of 0 is the end of a slice and EINTR a signal; both go round again to check the
      // flag and the clock.
      if (rc < 0 && errno != EINTR)
        return Fail(WebRequestResult::ConnectionError, std::string("poll: ") + std::strerror(errno));
    }
  }

  const HttpRequestOptions& m_options;
  const std::atomic<bool>* m_cancelled;
  const Clock::time_point m_deadline;
  int m_fd = -1;
  Failure m_failure{WebRequestResult::ConnectionError, "The connection broke"};
};

// "host[:port]" or "[v6][:port]".
bool SplitHostPort(const std::string& hostPort, std::string& host, std::string& port) {
  port = "80";
  if (!hostPort.empty() && hostPort[0] == '[') {
    size_t close = hostPort.find(']');
    if (close == std::string::npos) return false;
    // For "[::1]:8080" the bracket closes at 4, so the host is the 3 characters from 1, "::1", and
    // the port starts at 6. A bracketed address without a port keeps 80.
    host = hostPort.substr(1, close - 1);
    if (close + 1 < hostPort.size()) {
      if (hostPort[close + 1] != ':') return false;
      port = hostPort.substr(close + 2);
    }
  } else {
    size_t colon = hostPort.rfind(':');
    // Without a colon the position is npos, and substr then takes the whole text as the host.
    host = hostPort.substr(0, colon);
    if (colon != std::string::npos) port = hostPort.substr(colon + 1);
  }
  // At most five digits reach std::stoi, so it cannot overflow and throw. "host:" is refused
  // because its port is empty.
  if (host.empty() || port.empty() || port.size() > 5) return false;
  for (char c : port)
    if (c < '0' || c > '9') return false;
  // The length test lets "99999" through; the range is settled here, and 0 is refused too.
  return std::stoi(port) > 0 && std::stoi(port) < 65536;
}

// Reads the status line and the header lines from `head` (without the blank line that ends them).
bool ParseHead(std::string_view head, HttpResponse& response) {
  size_t end = head.find("\r\n");
  std::string_view status = head.substr(0, end);
  // Fixed positions: in "HTTP/1.1 204 No Content" the space is at 8 and the code at 9 to 11. The
  // size test comes first so that these indexes exist.
  if (status.size() < 12 || status.substr(0, 7) != "HTTP/1." || status[8] != ' ') return false;
  for (size_t i = 9; i < 12; ++i)
    if (status[i] < '0' || status[i] > '9') return false;
  // The code must end the line or be followed by a space, so "2000" is not taken for 200.
  if (status.size() > 12 && status[12] != ' ') return false;
  response.status = (status[9] - '0') * 100 + (status[10] - '0') * 10 + (status[11] - '0');
  // `end` is the line break before the next header line. A head with only a status line has none,
  // and the loop is skipped.
  while (end != std::string_view::npos) {
    size_t start = end + 2;
    end = head.find("\r\n", start);
    std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.empty()) continue;
    size_t colon = line.find(':');
    // Refuses a line without a name, and one that starts with a blank, the old way of continuing
    // the header line above.
    if (colon == 0 || colon == std::string_view::npos || line[0] == ' ' || line[0] == '\t') return false;
    // Names are stored in lower case, so look them up that way. The split is at the first colon,
    // which leaves later ones, as in a time of day, in the value.
    response.headers.emplace(Lower(std::string(line.substr(0, colon))), Trim(line.substr(colon + 1)));
  }
  return true;
}

}  // namespace

HttpResponse PlainHttpGet(const std::string& hostPort, const std::string& pathAndQuery,
                          const HttpRequestOptions& options, const std::atomic<bool>* cancelled) {
  HttpResponse response;
  // Clears whatever was already parsed, so that a failed request does not carry half an answer.
  // The status errors further down do not use it and keep the status and headers for the caller.
  auto failWith = [&](const Failure& f) {
    response.result = f.result;
    response.error = f.error;
    response.status = 0;
    response.headers.clear();
    response.body.clear();
    return response;
  };
  std::string host, port;
  if (!SplitHostPort(hostPort, host, port))
    return failWith({WebRequestResult::ConnectionError, "Not a host and port: \"" + hostPort + "\""});

  Connection c(options, cancelled);
  if (!c.Connect(host, port)) return failWith(c.failure());
  // "Connection: close" makes the end of the stream usable as the end of a body without a length.
  // "identity" asks for uncompressed bytes, since nothing here unpacks them.
  std::string request = "GET " + pathAndQuery + " HTTP/1.1\r\nHost: " + hostPort +
                        "\r\nConnection: close\r\nAccept-Encoding: identity\r\nUser-Agent: Ovalon\r\n";
  for (const auto& [k, v] : options.headers) {
    // A line break would end the header line early and let the rest count as further lines; a
    // colon in a name would move the point where the value starts.
    if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos)
      return failWith({WebRequestResult::DataProcessingError, "A request header holds a line break"});
    request += k + ": " + v + "\r\n";
  }
  request += "\r\n";
  if (!c.SendAll(request)) return failWith(c.failure());

  // The header, up to its blank line, within its size limit.
  std::string data;
  bool closed = false;
  size_t headEnd = std::string::npos;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    // Stops a header that never ends. The search comes first, so body bytes that arrived along
    // with a complete header do not count against the limit.
    if (data.size() > kMaxHttpHeaderBytes)
      return failWith({WebRequestResult::DataProcessingError,
                       "The answer's header is larger than " + std::to_string(kMaxHttpHeaderBytes) + " bytes"});
    if (!c.Receive(data, closed))
      return failWith(closed ? Failure{WebRequestResult::ConnectionError, "The connection closed before the answer"}
                             : c.failure());
  }
  // Still needed after the loop: one read can bring up to 16 KB, so the blank line may turn up
  // beyond the limit before the test above sees the size.
  if (headEnd > kMaxHttpHeaderBytes)
    return failWith({WebRequestResult::DataProcessingError,
                     "The answer's header is larger than " + std::to_string(kMaxHttpHeaderBytes) + " bytes"});
  if (!ParseHead(std::string_view(data).substr(0, headEnd), response))
    return failWith({WebRequestResult::DataProcessingError, "The answer is not HTTP"});
  // Drops the header and its four-byte end mark. What stays is the start of the body, which the
  // three branches below build on.
  data.erase(0, headEnd + 4);

  if (response.status >= 400) {
    response.result = WebRequestResult::ProtocolError;
    response.error = "HTTP status " + std::to_string(response.status);
    return response;
  }
  if (response.status < 200 || response.status >= 300) {
    // Redirects are not followed, and an informational status is no answer.
    response.result = WebRequestResult::ProtocolError;
    response.error = "Unexpected HTTP status " + std::to_string(response.status);
    return response;
  }
  // Only the header matters: the body is not read at all.
  if (!options.keepBody) {
    response.result = WebRequestResult::Success;
    return response;
  }

  const auto tooLarge = [&] {
    return failWith({WebRequestResult::DataProcessingError,
                     "The answer is larger than " + std::to_string(options.maxBodyBytes) + " bytes"});
  };
  // Choosing by `closed` matters: after a close, failure() holds no reason for it.
  const auto cut = [&] {
    return failWith(closed ? Failure{WebRequestResult::ConnectionError, "The answer was cut short"} : c.failure());
  };
  // The value is lowered because servers may write "Chunked". This branch comes first, so a
  // Content-Length sent alongside is ignored.
  const std::string encoding = Lower(response.GetHeader("transfer-encoding").value_or(""));
  if (encoding.find("chunked") != std::string::npos) {
    // Chunks: a hexadecimal size line, the bytes, a line break; a size of 0 and the trailer end the body.
    std::string body;
    // The next unread byte in data. For "5", line break, "hello", line break, the size line ends
    // at 1, pos becomes 3, ten bytes are awaited, five are appended from 3, and the ten are erased
    // so that the next size line starts at 0.
    size_t pos = 0;
    for (;;) {
      size_t eol;
      while ((eol = data.find("\r\n", pos)) == std::string::npos) {
        if (data.size() - pos > 1024)
          return failWith({WebRequestResult::DataProcessingError, "A chunk size line is too long"});
        if (!c.Receive(data, closed)) return cut();
      }
      std::string_view line = std::string_view(data).substr(pos, eol - pos);
      // Drops a chunk extension, the part after a semicolon; without one, npos keeps the whole
      // line.
      line = line.substr(0, line.find(';'));
      size_t size = 0;
      std::string sizeText = Trim(line);
      // Eight hexadecimal digits stay within 32 bits, so the sum below cannot overflow size.
      if (sizeText.empty() || sizeText.size() > 8) return failWith({WebRequestResult::DataProcessingError, "A bad chunk size"});
      for (char ch : sizeText) {
        int digit = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                    : (ch >= 'a' && ch <= 'f')                   ? ch - 'a' + 10
                    : (ch >= 'A' && ch <= 'F')                   ? ch - 'A' + 10
                                                                 : -1;
        if (digit < 0) return failWith({WebRequestResult::DataProcessingError, "A bad chunk size"});
        // "1a" gives 1, then 1 * 16 + 10 = 26.
        size = size * 16 + static_cast<size_t>(digit);
      }
      pos = eol + 2;
      if (size == 0) break;  // the trailer, if any, is not needed
      // Tested before the chunk is fetched, so an oversized one is refused on its announced size.
      // A body of exactly maxBodyBytes is accepted.
      if (body.size() + size > options.maxBodyBytes) return tooLarge();
      while (data.size() < pos + size + 2)
        if (!c.Receive(data, closed)) return cut();
      body.append(data, pos, size);
      pos += size + 2;
      data.erase(0, pos);
      pos = 0;
    }
    response.body = std::move(body);
  } else if (auto length = response.GetHeader("content-length")) {
    size_t size = 0;
    // Digits only, and at most 12 of them, so std::stoull cannot throw; a sign or a list such as
    // "5, 5" is refused.
    if (length->empty() || length->size() > 12 ||
        !std::all_of(length->begin(), length->end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
      return failWith({WebRequestResult::DataProcessingError, "A bad Content-Length"});
    size = static_cast<size_t>(std::stoull(*length));
    if (size > options.maxBodyBytes) return tooLarge();
    while (data.size() < size)
      if (!c.Receive(data, closed)) return cut();
    // Bytes received beyond the announced length are dropped.
    data.resize(size);
    response.body = std::move(data);
  } else {
    // No length: the body runs to the end of the connection.
    for (;;) {
      // Looks first at what came along with the header, then again after each read, so the buffer
      // passes the limit by at most one read.
      if (data.size() > options.maxBodyBytes) return tooLarge();
      if (!c.Receive(data, closed)) {
        // Here the close is the normal end of the body, whereas the other two branches treat it as
        // an answer cut short.
        if (!closed) return failWith(c.failure());
        break;
      }
    }
    response.body = std::move(data);
  }
  response.result = WebRequestResult::Success;
  return response;
}

}  // namespace ovalon
