/*
 * Sends one plain HTTP/1.0 GET on POSIX through libcurl, and builds the request text that the
 * checks share. get first rejects bad input by building that text and checking the host. It then
 * sets up one easy handle whose header, body and pre-request callbacks feed an Exchange, which
 * applies the status, framing and size rules. A multi-handle loop drives the transfer and also
 * watches the silence after connecting, which libcurl's own time-outs do not cover. Afterwards the
 * Exchange's failure is reported first, then the loop's time-out, then libcurl's result through
 * describe; only a complete 2xx reply is ok.
 */
#include "common/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

#include "common/http_checks.h"
#include "common/text.h"

namespace common {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using http::has_line_break;
using http::valid_header_name;
using http::valid_url_host;

// Accepts only a non-empty run of ASCII digits, so "" and "+5" are both rejected.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the callbacks learn about the reply while libcurl reads it. The checks
// libcurl does not make (status, size caps, framing we do not accept) are made
// here; `failure` is set when one of them ends the exchange.
struct Exchange {
  // Points at the client's limits_. get sets it before any callback can run, and header_line and
  // body_data dereference it without a check.
  const HttpLimits* limits = nullptr;
  std::string failure;
  // Holds the status of the latest status line. It is reset at each new one, so the final reply
  // decides and not an interim 1xx.
  int status = 0;
  bool chunked = false;
  std::optional<std::uint64_t> content_length;
  std::size_t header_bytes = 0;
  std::string body;
  bool sending = false;  // connected, the request is on its way
  // The time of the last header line or body data, or of the connection; the poll loop measures
  // silence from it once sending is true.
  Clock::time_point last_activity;

  // Records the reason and returns false. The callbacks turn false into a 0 return, which makes
  // libcurl abort, and get then reports this reason ahead of libcurl's code.
  bool fail(std::string why) {
    failure = std::move(why);
    return false;
  }

  // Runs once per header line of every head, including interim 1xx heads and each blank closing
  // line. The byte count covers all heads together and is checked before any parsing.
  bool header_line(std::string_view line) {
    last_activity = Clock::now();
    header_bytes += line.size();
    if (header_bytes > limits->max_header_bytes) return fail("reply header too large");
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (starts_with(line, "HTTP/")) {  // a status line starts a (possibly interim) reply
      status = 0;
      chunked = false;
      content_length.reset();
      // For "HTTP/1.0 200 OK": sp is 8, the code is "200", and a size of 15 meets sp + 4 = 12, so
      // status becomes 200.
      std::size_t sp = line.find(' ');
      if (sp == std::string_view::npos || !all_digits(line.substr(sp + 1, 3)) ||
          line.size() < sp + 4)
        return fail("malformed status line");
      std::string_view code = line.substr(sp + 1, 3);
      status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
      return true;
    }
    // A 1xx head just waits for the next one. Any other non-2xx ends the exchange. Chunked framing
    // overrides Content-Length, and a declared length over the cap fails before any body arrives.
    if (line.empty()) {  // end of the head
      if (status >= 100 && status < 200) return true;
      if (status < 200 || status > 299) return fail("HTTP status " + std::to_string(status));
      if (chunked) content_length.reset();
      if (content_length && *content_length > limits->max_body_bytes)
        return fail("reply body too large");
      return true;
    }
    std::size_t colon = line.find(':');
    // A line without a colon is passed over rather than rejected.
    if (colon == std::string_view::npos) return true;
    std::string_view name = line.substr(0, colon);
    std::string_view value = trim_view(line.substr(colon + 1));
    if (equals_ascii_ci(name, "Content-Length")) {
      // At most 18 digits keeps v below 10^18, so v * 10 + digit cannot overflow 64 bits. A
      // repeated equal value is accepted; a different one fails.
      if (value.size() > 18 || !all_digits(value)) return fail("malformed Content-Length");
      std::uint64_t v = 0;
      for (char c : value) v = v * 10 + static_cast<std::uint64_t>(c - '0');
      if (content_length && *content_length != v) return fail("conflicting Content-Length");
      content_length = v;
    } else if (equals_ascii_ci(name, "Transfer-Encoding")) {
      // Only a single "chunked" or "identity" is allowed; a list such as "gzip, chunked" fails as
      // unsupported.
      if (equals_ascii_ci(value, "chunked"))
        chunked = true;
      else if (!equals_ascii_ci(value, "identity"))
        return fail("unsupported transfer encoding");
    }
    return true;
  }

  bool body_data(std::string_view data) {
    last_activity = Clock::now();
    // Written as a subtraction so the sum cannot overflow. body never exceeds the cap, because
    // data is appended only after this check. Example with a cap of 65536: body 65000 plus data
    // 600 fails, since 600 > 536.
    if (data.size() > limits->max_body_bytes - body.size()) return fail("reply body too large");
    body.append(data);
    return true;
  }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  // Any return other than size * count ends the transfer with a write error in libcurl. The real
  // reason stays in ex->failure.
  return ex->header_line(std::string_view(data, size * count)) ? size * count : 0;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  return ex->body_data(std::string_view(data, size * count)) ? size * count : 0;
}

// Called once the connection stands, right before the request goes out.
int on_connected(void* user, char*, char*, int, int) {
  auto* ex = static_cast<Exchange*>(user);
  // From here on the loop applies read_timeout, and describe treats a libcurl time-out as a read
  // time-out.
  ex->sending = true;
  ex->last_activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// ok stays false; status carries whatever status line was parsed, or 0.
HttpResponse failure(std::string why, int status = 0) {
  HttpResponse r;
  r.status = status;
  r.error = std::move(why);
  return r;
}

// curl_global_init is not safe to call from several threads at once; call_once runs it on the
// first get in the process only.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

long clamp_ms(milliseconds ms) {
  // Bounds the value to 1 ms .. 24 h. A zero limit becomes 1 ms, because 0 means no time-out to
  // libcurl.
  return static_cast<long>(std::clamp<milliseconds::rep>(ms.count(), 1, 24L * 3600 * 1000));
}

// Why libcurl ended the exchange, in the words the callers and logs know.
std::string describe(CURLcode code, const Exchange& ex, const char* detail, CURL* e) {
  // Prefers libcurl's error-buffer text and falls back to the generic text for the code.
  std::string d = detail && *detail ? detail : curl_easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "name lookup failed: " + d;
    case CURLE_COULDNT_CONNECT:
      return "connect: " + d;
    case CURLE_OPERATION_TIMEDOUT: {
      // Before sending, a recorded name-lookup time means the lookup finished, so the connect step
      // is the one that timed out.
      if (ex.sending) return "read timed out";
      curl_off_t lookup = 0;
      curl_easy_getinfo(e, CURLINFO_NAMELOOKUP_TIME_T, &lookup);
      return lookup > 0 ? "connect timed out" : "name lookup timed out";
    }
    case CURLE_GOT_NOTHING:
      return "incomplete reply";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
      // A status of 0 means no status line was ever parsed.
      return ex.status == 0 ? "not an HTTP reply" : "malformed reply: " + d;
    case CURLE_PARTIAL_FILE:
      return ex.chunked ? "incomplete chunked body" : "reply body truncated";
    case CURLE_RECV_ERROR:
      if (ex.chunked) return "malformed chunked body";
      return "read: " + d;
    case CURLE_SEND_ERROR:
      return "send: " + d;
    default:
      return d;
  }
}

}  // namespace

std::string build_http_get_request(const std::string& host, std::uint16_t port,
                                   const std::string& path_and_query,
                                   const std::vector<HttpHeader>& headers) {
  // The host may not hold blanks or line breaks. A host containing ':' is taken as IPv6 and
  // bracketed, and port 80 is left out of Host. Example: host "::1", port 8080 gives "Host:
  // [::1]:8080".
  if (host.empty() || has_line_break(host) || host.find(' ') != std::string::npos) return {};
  if (!http::valid_path(path_and_query)) return {};
  std::string host_field = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  if (port != 80) host_field += ":" + std::to_string(port);
  std::string req = "GET " + path_and_query + " HTTP/1.0\r\nHost: " + host_field + "\r\n";
  for (const auto& h : headers) {
    if (!valid_header_name(h.name) || has_line_break(h.value)) return {};
    req += h.name + ": " + h.value + "\r\n";
  }
  req += "\r\n";
  return req;
}

HttpResponse PosixHttpClient::get(const std::string& host, std::uint16_t port,
                                  const std::string& path_and_query,
                                  const std::vector<HttpHeader>& headers) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + limits_.total_timeout;
  // The request text is built only to apply its checks: path, header names and header values.
  // valid_url_host adds the narrower character set a URL needs.
  if (build_http_get_request(host, port, path_and_query, headers).empty() || !valid_url_host(host))
    return failure("invalid request");
  if (port == 0) return failure("invalid port");

  init_curl_once();
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
  if (!easy || !multi) return failure("HTTP library could not start");
  CURL* e = easy.get();

  // The port is always spelled out in the URL, even 80.
  const std::string url = "http://" +
                          (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                          std::to_string(port) + path_and_query;
  curl_slist* raw_list = nullptr;
  bool accept_given = false;
  for (const auto& h : headers) {
    accept_given = accept_given || equals_ascii_ci(h.name, "Accept");
    std::string line = h.name + ": " + h.value;
    // In libcurl, "Name;" sends an empty header, whereas "Name:" with nothing after it would
    // remove the header.
    if (h.value.empty()) line = h.name + ";";  // libcurl's spelling of a header without value
    curl_slist* next = curl_slist_append(raw_list, line.c_str());
    if (!next) {
      curl_slist_free_all(raw_list);
      return failure("out of memory");
    }
    raw_list = next;
  }
  // An empty "Accept:" removes libcurl's default Accept header, so none is sent unless the caller
  // gives one.
  if (!accept_given) raw_list = curl_slist_append(raw_list, "Accept:");  // send none
  std::unique_ptr<curl_slist, ListDeleter> list(raw_list);

  Exchange ex;
  ex.limits = &limits_;
  ex.last_activity = start;
  // libcurl writes into this buffer during the transfer; it lives on the stack until get returns.
  char detail[CURL_ERROR_SIZE] = {};

  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // Dot segments in the path are sent as given rather than normalised.
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // An empty proxy string turns off proxies taken from environment variables.
  curl_easy_setopt(e, CURLOPT_PROXY, "");  // never through a proxy of the environment
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // The connection is not kept for reuse; each exchange opens its own.
  curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
  // The connect bound never exceeds the whole-exchange bound.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                   clamp_ms(std::min(limits_.connect_timeout, limits_.total_timeout)));
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, clamp_ms(limits_.total_timeout));
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &ex);
  // Sets sending and starts the silence clock at the moment the request goes out.
  curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, on_connected);
  curl_easy_setopt(e, CURLOPT_PREREQDATA, &ex);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, detail);
  // No cookie engine, no content decoding, no credentials: none of them is set.

  if (curl_multi_add_handle(multi.get(), e) != CURLM_OK) return failure("HTTP library failed");
  // libcurl has no bound on silence below one second, so the loop watches it:
  // after connecting, the time since the last header line or body data.
  std::optional<std::string> timed_out;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      timed_out = "HTTP library failed";
      break;
    }
    // running is 0 once the transfer has finished, successfully or not.
    if (running == 0) break;
    const Clock::time_point now = Clock::now();
    Clock::time_point until = deadline;
    // Before connecting, only the overall deadline applies; after that, the nearer of the deadline
    // and last activity plus read_timeout.
    if (ex.sending) until = std::min(until, ex.last_activity + limits_.read_timeout);
    if (now >= until) {
      timed_out = ex.sending ? "read timed out" : "connect timed out";
      break;
    }
    // One extra millisecond lets the poll wake just past the bound, and the wait is capped at one
    // second. Examples: 2500 ms left gives a 1000 ms poll; 0.4 ms left truncates to 0, then
    // becomes 1.
    auto wait = std::chrono::duration_cast<milliseconds>(until - now) + milliseconds(1);
    curl_multi_poll(multi.get(), nullptr, 0,
                    static_cast<int>(std::min<milliseconds::rep>(wait.count(), 1000)), nullptr);
  }
  CURLcode code = CURLE_OK;
  // libcurl's result is read only when the transfer finished inside the loop.
  if (!timed_out) {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == e) code = msg->data.result;
  }
  // Detaches the easy handle before the owners destroy the handles.
  curl_multi_remove_handle(multi.get(), e);

  // A callback abort also shows up as a libcurl write error, so the Exchange's own reason is
  // checked first.
  if (!ex.failure.empty()) return failure(ex.failure, ex.status);
  if (timed_out) return failure(*timed_out, ex.status);
  if (code != CURLE_OK) return failure(describe(code, ex, detail, e), ex.status);
  // libcurl may report success without any status line having been parsed.
  if (ex.status == 0) return failure("incomplete reply");
  HttpResponse r;
  r.status = ex.status;
  r.body = std::move(ex.body);
  r.ok = true;
  return r;
}

}  // namespace common
