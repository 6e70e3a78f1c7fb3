#pragma once
// One GET over plain HTTP/1.1 on a socket of our own, so that a request is bounded whatever the server does:
// every wait is bounded by the read time-out and by the request's overall deadline, the header and the body
// have size limits (a server that sends its header a byte at a time, or sends a header of 50 MB, is cut
// off), and a request can be cancelled from another thread (the game quitting), which ends it within a few
// tens of milliseconds.
#include <atomic>
#include <string>

#include "game/services/HttpClient.h"

namespace ovalon {

// The largest header an answer may have (status line and all header lines).
inline constexpr size_t kMaxHttpHeaderBytes = 64 * 1024;

// `hostPort` is "host", "host:port" or "[v6]:port" (port 80 when none is given). `cancelled` may be null;
// once it reads true the request ends with a ConnectionError.
HttpResponse PlainHttpGet(const std::string& hostPort, const std::string& pathAndQuery,
                          const HttpRequestOptions& options, const std::atomic<bool>* cancelled);

}  // namespace ovalon
