#pragma once
// Runs a piece of a test in a forked child inside a private network namespace
// whose loopback is up and, on request, ignores echo requests: a converter
// that exists but stays silent.

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace update_test {

struct NetnsSetup {
  bool ignore_echo = true;  // net.ipv4.icmp_echo_ignore_all = 1
  bool allow_datagram_ping =
      false;  // net.ipv4.ping_group_range = "0 0" (root, or our mapped group)
};

struct ChildRun {
  enum class Kind { Done, NotPermitted, Failed };
  Kind kind = Kind::Failed;
  int exit_code = -1;
  std::string output;  // what the body wrote, or why the namespace could not be made
};

// Exit code of a child that could not set up its namespace.
inline constexpr int kNotPermitted = 77;

namespace detail {

inline bool write_text(const char* path, const std::string& text, std::string& why) {
  int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("open ") + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (!ok) why = std::string("write ") + path + ": " + std::strerror(errno);
  ::close(fd);
  return ok;
}

// Enters a new network namespace; without the right to do so directly, inside
// a new user namespace that maps us to root.
inline bool enter_netns(std::string& why) {
  if (::unshare(CLONE_NEWNET) == 0) return true;
  std::string direct = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
  const uid_t uid = ::getuid();
  const gid_t gid = ::getgid();
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
    why = direct + "; with a new user namespace: " + std::strerror(errno);
    return false;
  }
  std::string ignored;
  write_text("/proc/self/setgroups", "deny", ignored);
  if (!write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1", why)) return false;
  if (!write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1", why)) return false;
  return true;
}

// `ip link set lo up`
inline bool loopback_up(std::string& why) {
  int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    why = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  ifreq ifr{};
  std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  if (ok) {
    ifr.ifr_flags |= IFF_UP | IFF_RUNNING;
    ok = ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  }
  if (!ok) why = std::string("bringing lo up: ") + std::strerror(errno);
  ::close(s);
  return ok;
}

}  // namespace detail

// Forks; the child enters the namespace, applies `setup`, runs `body` and
// exits with its return value. A watchdog ends a child that hangs.
inline ChildRun run_in_private_netns(const NetnsSetup& setup,
                                     const std::function<int(std::string& out)>& body,
                                     unsigned watchdog_seconds = 60) {
  ChildRun run;
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    run.output = std::string("pipe: ") + std::strerror(errno);
    return run;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    run.output = std::string("fork: ") + std::strerror(errno);
    ::close(fds[0]);
    ::close(fds[1]);
    return run;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::alarm(watchdog_seconds);
    std::string out;
    int code = kNotPermitted;
    if (detail::enter_netns(out) && detail::loopback_up(out) &&
        detail::write_text("/proc/sys/net/ipv4/icmp_echo_ignore_all",
                           setup.ignore_echo ? "1\n" : "0\n", out) &&
        (!setup.allow_datagram_ping ||
         detail::write_text("/proc/sys/net/ipv4/ping_group_range", "0 0\n", out))) {
      try {
        code = body(out);
      } catch (const std::exception& e) {
        out += std::string("exception: ") + e.what();
        code = 99;
      }
    }
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = ::write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) {
      run.output.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
    run.kind = run.exit_code == kNotPermitted ? ChildRun::Kind::NotPermitted : ChildRun::Kind::Done;
  } else {
    run.output += WIFSIGNALED(status)
                      ? " [child killed by signal " + std::to_string(WTERMSIG(status)) + "]"
                      : " [child ended abnormally]";
  }
  return run;
}

}  // namespace update_test
