#pragma once
// A small HTTP server on 127.0.0.1 for tests: one thread accepts connections,
// reads each request up to its blank line, records it and lets a handler
// answer on the socket.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

#ifdef _WIN32
// Winsock in the same shape: sockets passed as int (handlers use send() on
// them), no SIGPIPE to suppress, and the server thread looks at the stop flag
// every 50 ms instead of waiting on a wake-up pipe.
#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

// A function-local static starts Winsock once per process, so every server and closed_port can
// call this. If the start failed, every later call throws too.
inline void winsock_start() {
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup");
}

class TestHttpServer {
 public:
  using Handler =
      std::function<bool(int fd, const std::string& request, const std::atomic<bool>& stop)>;

  explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    winsock_start();
    listen_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listen_ == INVALID_SOCKET) throw std::runtime_error("socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, and getsockname reads it back, so tests need no
    // fixed port.
    a.sin_port = 0;
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_, 8) != 0)
      throw std::runtime_error("bind/listen");
    int len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The thread starts last, after the socket and port_ are set, since run() reads them.
    thread_ = std::thread([this] { run(); });
  }

  // run() notices stop_ within one 50 ms poll, plus the time of any handler still running. held_
  // is closed only after the join because the server thread is its only writer.
  ~TestHttpServer() {
    stop_ = true;
    thread_.join();
    for (SOCKET s : held_) ::closesocket(s);
    ::closesocket(listen_);
  }

  std::uint16_t port() const { return port_; }

  // Returns a copy under the lock, since the server thread may append while a test reads.
  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
  }

  static Handler reply(std::string reply) {
    return [reply](int fd, const std::string&, const std::atomic<bool>&) {
      send_all(fd, reply);
      return true;
    };
  }
  static Handler body(std::string text, std::string status = "200 OK") {
    return reply("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n\r\n" + text);
  }
  static Handler silent() {
    return [](int, const std::string&, const std::atomic<bool>&) { return false; };
  }

  static void send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      // Winsock takes an int length and a SOCKET, hence the casts. A zero or error return ends the
      // loop and drops the rest.
      int n = ::send(static_cast<SOCKET>(fd), data.data() + sent,
                     static_cast<int>(data.size() - sent), 0);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

 private:
  // True when data or a pending connection is ready within ms. A poll error counts as not
  // readable.
  bool readable(SOCKET s, int ms) {
    WSAPOLLFD p{s, POLLRDNORM, 0};
    return ::WSAPoll(&p, 1, ms) > 0;
  }

  void run() {
    while (!stop_) {
      if (!readable(listen_, 50)) continue;
      SOCKET s = ::accept(listen_, nullptr, nullptr);
      if (s == INVALID_SOCKET) continue;
      std::string request = read_request(s);
      {
        std::lock_guard<std::mutex> lock(m_);
        requests_.push_back(request);
      }
      // SD_SEND sends the end of stream before the close, so a client reading to close sees the
      // body end cleanly.
      if (handler_(static_cast<int>(s), request, stop_)) {
        ::shutdown(s, SD_SEND);
        ::closesocket(s);
      } else {
        held_.push_back(s);
      }
    }
  }

  std::string read_request(SOCKET s) {
    std::string r;
    char buf[1024];
    // Ends on the blank line, at 64 KiB, on stop, or after 5 s of idle time counted in 50 ms
    // steps. waited never resets when data arrives, so the 5 s covers all idle time together.
    for (int waited = 0; r.find("\r\n\r\n") == std::string::npos && r.size() < 65536 && !stop_;) {
      if (!readable(s, 50)) {
        if ((waited += 50) >= 5000) break;
        continue;
      }
      int n = ::recv(s, buf, sizeof buf, 0);
      if (n <= 0) break;
      r.append(buf, static_cast<std::size_t>(n));
    }
    return r;
  }

  Handler handler_;
  SOCKET listen_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<SOCKET> held_;
  mutable std::mutex m_;
  std::vector<std::string> requests_;
};

// Binds port 0 and closes the socket at once, so the returned port had no listener a moment ago.
inline std::uint16_t closed_port() {
  winsock_start();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::closesocket(s);
  return ntohs(a.sin_port);
}

#else

class TestHttpServer {
 public:
  // Answers on `fd`; the server closes the connection afterwards unless the
  // handler returns false (then it stays open, unanswered, until the server stops).
  using Handler =
      std::function<bool(int fd, const std::string& request, const std::atomic<bool>& stop)>;

  explicit TestHttpServer(Handler handler) : handler_(std::move(handler)) {
    // SOCK_CLOEXEC keeps the socket from being inherited by any process the test starts.
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_fd_ < 0) throw std::runtime_error("socket");
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listen_fd_, 8) != 0)
      throw std::runtime_error("bind/listen");
    socklen_t len = sizeof a;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // The pipe lets the destructor wake run(), whose poll waits with no time-out.
    if (::pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    thread_ = std::thread([this] { run(); });
  }

  ~TestHttpServer() {
    stop_ = true;
    char c = 0;
    (void)!::write(wake_[1], &c, 1);
    thread_.join();
    for (int fd : held_) ::close(fd);
    ::close(listen_fd_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  std::uint16_t port() const { return port_; }

  std::vector<std::string> requests() const {
    std::lock_guard<std::mutex> lock(m_);
    return requests_;
  }

  // A handler that sends `reply` as it stands.
  static Handler reply(std::string reply) {
    return [reply](int fd, const std::string&, const std::atomic<bool>&) {
      send_all(fd, reply);
      return true;
    };
  }
  // "HTTP/1.1 <status>" with a text/html body and no Content-Length (ends at close).
  static Handler body(std::string text, std::string status = "200 OK") {
    return reply("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\n\r\n" + text);
  }
  // Reads the request and never answers.
  static Handler silent() {
    return [](int, const std::string&, const std::atomic<bool>&) { return false; };
  }

  static void send_all(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

 private:
  void run() {
    while (!stop_) {
      // Waits for either a connection or the wake byte. The byte is never drained, so once written
      // it also ends any read_request poll at once.
      pollfd p[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // A failed poll, such as one interrupted by a signal, simply retries.
      if (::poll(p, 2, -1) <= 0) continue;
      if (stop_ || (p[1].revents & POLLIN)) break;
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::string request = read_request(fd);
      {
        std::lock_guard<std::mutex> lock(m_);
        requests_.push_back(request);
      }
      // The handler runs on the server thread, so a long handler delays the next accept. It
      // receives stop_ so that loops such as a trickle can end when the destructor sets it.
      if (handler_(fd, request, stop_))
        ::close(fd);
      else
        held_.push_back(fd);
    }
  }

  std::string read_request(int fd) {
    std::string r;
    char buf[1024];
    while (r.find("\r\n\r\n") == std::string::npos && r.size() < 65536) {
      pollfd p[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      // Ends after 5 s without data on one poll, on the wake byte, or on close or error. Unlike
      // the Winsock loop, the 5 s restarts after each chunk received.
      if (::poll(p, 2, 5000) <= 0 || (p[1].revents & POLLIN)) break;
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      r.append(buf, static_cast<std::size_t>(n));
    }
    return r;
  }

  Handler handler_;
  int listen_fd_ = -1;
  // wake_[0] is the read end polled by the server thread; wake_[1] is written by the destructor.
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> held_;  // connections left unanswered
  mutable std::mutex m_;
  std::vector<std::string> requests_;
};

// A port on 127.0.0.1 with nobody listening (bound, then closed).
inline std::uint16_t closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

#endif  // _WIN32

}  // namespace testing_support
