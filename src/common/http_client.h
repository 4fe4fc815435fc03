#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace common {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpResponse {
  bool ok = false;    // a complete reply with a 2xx status arrived
  int status = 0;     // the reply's status code; 0 when no status line was received
  std::string body;   // the reply body (decoded when sent in chunks); empty unless ok
  std::string error;  // why the exchange failed; empty when ok
};

// One HTTP GET request. The widgets may provide their own implementation; the
// core uses PosixHttpClient.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends "GET <path_and_query> HTTP/1.0" to host:port with a Host header
  // followed by `headers`, and returns the reply. Never throws.
  virtual HttpResponse get(const std::string& host, std::uint16_t port,
                           const std::string& path_and_query,
                           const std::vector<HttpHeader>& headers) = 0;
};

// Bounds of one exchange, so that a dead or slow server cannot hold the caller
// for long.
struct HttpLimits {
  std::chrono::milliseconds connect_timeout{5000};  // name lookup and TCP connect, each
  std::chrono::milliseconds read_timeout{5000};     // longest silence while sending or receiving
  std::chrono::milliseconds total_timeout{10000};   // the whole exchange
  std::size_t max_header_bytes = 16 * 1024;
  std::size_t max_body_bytes = 64 * 1024;
};

// Plain HTTP through libcurl (no TLS, no redirects, no cookies, no proxy).
// Only 2xx replies count as success; the body ends at Content-Length, at the
// end of a chunked body, or when the server closes the connection.
class PosixHttpClient : public HttpClient {
 public:
  explicit PosixHttpClient(HttpLimits limits = {}) : limits_(limits) {}
  HttpResponse get(const std::string& host, std::uint16_t port, const std::string& path_and_query,
                   const std::vector<HttpHeader>& headers) override;
  const HttpLimits& limits() const { return limits_; }

 private:
  HttpLimits limits_;
};

#ifdef _WIN32
// WinHTTP with the same request (HTTP/1.0, the given headers), no proxy, no
// redirects, no cookies, and the same limits: the time-outs bound name lookup,
// connect, each send and receive, the total is checked between reads, and the
// header and body caps end the exchange.
class WinHttpClient : public HttpClient {
 public:
  explicit WinHttpClient(HttpLimits limits = {}) : limits_(limits) {}
  HttpResponse get(const std::string& host, std::uint16_t port, const std::string& path_and_query,
                   const std::vector<HttpHeader>& headers) override;
  const HttpLimits& limits() const { return limits_; }

 private:
  HttpLimits limits_;
};
using SystemHttpClient = WinHttpClient;
#else
using SystemHttpClient = PosixHttpClient;
#endif

// The request text PosixHttpClient sends, or an empty string when a part would
// break the request (line breaks in a header, a path not starting with '/').
std::string build_http_get_request(const std::string& host, std::uint16_t port,
                                   const std::string& path_and_query,
                                   const std::vector<HttpHeader>& headers);

}  // namespace common
