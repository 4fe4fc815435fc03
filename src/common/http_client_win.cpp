// HTTP GET on Windows through WinHTTP.
#include <winsock2.h>
#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "common/http_checks.h"
#include "common/http_client.h"
#include "common/win_text.h"

namespace common {

namespace {

using Clock = std::chrono::steady_clock;

// Closes the request when the whole exchange outlasts its bound, which makes
// a blocked WinHTTP call return: the time-outs alone do not bound every wait.
class Watchdog {
 public:
  // The thread waits until the deadline or until stop. If the deadline comes first, it closes the
  // request handle, which makes a WinHTTP call blocked in the caller's thread return with a
  // failure.
  Watchdog(HINTERNET request, Clock::time_point deadline) : request_(request) {
    thread_ = std::thread([this, deadline] {
      std::unique_lock<std::mutex> lock(m_);
      // With the predicate, wait_until returns false only when the deadline passed while done_ was
      // still false.
      if (!cv_.wait_until(lock, deadline, [this] { return done_; })) {
        fired_ = true;
        ::WinHttpCloseHandle(request_);
      }
    });
  }
  // Joining here matters because the Watchdog is declared after the request, so its destruction
  // ends before the request's owner may close the handle.
  ~Watchdog() { stop(); }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // Ends the watch; true when it had to close the request.
  bool stop() {
    {
      // done_ is set under the lock so the waiting thread cannot miss it between its check and its
      // wait.
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
    }
    cv_.notify_all();
    // fired_ is read after the join, once the thread is gone. A second call finds nothing to join
    // and returns the same value.
    if (thread_.joinable()) thread_.join();
    return fired_;
  }
  // Reads under the lock, so it can be polled while the thread is still waiting.
  bool fired() {
    std::lock_guard<std::mutex> lock(m_);
    return fired_;
  }

 private:
  HINTERNET request_;
  std::mutex m_;
  std::condition_variable cv_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};

// Owns one HINTERNET handle and closes it on destruction unless release was called.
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
  // Used once the watchdog has closed the handle, so that it is not closed a second time.
  void release() { h_ = nullptr; }

 private:
  HINTERNET h_;
};

HttpResponse failure(std::string why, int status = 0) {
  HttpResponse r;
  r.status = status;
  r.error = std::move(why);
  return r;
}

std::string last_error(const char* what) {
  // Must run straight after the failing call. Any time-out error becomes "connect timed out" when
  // what is "connect", and "read timed out" otherwise.
  DWORD err = ::GetLastError();
  if (err == ERROR_WINHTTP_TIMEOUT || err == WSAETIMEDOUT || err == ERROR_TIMEOUT)
    return std::string(what) == "connect" ? "connect timed out" : "read timed out";
  if (err == ERROR_WINHTTP_CANNOT_CONNECT) return std::string(what) + ": connection refused";
  if (err == ERROR_WINHTTP_NAME_NOT_RESOLVED) return std::string(what) + ": name lookup failed";
  return std::string(what) + ": " + win::error_text(err, ::GetModuleHandleW(L"winhttp.dll"));
}

// One header's value (the index-th of that name), empty when there is none.
std::wstring header_text(HINTERNET request, DWORD query, DWORD index) {
  // The first query only learns the size. It must fail with ERROR_INSUFFICIENT_BUFFER; any other
  // result, such as an absent header, yields empty text.
  DWORD size = 0;
  // The index is copied because the query writes back into it.
  DWORD i = index;
  ::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER,
                        &size, &i);
  if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return {};
  // The size is in bytes; one spare character leaves room for the terminator.
  std::wstring v(size / sizeof(wchar_t) + 1, L'\0');
  i = index;
  DWORD bytes = static_cast<DWORD>(v.size() * sizeof(wchar_t));
  if (!::WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, v.data(), &bytes, &i))
    return {};
  // After a successful query, bytes holds the length without the terminator.
  v.resize(bytes / sizeof(wchar_t));
  while (!v.empty() && (v.back() == L' ' || v.back() == L'\t')) v.pop_back();
  std::size_t start = v.find_first_not_of(L" \t");
  return start == std::wstring::npos ? std::wstring() : v.substr(start);
}

int ms(std::chrono::milliseconds d) {
  auto c = d.count();
  // Clamps to 1 .. INT_MAX, so a zero or negative limit becomes 1 ms instead of 0 being passed on.
  return c < 1 ? 1 : (c > 0x7fffffff ? 0x7fffffff : static_cast<int>(c));
}

}  // namespace

HttpResponse WinHttpClient::get(const std::string& host, std::uint16_t port,
                                const std::string& path_and_query,
                                const std::vector<HttpHeader>& headers) {
  try {
    if (port == 0) return failure("invalid port");
    // Headers are validated as a whole before any of them is joined into the added block.
    if (!http::valid_url_host(host) || !http::valid_path(path_and_query) ||
        !http::valid_headers(headers))
      return failure("invalid request");
    std::wstring extra;
    for (const auto& h : headers) extra += win::widen(h.name + ": " + h.value + "\r\n");
    // The deadline is taken before the session opens, so setup counts against total_timeout.
    const auto deadline = Clock::now() + limits_.total_timeout;

    Internet session(::WinHttpOpen(L"cf40710", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                   WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) return failure(last_error("WinHttpOpen"));
    // The argument order is resolve, connect, send, receive: name lookup and connect get
    // connect_timeout, each send and receive gets read_timeout.
    if (!::WinHttpSetTimeouts(session.get(), ms(limits_.connect_timeout),
                              ms(limits_.connect_timeout), ms(limits_.read_timeout),
                              ms(limits_.read_timeout)))
      return failure(last_error("WinHttpSetTimeouts"));
    Internet connection(::WinHttpConnect(session.get(), win::widen(host).c_str(), port, 0));
    if (!connection) return failure(last_error("connect"));
    // An empty, null-terminated accept-types list, so no Accept header is added unless the caller
    // supplies one.
    const wchar_t* accept_all[] = {nullptr};
    Internet request(::WinHttpOpenRequest(connection.get(), L"GET",
                                          win::widen(path_and_query).c_str(), L"HTTP/1.0",
                                          WINHTTP_NO_REFERER, accept_all, 0));
    if (!request) return failure(last_error("request"));
    DWORD off =
        WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES | WINHTTP_DISABLE_AUTHENTICATION;
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_DISABLE_FEATURE, &off, sizeof off);
    if (!extra.empty() &&
        !::WinHttpAddRequestHeaders(request.get(), extra.c_str(), static_cast<DWORD>(extra.size()),
                                    WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
      return failure(last_error("request headers"));
    ::WinHttpSetTimeouts(request.get(), ms(limits_.connect_timeout), ms(limits_.connect_timeout),
                         ms(limits_.read_timeout), ms(limits_.read_timeout));
    // Also bounds the wait for the reply head by read_timeout.
    DWORD response_ms = static_cast<DWORD>(ms(limits_.read_timeout));
    ::WinHttpSetOption(request.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &response_ms,
                       sizeof response_ms);
    // Declared after request, so it is destroyed before request.
    Watchdog watchdog(request.get(), deadline);
    // After the watchdog has closed the request, every call fails: report the bound.
    auto failed = [&](const char* what, int status = 0) {
      // stop locks and joins a thread, which may change the thread's last error.
      const std::string why = last_error(what);  // before anything else resets the error
      // If the watchdog fired, the handle is already closed. It is released, and the failure is
      // reported as the time-out rather than the call's own error.
      if (watchdog.stop()) {
        request.release();
        return failure("read timed out", status);
      }
      return failure(why, status);
    };
    auto done = [&](HttpResponse r) {
      // Every return after the watchdog starts goes through done or failed, so the watch is ended
      // and a closed handle is released.
      if (watchdog.stop()) request.release();
      return r;
    };
    if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                              WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
      return failed("send");
    if (!::WinHttpReceiveResponse(request.get(), nullptr)) return failed("receive");

    // Only the size is asked for here; the raw head is never copied.
    DWORD header_bytes = 0;
    ::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_RAW_HEADERS_CRLF,
                          WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &header_bytes,
                          WINHTTP_NO_HEADER_INDEX);
    // The size is in bytes of UTF-16 text: one character per byte received.
    if (header_bytes / sizeof(wchar_t) > limits_.max_header_bytes)
      return done(failure("reply header too large"));
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                               WINHTTP_NO_HEADER_INDEX))
      return failed("status");

    // The body's framing is checked here as well, the same for every WinHTTP.
    const std::wstring coding = header_text(request.get(), WINHTTP_QUERY_TRANSFER_ENCODING, 0);
    // WinHTTP hands over chunked bodies already decoded; any other transfer coding is refused.
    if (!coding.empty() && _wcsicmp(coding.c_str(), L"chunked") != 0)
      return done(failure("unsupported transfer encoding", static_cast<int>(status)));
    std::optional<std::uint64_t> length;
    // Walks each Content-Length occurrence by index until one is missing.
    for (DWORD index = 0;; ++index) {
      const std::wstring v = header_text(request.get(), WINHTTP_QUERY_CONTENT_LENGTH, index);
      if (v.empty()) break;
      // Eighteen digits at most keep stoull within range.
      if (v.size() > 18 || v.find_first_not_of(L"0123456789") != std::wstring::npos)
        return done(failure("invalid Content-Length", static_cast<int>(status)));
      const std::uint64_t n = std::stoull(v);
      if (length && *length != n)
        return done(failure("conflicting Content-Length", static_cast<int>(status)));
      length = n;
    }
    if (!coding.empty()) length.reset();
    // The size cap is applied early only for 2xx; other bodies are still read, under the cap in
    // the read loop, before the status fails.
    if (length && *length > limits_.max_body_bytes && status >= 200 && status <= 299)
      return done(failure("reply body too large", static_cast<int>(status)));

    std::string body;
    char buf[16384];
    for (;;) {
      // The bound on the whole exchange has passed, whether or not the watchdog
      // has woken yet: no call failed, so there is no system error to report.
      if (Clock::now() >= deadline || watchdog.fired())
        return done(failure("read timed out", static_cast<int>(status)));
      // Only what has arrived: a read for more waits for more.
      DWORD available = 0;
      if (!::WinHttpQueryDataAvailable(request.get(), &available))
        return failed("receive", static_cast<int>(status));
      // Zero available bytes marks the end of the body.
      if (available == 0) break;
      DWORD n = 0;
      // Reads at most what has arrived and at most one buffer's worth.
      if (!::WinHttpReadData(request.get(), buf, available < sizeof buf ? available : sizeof buf,
                             &n))
        return failed("receive", static_cast<int>(status));
      if (n == 0) break;
      const std::uint64_t limit = length.value_or(UINT64_MAX);
      // Data past Content-Length is dropped. Example: length 100, body 90, n 20 appends 10 bytes
      // and stops. Without a length, limit is UINT64_MAX.
      if (body.size() + n >= limit) {  // the rest is not part of the reply
        body.append(buf, static_cast<std::size_t>(limit - body.size()));
        break;
      }
      if (body.size() + n > limits_.max_body_bytes)
        return done(failure("reply body too large", static_cast<int>(status)));
      body.append(buf, n);
    }
    // A shortfall only fails a 2xx reply; other statuses fail with their status on the next line.
    if (length && body.size() < *length && status >= 200 && status <= 299)
      return done(failure("reply body truncated", static_cast<int>(status)));
    // The status is checked after reading the body, so a non-2xx reply still reports its code.
    if (status < 200 || status > 299)
      return done(failure("HTTP status " + std::to_string(status), static_cast<int>(status)));
    HttpResponse r;
    r.ok = true;
    r.status = static_cast<int>(status);
    r.body = std::move(body);
    return done(std::move(r));
  } catch (const std::exception& e) {
    // Covers throws from the text conversions, stoull, allocation and thread creation.
    return failure(e.what());
  }
}

}  // namespace common
