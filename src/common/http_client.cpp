#include "common/http_client.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "common/text.h"

namespace common {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class Socket {
 public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() { reset(); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Milliseconds left before `deadline`, at most `cap`; 0 when it has passed.
int time_left(Clock::time_point deadline, milliseconds cap) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return static_cast<int>(std::min(left, cap).count());
}

// Waits for `events` on fd. Returns 1 when ready, 0 on time-out, -1 on error.
int wait_for(int fd, short events, Clock::time_point deadline, milliseconds cap) {
  Clock::time_point until = std::min(deadline, Clock::now() + cap);
  for (;;) {
    int t = time_left(until, cap);
    if (t == 0) return 0;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, t);
    if (r > 0) return 1;
    if (r == 0) continue;  // time_left decides whether the wait is over
    if (errno != EINTR) return -1;
  }
}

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

struct Address {
  sockaddr_storage addr{};
  socklen_t len = 0;
};

struct Resolved {
  std::vector<Address> addrs;
  std::string error;
};

std::vector<Address> copy_addresses(const addrinfo* list) {
  std::vector<Address> out;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    Address x;
    std::memcpy(&x.addr, a->ai_addr, a->ai_addrlen);
    x.len = static_cast<socklen_t>(a->ai_addrlen);
    out.push_back(x);
  }
  return out;
}

// Name lookup has no time-out of its own, so it runs on a helper thread that
// is abandoned (and cleans up after itself) when it takes too long.
Resolved resolve(const std::string& host, std::uint16_t port, milliseconds timeout) {
  Resolved r;
  Address a;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a.addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a.addr);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    a.len = sizeof(sockaddr_in);
    r.addrs.push_back(a);
    return r;
  }
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    a.len = sizeof(sockaddr_in6);
    r.addrs.push_back(a);
    return r;
  }

  struct State {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    bool abandoned = false;
    int rc = 0;
    std::vector<Address> addrs;
  };
  auto st = std::make_shared<State>();
  std::string service = std::to_string(port);
  try {
    std::thread([st, host, service] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      addrinfo* list = nullptr;
      int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
      std::vector<Address> addrs;
      if (rc == 0) addrs = copy_addresses(list);
      if (list) ::freeaddrinfo(list);
      std::lock_guard<std::mutex> lock(st->m);
      if (st->abandoned) return;
      st->rc = rc;
      st->addrs = std::move(addrs);
      st->done = true;
      st->cv.notify_all();
    }).detach();
  } catch (const std::exception& e) {
    r.error = std::string("name lookup could not start: ") + e.what();
    return r;
  }
  std::unique_lock<std::mutex> lock(st->m);
  if (!st->cv.wait_for(lock, timeout, [&] { return st->done; })) {
    st->abandoned = true;
    r.error = "name lookup timed out";
    return r;
  }
  if (st->rc != 0) {
    r.error = std::string("name lookup failed: ") + ::gai_strerror(st->rc);
    return r;
  }
  r.addrs = std::move(st->addrs);
  if (r.addrs.empty()) r.error = "name lookup gave no address";
  return r;
}

// Non-blocking connect bounded by the connect time-out and the deadline.
int connect_to(const Address& a, milliseconds timeout, Clock::time_point deadline,
               std::string& error) {
  Socket s(::socket(a.addr.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (s.get() < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  if (::connect(s.get(), reinterpret_cast<const sockaddr*>(&a.addr), a.len) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) {
      error = std::string("connect: ") + std::strerror(errno);
      return -1;
    }
    int w = wait_for(s.get(), POLLOUT, deadline, timeout);
    if (w <= 0) {
      error = w == 0 ? "connect timed out" : std::string("connect: ") + std::strerror(errno);
      return -1;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(s.get(), SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    if (err != 0) {
      error = std::string("connect: ") + std::strerror(err);
      return -1;
    }
  }
  return s.release();
}

enum class Chunked { Complete, NeedMore, Bad, TooLarge };

// Decodes a chunked body held in `data`; `out` receives the payload so far.
Chunked decode_chunked(std::string_view data, std::string& out, std::size_t max_body) {
  out.clear();
  std::size_t pos = 0;
  for (;;) {
    std::size_t nl = data.find('\n', pos);
    if (nl == std::string_view::npos)
      return data.size() - pos > 1024 ? Chunked::Bad : Chunked::NeedMore;
    std::string_view line = data.substr(pos, nl - pos);
    line = line.substr(0, line.find(';'));
    line = trim_view(line);
    pos = nl + 1;
    if (line.empty() || line.size() > 15) return Chunked::Bad;
    std::uint64_t size = 0;
    for (char c : line) {
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return Chunked::Bad;
      size = size * 16 + static_cast<std::uint64_t>(d);
    }
    if (size == 0) {
      // Trailer lines up to an empty line.
      for (;;) {
        std::size_t e = data.find('\n', pos);
        if (e == std::string_view::npos) return Chunked::NeedMore;
        std::string_view t = data.substr(pos, e - pos);
        pos = e + 1;
        if (t.empty() || t == "\r") return Chunked::Complete;
      }
    }
    if (size > max_body - out.size()) return Chunked::TooLarge;
    if (data.size() - pos < size) return Chunked::NeedMore;
    out.append(data.substr(pos, static_cast<std::size_t>(size)));
    pos += static_cast<std::size_t>(size);
    if (pos >= data.size()) return Chunked::NeedMore;
    if (data[pos] == '\n') {
      pos += 1;
    } else if (data[pos] == '\r') {
      if (pos + 1 >= data.size()) return Chunked::NeedMore;
      if (data[pos + 1] != '\n') return Chunked::Bad;
      pos += 2;
    } else {
      return Chunked::Bad;
    }
  }
}

struct ReplyHead {
  int status = 0;
  bool chunked = false;
  std::optional<std::uint64_t> content_length;
};

// Parses the status line and header lines (without the blank line).
bool parse_head(std::string_view head, ReplyHead& h, std::string& error) {
  std::size_t pos = 0;
  bool first = true;
  while (pos <= head.size()) {
    std::size_t nl = head.find('\n', pos);
    std::string_view line =
        head.substr(pos, nl == std::string_view::npos ? head.size() - pos : nl - pos);
    pos = nl == std::string_view::npos ? head.size() + 1 : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      first = false;
      // "HTTP/x.y SSS reason"
      if (!starts_with(line, "HTTP/") || line.size() < 12 || line[8] != ' ') {
        error = "not an HTTP reply";
        return false;
      }
      std::string_view code = line.substr(9, 3);
      if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
          (line.size() > 12 && line[12] != ' ')) {
        error = "malformed status line";
        return false;
      }
      h.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
      continue;
    }
    if (line.empty()) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;  // tolerate junk lines
    std::string_view name = line.substr(0, colon);
    std::string_view value = trim_view(line.substr(colon + 1));
    if (equals_ascii_ci(name, "Content-Length")) {
      if (value.empty() || value.size() > 18 ||
          !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        error = "malformed Content-Length";
        return false;
      }
      std::uint64_t v = 0;
      for (char c : value) v = v * 10 + static_cast<std::uint64_t>(c - '0');
      if (h.content_length && *h.content_length != v) {
        error = "conflicting Content-Length";
        return false;
      }
      h.content_length = v;
    } else if (equals_ascii_ci(name, "Transfer-Encoding")) {
      if (equals_ascii_ci(value, "chunked")) {
        h.chunked = true;
      } else if (!equals_ascii_ci(value, "identity")) {
        error = "unsupported transfer encoding";
        return false;
      }
    }
  }
  if (h.chunked) h.content_length.reset();
  return true;
}

HttpResponse failure(std::string why, int status = 0) {
  HttpResponse r;
  r.status = status;
  r.error = std::move(why);
  return r;
}

}  // namespace

std::string build_http_get_request(const std::string& host, std::uint16_t port,
                                   const std::string& path_and_query,
                                   const std::vector<HttpHeader>& headers) {
  if (host.empty() || has_line_break(host) || host.find(' ') != std::string::npos) return {};
  if (path_and_query.empty() || path_and_query[0] != '/' || has_line_break(path_and_query) ||
      path_and_query.find(' ') != std::string::npos)
    return {};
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
  const Clock::time_point deadline = Clock::now() + limits_.total_timeout;
  std::string request = build_http_get_request(host, port, path_and_query, headers);
  if (request.empty()) return failure("invalid request");
  if (port == 0) return failure("invalid port");

  Resolved addrs = resolve(host, port, std::min(limits_.connect_timeout, limits_.total_timeout));
  if (addrs.addrs.empty()) return failure(addrs.error);

  Socket sock;
  std::string error = "no address";
  for (const Address& a : addrs.addrs) {
    if (time_left(deadline, limits_.connect_timeout) == 0) {
      error = "connect timed out";
      break;
    }
    int fd = connect_to(a, limits_.connect_timeout, deadline, error);
    if (fd >= 0) {
      sock.reset(fd);
      break;
    }
  }
  if (sock.get() < 0) return failure(error);

  // Send the request.
  std::size_t sent = 0;
  while (sent < request.size()) {
    ssize_t n = ::send(sock.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      int w = wait_for(sock.get(), POLLOUT, deadline, limits_.read_timeout);
      if (w == 0) return failure("send timed out");
      if (w < 0) return failure(std::string("send: ") + std::strerror(errno));
      continue;
    }
    return failure(std::string("send: ") + std::strerror(errno));
  }

  // Read the reply.
  const std::size_t raw_body_cap = limits_.max_body_bytes * 2 + 4096;  // room for chunk framing
  std::string raw;
  std::size_t head_end = std::string::npos;  // offset of the body in `raw`
  ReplyHead head;
  std::string body;
  bool chunk_complete = false;
  char buf[4096];
  for (;;) {
    if (head_end != std::string::npos) {
      std::string_view b = std::string_view(raw).substr(head_end);
      if (head.chunked) {
        Chunked c = decode_chunked(b, body, limits_.max_body_bytes);
        if (c == Chunked::Bad) return failure("malformed chunked body", head.status);
        if (c == Chunked::TooLarge) return failure("reply body too large", head.status);
        if (c == Chunked::Complete) {
          chunk_complete = true;
          break;
        }
      } else if (head.content_length && b.size() >= *head.content_length) {
        break;
      } else if (b.size() > limits_.max_body_bytes) {
        return failure("reply body too large", head.status);
      }
      if (b.size() > raw_body_cap) return failure("reply body too large", head.status);
    }
    int w = wait_for(sock.get(), POLLIN, deadline, limits_.read_timeout);
    if (w == 0) return failure("read timed out", head.status);
    if (w < 0) return failure(std::string("read: ") + std::strerror(errno), head.status);
    ssize_t n = ::recv(sock.get(), buf, sizeof buf, 0);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return failure(std::string("read: ") + std::strerror(errno), head.status);
    }
    if (n == 0) break;  // the server closed the connection
    raw.append(buf, static_cast<std::size_t>(n));
    if (head_end == std::string::npos) {
      std::size_t crlf = raw.find("\r\n\r\n");
      std::size_t lf = raw.find("\n\n");
      std::size_t end = std::string::npos;
      std::size_t head_len = 0;
      if (crlf != std::string::npos && (lf == std::string::npos || crlf <= lf)) {
        end = crlf + 4;
        head_len = crlf;
      } else if (lf != std::string::npos) {
        end = lf + 2;
        head_len = lf;
      }
      if (end == std::string::npos) {
        if (raw.size() > limits_.max_header_bytes) return failure("reply header too large");
        continue;
      }
      if (head_len > limits_.max_header_bytes) return failure("reply header too large");
      std::string why;
      if (!parse_head(std::string_view(raw).substr(0, head_len), head, why)) return failure(why);
      if (head.status < 200 || head.status > 299)
        return failure("HTTP status " + std::to_string(head.status), head.status);
      if (head.content_length && *head.content_length > limits_.max_body_bytes)
        return failure("reply body too large", head.status);
      head_end = end;
    }
  }

  if (head_end == std::string::npos) return failure("incomplete reply");
  HttpResponse r;
  r.status = head.status;
  if (head.chunked) {
    if (!chunk_complete) return failure("incomplete chunked body", head.status);
    r.body = std::move(body);
  } else {
    std::string_view b = std::string_view(raw).substr(head_end);
    if (head.content_length) {
      if (b.size() < *head.content_length) return failure("reply body truncated", head.status);
      b = b.substr(0, static_cast<std::size_t>(*head.content_length));
    } else if (b.size() > limits_.max_body_bytes) {
      return failure("reply body too large", head.status);
    }
    r.body = std::string(b);
  }
  r.ok = true;
  return r;
}

}  // namespace common
