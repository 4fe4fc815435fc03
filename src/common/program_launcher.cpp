/*
 * Starts an external program and waits a bounded time for it to end. On POSIX, start puts the
 * program name in argv[0] and spawns with an empty signal mask and default handling for common
 * signals. Where glibc allows, the child also gets descriptors from 3 up closed, and start returns
 * a PosixProcess that reaps the child. split_parameters turns one parameter string into arguments
 * using quote and backslash rules. Start_Program polls has_ended through a WaitClock until the
 * program ends or wait_bound_ms passes, and leaves a program that is still running alone.
 */
#include "common/program_launcher.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#ifndef _WIN32
extern char** environ;
#endif

namespace common {

// POSIX; the Windows platform is program_launcher_win.cpp.
#ifndef _WIN32
namespace {

class PosixProcess : public StartedProcess {
 public:
  explicit PosixProcess(pid_t pid) : pid_(pid) {}

  // A child not yet reaped is waited for by a detached thread, so the destructor never blocks.
  ~PosixProcess() override {
    if (reaped_) return;
    // Still running: reap it whenever it ends, without blocking the caller.
    const pid_t pid = pid_;
    try {
      std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
      }).detach();
    } catch (...) {
      // No thread: the ended child stays a zombie until this program ends.
    }
  }

  bool has_ended() override {
    if (reaped_) return true;
    int status = 0;
    for (;;) {
      // WNOHANG makes the check non-blocking: 0 means still running, pid_ means it ended and is
      // now reaped.
      pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == 0) return false;
      if (r == pid_) {
        reaped_ = true;
        // Only a normal exit sets the code; a child ended by a signal leaves it empty.
        if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
        return true;
      }
      if (errno == EINTR) continue;
      // ECHILD: reaped elsewhere (SIGCHLD ignored); the program is gone either way.
      reaped_ = true;
      return true;
    }
  }

  std::optional<int> exit_code() const override { return exit_code_; }
  std::int64_t id() const override { return pid_; }

 private:
  pid_t pid_;
  bool reaped_ = false;
  std::optional<int> exit_code_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() {
    ok_ = ::posix_spawnattr_init(&attr_) == 0 && ::posix_spawn_file_actions_init(&actions_) == 0;
    if (!ok_) return;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored signals survive exec, so the child gets default handling for these whatever this
    // program set.
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
      sigaddset(&defaults, sig);
    ok_ = ::posix_spawnattr_setsigmask(&attr_, &none) == 0 &&
          ::posix_spawnattr_setsigdefault(&attr_, &defaults) == 0 &&
          ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Only with glibc 2.34 or later: descriptors from 3 up are closed in the child.
    if (ok_) ok_ = ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
#endif
  }
  ~SpawnAttributes() {
    ::posix_spawnattr_destroy(&attr_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  bool ok() const { return ok_; }
  bool change_directory(const std::string& dir) {
    return ::posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()) == 0;
  }
  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  bool ok_ = false;
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

std::unique_ptr<StartedProcess> PosixProcessPlatform::start(
    const std::string& program, const std::vector<std::string>& arguments, bool /*hidden*/,
    const std::string& working_dir) {
  // An embedded NUL would silently cut the name at c_str.
  if (program.empty() || program.find('\0') != std::string::npos) return nullptr;
  if (working_dir.find('\0') != std::string::npos) return nullptr;
  try {
    SpawnAttributes sa;
    if (!sa.ok()) return nullptr;
    // The child enters the directory before it runs the program; a directory
    // it cannot enter makes the start fail.
    if (!working_dir.empty() && !sa.change_directory(working_dir)) return nullptr;
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    // The program name itself becomes argv[0].
    args.push_back(program);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // glibc reports a failed exec (missing file, no permission, not a program) here.
    if (::posix_spawn(&pid, program.c_str(), sa.actions(), sa.attr(), argv.data(), environ) != 0)
      return nullptr;
    return std::make_unique<PosixProcess>(pid);
  } catch (...) {
    return nullptr;
  }
}

#endif  // _WIN32

WaitClock WaitClock::steady() {
  return WaitClock{
      [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
      },
      [](std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }};
}

// Example: a "b c" d\"e gives a, "b c" and d"e. An even run of backslashes before a quote keeps
// half of them and the quote still toggles, so x\\"y z" gives x\y z.
std::vector<std::string> split_parameters(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  bool in_arg = false;
  bool quoted = false;
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    const char c = s[i];
    if (!quoted && (c == ' ' || c == '\t')) {
      if (in_arg) {
        out.push_back(std::move(cur));
        cur.clear();
        in_arg = false;
      }
      ++i;
      continue;
    }
    in_arg = true;
    if (c == '\\') {
      std::size_t k = 0;
      while (i + k < n && s[i + k] == '\\') ++k;
      if (i + k < n && s[i + k] == '"') {
        cur.append(k / 2, '\\');
        i += k;
        if (k % 2 == 1) {
          cur += '"';
          ++i;
        }
      } else {
        cur.append(k, '\\');
        i += k;
      }
      continue;
    }
    if (c == '"') {
      // Inside quotes, a doubled quote yields one literal quote.
      if (quoted && i + 1 < n && s[i + 1] == '"') {
        cur += '"';
        i += 2;
        continue;
      }
      quoted = !quoted;
      ++i;
      continue;
    }
    cur += c;
    ++i;
  }
  // Because in_arg is set by any quote, "" alone yields one empty argument.
  if (in_arg) out.push_back(std::move(cur));
  return out;
}

LaunchResult Start_Program(ProcessPlatform& platform, const WaitClock& clock,
                           const std::string& NomeSW, const std::vector<std::string>& arguments,
                           bool tipo, const LaunchOptions& options) {
  LaunchResult result;
  std::unique_ptr<StartedProcess> process;
  try {
    process = platform.start(NomeSW, arguments, tipo, options.working_dir);
  } catch (...) {
    process.reset();
  }
  // result keeps started false and ended false.
  if (!process) return result;  // nothing started: no wait, no message
  result.started = true;
  result.process_id = process->id();

  const std::uint64_t start = clock.now_ms();
  for (;;) {
    if (process->has_ended()) {
      // Even after the program ends, one more poll interval passes before returning.
      clock.pause(options.poll_ms);
      result.ended = true;
      result.exit_code = process->exit_code();
      break;
    }
    // has_ended is checked before the bound, so with a bound of 0 the program still gets one
    // check.
    if (clock.now_ms() - start >= options.wait_bound_ms) break;  // the program keeps running
    clock.pause(options.poll_ms);
  }
  return result;
}

LaunchResult Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                           const std::string& working_dir) {
  SystemProcessPlatform platform;
  LaunchOptions options;
  options.working_dir = working_dir;
  return Start_Program(platform, WaitClock::steady(), NomeSW, split_parameters(Parameter), tipo,
                       options);
}

}  // namespace common
