// HTTP GET on Windows through WinHTTP.
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <string_view>

#include "common/http_client.h"
#include "common/win_text.h"

namespace common {

namespace {

using Clock = std::chrono::steady_clock;

class Internet {
 public:
  explicit Internet(HINTERNET h = nullptr) : h_(h) {}
  ~Internet() {
    if (h_) ::WinHttpCloseHandle(h_);
  }
  Internet(const Internet&) = delete;
  Internet& operator=(const Internet&) = delete;
  HINTERNET get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HINTERNET h_;
};

bool has_line_break(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool valid_header_name(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == ':') return false;
  }
  return true;
}

HttpResponse failure(std::string why, int status = 0) {
  HttpResponse r;
  r.status = status;
  r.error = std::move(why);
  return r;
}

std::string last_error(const char* what) {
  DWORD err = ::GetLastError();
  if (err == ERROR_WINHTTP_TIMEOUT) return std::string(what) + ": timed out";
  if (err == ERROR_WINHTTP_CANNOT_CONNECT) return std::string(what) + ": connection refused";
  if (err == ERROR_WINHTTP_NAME_NOT_RESOLVED) return std::string(what) + ": name lookup failed";
  return std::string(what) + ": " + win::error_text(err, ::GetModuleHandleW(L"winhttp.dll"));
}

int ms(std::chrono::milliseconds d) {
  auto c = d.count();
  return c < 1 ? 1 : (c > 0x7fffffff ? 0x7fffffff : static_cast<int>(c));
}

}  // namespace

HttpResponse WinHttpClient::get(const std::string& host, std::uint16_t port,
                                const std::string& path_and_query,
                                const std::vector<HttpHeader>& headers) {
  try {
    if (port == 0) return failure("invalid port");
    if (host.empty() || has_line_break(host) || host.find(' ') != std::string::npos ||
        path_and_query.empty() || path_and_query[0] != '/' || has_line_break(path_and_query) ||
        path_and_query.find(' ') != std::string::npos)
      return failure("invalid request");
    std::wstring extra;
    for (const auto& h : headers) {
      if (!valid_header_name(h.name) || has_line_break(h.value)) return failure("invalid request");
      extra += win::widen(h.name + ": " + h.value + "\r\n");
    }
    const auto deadline = Clock::now() + limits_.total_timeout;

    Internet session(::WinHttpOpen(L"cf40710", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failure(last_error("WinHttpOpen"));
    if (!::WinHttpSetTimeouts(session.get(), ms(limits_.connect_timeout), ms(limits_.connect_timeout),
                              ms(limits_.read_timeout), ms(limits_.read_timeout)))
      return failure(last_error("WinHttpSetTimeouts"));
    Internet connection(::WinHttpConnect(session.get(), win::widen(host).c_str(), port, 0));
    if (!connection) return failure(last_error("connect"));
    const wchar_t* accept_all[] = {nullptr};
    Internet request(::WinHttpOpenRequest(connection.get(), L"GET",
                                          win::widen(path_and_query).c_str(), L"HTTP/1.0",
                                          WINHTTP_NO_REFERER, accept_all, 0));
    if (!request) return failure(last_error("request"));
    DWORD off = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off);
    if (!extra.empty() &&
        !::WinHttpAddRequestHeaders(request.get(), extra.c_str(), static_cast<DWORD>(extra.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
      return failure(last_error("request headers"));
    if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                              WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
      return failure(last_error("send"));
    if (!::WinHttpReceiveResponse(request.get(), nullptr)) return failure(last_error("receive"));

    DWORD header_bytes = 0;
    ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF, WINHTTP_HEADER_NAME_BY_INDEX,
                          WINHTTP_NO_OUTPUT_BUFFER, &header_bytes, WINHTTP_NO_HEADER_INDEX);
    // The size is in bytes of UTF-16 text: one character per byte received.
    if (header_bytes / sizeof(wchar_t) > limits_.max_header_bytes)
      return failure("reply header too large");
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
      return failure(last_error("status"));

    std::string body;
    char buf[16384];
    for (;;) {
      if (Clock::now() >= deadline) return failure("timed out", static_cast<int>(status));
      DWORD n = 0;
      if (!::WinHttpReadData(request.get(), buf, sizeof buf, &n))
        return failure(last_error("receive"), static_cast<int>(status));
      if (n == 0) break;
      if (body.size() + n > limits_.max_body_bytes)
        return failure("reply body too large", static_cast<int>(status));
      body.append(buf, n);
    }
    if (status < 200 || status > 299)
      return failure("HTTP status " + std::to_string(status), static_cast<int>(status));
    HttpResponse r;
    r.ok = true;
    r.status = static_cast<int>(status);
    r.body = std::move(body);
    return r;
  } catch (const std::exception& e) {
    return failure(e.what());
  }
}

}  // namespace common
