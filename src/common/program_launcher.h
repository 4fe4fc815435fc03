#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

inline constexpr std::uint32_t kProgramPollMs = 10;      // pause between two looks at the program
inline constexpr std::uint32_t kProgramWaitMs = 150000;  // longest wait for the program to end

// A program started by a ProcessPlatform. Destroying it only stops watching:
// the program keeps running, and the platform takes care of its end.
class StartedProcess {
 public:
  virtual ~StartedProcess() = default;
  // Whether the program has ended; never blocks.
  virtual bool has_ended() = 0;
  // The exit code once the program has ended normally.
  virtual std::optional<int> exit_code() const = 0;
  // The system's process id.
  virtual std::int64_t id() const = 0;
};

// Starting programs, per platform. The state is asked as "has it ended", not
// as an exit code, so no exit code can be mistaken for "still running".
class ProcessPlatform {
 public:
  virtual ~ProcessPlatform() = default;
  // Starts `program` (a path, not looked up in PATH) with `arguments`
  // directly, without a shell; `hidden` asks for no window where the platform
  // has windows. The program runs in `working_dir`, or in the current
  // directory when it is empty. Returns nullptr when nothing was started
  // (also when `working_dir` cannot be entered). Never throws.
  virtual std::unique_ptr<StartedProcess> start(const std::string& program,
                                                const std::vector<std::string>& arguments,
                                                bool hidden, const std::string& working_dir) = 0;
};

// posix_spawn + waitpid(WNOHANG). Without windows, `hidden` changes nothing.
// The child gets the default signal mask and dispositions and none of the
// caller's descriptors beyond 0-2. A child still running when the watcher is
// destroyed is reaped by a detached thread blocked in waitpid on that one pid,
// so no zombie stays and no SIGCHLD handler is installed.
class PosixProcessPlatform : public ProcessPlatform {
 public:
  std::unique_ptr<StartedProcess> start(const std::string& program,
                                        const std::vector<std::string>& arguments, bool hidden,
                                        const std::string& working_dir) override;
};

#ifdef _WIN32
// CreateProcessW without a shell and without inherited handles; `hidden` starts
// the program's window hidden. Destroying the watcher only closes its handle.
class WinProcessPlatform : public ProcessPlatform {
 public:
  std::unique_ptr<StartedProcess> start(const std::string& program,
                                        const std::vector<std::string>& arguments, bool hidden,
                                        const std::string& working_dir) override;
};
using SystemProcessPlatform = WinProcessPlatform;
#else
using SystemProcessPlatform = PosixProcessPlatform;
#endif

// Windows command line for `program` and `arguments`, each quoted so that the
// usual command-line splitting (and split_parameters) gives them back unchanged.
std::string build_command_line(const std::string& program,
                               const std::vector<std::string>& arguments);

// Time for the wait loop: a monotonic millisecond tick and a pause.
struct WaitClock {
  std::function<std::uint64_t()> now_ms;
  std::function<void(std::uint32_t)> pause;
  // steady_clock and this_thread::sleep_for.
  static WaitClock steady();
};

struct LaunchOptions {
  std::uint32_t poll_ms = kProgramPollMs;
  std::uint32_t wait_bound_ms = kProgramWaitMs;
  std::string working_dir;  // empty: the program inherits the current directory
};

struct LaunchResult {
  bool started = false;          // the program could be started
  bool ended = false;            // it ended within the wait
  std::optional<int> exit_code;  // its exit code, when it ended normally within the wait
  std::int64_t process_id = 0;   // 0 when nothing was started
};

// Splits a parameter text the way Windows programs split their command line:
// blanks and tabs separate, double quotes group (a doubled quote inside quotes
// is a literal quote), backslashes are literal except before a quote, where
// 2n backslashes give n and 2n+1 give n plus a literal quote.
std::vector<std::string> split_parameters(std::string_view Parameter);

// Starts NomeSW and waits until it ends, looking every poll_ms, at most
// wait_bound_ms (unsigned tick difference); after it has ended there is one
// more pause. When the bound is reached the program is left running. Nothing
// started means no wait and no message.
LaunchResult Start_Program(ProcessPlatform& platform, const WaitClock& clock,
                           const std::string& NomeSW, const std::vector<std::string>& arguments,
                           bool tipo, const LaunchOptions& options = {});

// The same on this system's platform and clock, with `Parameter` split by
// split_parameters; the program runs in `working_dir` when it is not empty.
LaunchResult Start_Program(const std::string& NomeSW, const std::string& Parameter, bool tipo,
                           const std::string& working_dir = {});

}  // namespace common
