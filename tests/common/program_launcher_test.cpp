/*
 * Tests the launcher that starts a program, polls it until it ends or a wait bound passes, and
 * reports whether it started, whether it ended, its exit code and its process id. The polling loop
 * is driven through two seams: a WaitClock, which is a now function plus a pause function, and a
 * ProcessPlatform whose start returns a StartedProcess, or null when nothing could be started.
 * FakeTime and FakePlatform let the loop tests count pauses and record what reached the platform
 * without real processes. The later tests run real children through the POSIX or Windows platform
 * and check arguments, working directory, exit codes, reaping and inherited descriptors or
 * handles.
 */
#include "common/program_launcher.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <fstream>
#include <limits>
#include <thread>

#include "support/temp_dir.h"

using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// A clock that moves only when the loop pauses.
struct FakeTime {
  std::uint64_t now = 0;
  std::vector<std::uint32_t> pauses;
  // Time moves only inside pause, and by exactly the requested milliseconds, so the recorded
  // pauses fully determine how far now has advanced: three 10 ms pauses leave now 30 ms past where
  // it began.
  common::WaitClock clock() {
    return {[this] { return now; },
            [this](std::uint32_t ms) {
              pauses.push_back(ms);
              now += ms;
            }};
  }
};

// The real clock, counting the pauses.
struct CountingClock {
  int pauses = 0;
  common::WaitClock clock() {
    common::WaitClock real = common::WaitClock::steady();
    // The steady clock is captured by copy, but the pause counter is reached through this, so the
    // CountingClock must outlive the clock it returns.
    return {real.now_ms, [this, real](std::uint32_t ms) {
              ++pauses;
              real.pause(ms);
            }};
  }
};

class FakeProcess : public common::StartedProcess {
 public:
  FakeProcess(int polls_until_end, bool* destroyed)
      : left_(polls_until_end), destroyed_(destroyed) {}
  // Lets a test see whether the launcher released the process object it was handed.
  ~FakeProcess() override { *destroyed_ = true; }
  // The short-circuit keeps a never-ending process at -1, because the decrement is never reached.
  // Otherwise the post-decrement reports ended exactly on the poll where the count was 0: a start
  // value of 2 answers running, running, ended.
  bool has_ended() override { return left_ >= 0 && left_-- == 0; }
  std::optional<int> exit_code() const override { return 3; }
  std::int64_t id() const override { return 42; }

 private:
  int left_;  // polls answered "running" before "ended"; -1: never ends
  bool* destroyed_;
};

class FakePlatform : public common::ProcessPlatform {
 public:
  int polls_until_end = 0;
  bool fail = false;
  bool destroyed = false;
  std::string program;
  std::vector<std::string> arguments;
  bool hidden = false;
  std::string working_dir;
  // Every argument is recorded before the fail check, so tests can inspect what reached the
  // platform even when start returns null.
  std::unique_ptr<common::StartedProcess> start(const std::string& p,
                                                const std::vector<std::string>& a, bool h,
                                                const std::string& dir) override {
    program = p;
    arguments = a;
    hidden = h;
    working_dir = dir;
    if (fail) return nullptr;
    return std::make_unique<FakeProcess>(polls_until_end, &destroyed);
  }
};

// Each case pairs the number of polls answered running with the expected pause count, which is
// always one more, each pause 10 ms; the loop therefore pauses before every poll, the first
// included. With 1, poll one says running and poll two says ended, giving 2 pauses.
TEST(StartProgramLoop, EndsAfterThePollThatSeesTheEnd) {
  const struct {
    int polls_until_end;
    std::size_t pauses;
  } cases[] = {{0, 1}, {1, 2}, {5, 6}};
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.polls_until_end = c.polls_until_end;
    FakeTime t;
    auto r = common::Start_Program(platform, t.clock(), "/opt/x/Ethernet_Update", {"a"}, true);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.exit_code, 3);
    EXPECT_EQ(r.process_id, 42);
    EXPECT_EQ(t.pauses, std::vector<std::uint32_t>(c.pauses, 10u)) << c.polls_until_end;
    EXPECT_EQ(platform.program, "/opt/x/Ethernet_Update");
    EXPECT_EQ(platform.arguments, std::vector<std::string>{"a"});
    EXPECT_TRUE(platform.hidden);
  }
}

// With a process that never ends, the default bound of 150000 ms at 10 ms a pause takes exactly
// 15000 pauses; starting the clock at 1000 shows the bound is measured from the time of the start,
// not from zero.
TEST(StartProgramLoop, GivesUpAfter150000MsAndLeavesTheProgram) {
  FakePlatform platform;
  platform.polls_until_end = -1;
  FakeTime t;
  t.now = 1000;
  auto r = common::Start_Program(platform, t.clock(), "/bin/x", {}, false);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.ended);
  EXPECT_FALSE(r.exit_code);
  EXPECT_EQ(t.now, 1000u + 150000u);  // no pause after the bound is reached
  EXPECT_EQ(t.pauses.size(), 15000u);
  EXPECT_TRUE(platform.destroyed);  // watching stopped; the fake has no way to be killed
}

// The counter starts 25 below the uint64 maximum, so it wraps past zero on the third pause, to 4.
// Expecting 10 pauses for a 100 ms bound requires elapsed time to be taken as an unsigned
// difference, where 4 - (max - 25) still gives 30.
TEST(StartProgramLoop, TickWrapDoesNoHarm) {
  FakePlatform platform;
  platform.polls_until_end = -1;
  FakeTime t;
  t.now = std::numeric_limits<std::uint64_t>::max() - 25;
  common::LaunchOptions o;
  o.wait_bound_ms = 100;
  auto r = common::Start_Program(platform, t.clock(), "/bin/x", {}, false, o);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(t.pauses.size(), 10u);
}

// A null process from the platform must end the call at once: no pause, process id 0, and neither
// started nor ended.
TEST(StartProgramLoop, NothingStartedMeansNoWait) {
  FakePlatform platform;
  platform.fail = true;
  FakeTime t;
  auto r = common::Start_Program(platform, t.clock(), "/bin/x", {}, false);
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.ended);
  EXPECT_EQ(r.process_id, 0);
  EXPECT_TRUE(t.pauses.empty());
}

TEST(SplitParameters, WindowsCommandLineRules) {
  using V = std::vector<std::string>;
  const struct {
    const char* text;
    V args;
  } cases[] = {
      {"", V{}},
      {"   \t ", V{}},
      {"a b\tc", V{"a", "b", "c"}},
      {"  a   b  ", V{"a", "b"}},
      {"\"C:\\Program Files\\x.xml\" -q", V{"C:\\Program Files\\x.xml", "-q"}},
      {"\"\"", V{""}},
      {"a\"b c\"d", V{"ab cd"}},
      {"\"say \"\"hi\"\"\"", V{"say \"hi\""}},
      {"a\\\\b", V{"a\\\\b"}},         // backslashes alone are literal
      {"a\\\"b", V{"a\"b"}},           // \" is a literal quote
      {"\"a\\\\\" b", V{"a\\", "b"}},  // \\" is one backslash, then the closing quote
      {"a\\\\\\\"b", V{"a\\\"b"}},     // \\\" is a backslash and a quote
      {"\"open quote", V{"open quote"}},
  };
  // Besides the commented escapes, the cases show that runs of spaces and tabs separate arguments,
  // quotes can join pieces into one argument (a"b c"d gives ab cd), a doubled quote inside quotes
  // gives one literal quote, empty quotes give an empty argument, and an unclosed quote runs to
  // the end of the text.
  for (const auto& c : cases) EXPECT_EQ(common::split_parameters(c.text), c.args) << c.text;
}

// build_command_line must quote so that split_parameters gives back the program path followed by
// every argument unchanged, including empty arguments, embedded whitespace and quotes, trailing
// backslashes before a closing quote, and characters a shell or cmd.exe would treat specially.
TEST(BuildCommandLine, SplitsBackIntoTheSameArguments) {
  using V = std::vector<std::string>;
  const V cases[] = {
      V{},
      V{""},
      V{"a b", "c\td"},
      V{"say \"hi\""},
      V{"C:\\Program Files\\", "tail\\"},
      V{"a\\\"b", "\\\\\"", "\\"},
      V{"%PATH%", "*", "$HOME", "x&y|z"},
  };
  for (const V& args : cases) {
    const std::string line = common::build_command_line("C:\\Program Files\\x.exe", args);
    V expected{"C:\\Program Files\\x.exe"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(common::split_parameters(line), expected) << line;
  }
}

// Real child processes.
#ifndef _WIN32

bool alive_and_not_zombie(pid_t pid) {
  // The state letter sits two characters after the last ')' of /proc/<pid>/stat, because the
  // command name in parentheses may itself hold ')'. A missing file gives empty text and so false;
  // 'Z' marks a child that ended but was not yet reaped.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  auto close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Whether pid has disappeared entirely (reaped), looking for up to 10 s.
bool disappears(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    // Signal 0 only probes the pid; a zombie still answers, so ESRCH means the process was reaped.
    // 1000 tries 10 ms apart make the 10 s limit.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Even a program that ends at once costs at least one pause, because the loop pauses before its
// first poll.
TEST(StartProgram, ProgramThatEndsAtOnce) {
  common::PosixProcessPlatform platform;
  CountingClock c;
  auto r = common::Start_Program(platform, c.clock(), "/bin/true", {}, false);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_GE(c.pauses, 1);
}

// Uses the overload that takes one parameter text, split by the rules tested above: the shell
// receives -c, the script, sh as $0, then a b, $HOME and *. No shell reads the text itself, so
// $HOME and * arrive unexpanded and a b stays one argument; the script writes a b|$HOME|*| and
// exits with 7.
TEST(StartProgram, ParameterTextReachesTheProgramUnchanged) {
  TempDir dir;
  const std::string out = (dir / "out.txt").string();
  auto r = common::Start_Program(
      "/bin/sh", "-c \"printf '%s|' \\\"$@\\\" > '" + out + "'; exit 7\" sh \"a b\" $HOME *",
      false);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(testing_support::read_bytes(out), "a b|$HOME|*|");
}

// The 200 ms bound is far shorter than the 30 s sleep, so the call returns while the child runs;
// r.process_id must be the child's real pid for the liveness check and the kill below.
TEST(StartProgram, ProgramThatOutlastsTheBoundKeepsRunning) {
  common::PosixProcessPlatform platform;
  common::LaunchOptions o;
  o.wait_bound_ms = 200;
  auto r =
      common::Start_Program(platform, common::WaitClock::steady(), "/bin/sleep", {"30"}, false, o);
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.ended);
  const pid_t pid = static_cast<pid_t>(r.process_id);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(alive_and_not_zombie(pid));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  // Nobody in the test waits for it: it vanishes only if the launcher reaps it.
  EXPECT_TRUE(disappears(pid));
}

// A missing path, a plain text file, a directory and the empty string must each fail at start,
// with no pause taken.
TEST(StartProgram, NothingToStart) {
  TempDir dir;
  testing_support::write_bytes(dir / "plain.txt", "not a program");
  common::PosixProcessPlatform platform;
  for (const std::string& p : {(dir / "missing").string(), (dir / "plain.txt").string(),
                               dir.path().string(), std::string()}) {
    CountingClock c;
    auto r = common::Start_Program(platform, c.clock(), p, {}, false);
    EXPECT_FALSE(r.started) << p;
    EXPECT_EQ(c.pauses, 0) << p;
  }
}

// The directory name holds a space, so it must reach the platform as one path. pwd -P prints the
// physical path, so it is compared with the canonical form, which resolves any symlink in the
// temporary path.
TEST(StartProgram, RunsInTheGivenWorkingDirectory) {
  TempDir dir;
  const fs::path work = dir / "program dir";
  fs::create_directories(work);
  const std::string here = fs::current_path().string();
  // A real child that records the directory it runs in.
  const std::string script = "pwd -P > \"" + (dir / "cwd.txt").string() + "\"";
  common::PosixProcessPlatform platform;
  common::LaunchOptions o;
  o.working_dir = work.string();
  auto r = common::Start_Program(platform, common::WaitClock::steady(), "/bin/sh", {"-c", script},
                                 false, o);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(testing_support::read_bytes(dir / "cwd.txt"), fs::canonical(work).string() + "\n");
  EXPECT_EQ(fs::current_path().string(), here);  // the caller's own directory is untouched

  // Without a directory the child inherits ours.
  o.working_dir.clear();
  r = common::Start_Program(platform, common::WaitClock::steady(), "/bin/sh", {"-c", script}, false,
                            o);
  ASSERT_TRUE(r.ended);
  EXPECT_EQ(testing_support::read_bytes(dir / "cwd.txt"), fs::canonical(here).string() + "\n");

  // A directory that cannot be entered starts nothing.
  o.working_dir = (dir / "missing").string();
  CountingClock c;
  // A working directory that does not exist makes the start itself fail.
  r = common::Start_Program(platform, c.clock(), "/bin/true", {}, false, o);
  EXPECT_FALSE(r.started);
}

TEST(StartProgram, WorkingDirectoryReachesThePlatform) {
  FakePlatform platform;
  CountingClock c;
  common::LaunchOptions o;
  o.working_dir = "/opt/x";
  common::Start_Program(platform, c.clock(), "/opt/x/Ethernet_Update", {}, false, o);
  EXPECT_EQ(platform.working_dir, "/opt/x");
}

TEST(StartProgram, ChildGetsOnlyTheStandardDescriptors) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // inheritable on purpose
  const std::string fd = std::to_string(fds[0]);
  common::PosixProcessPlatform platform;
  // The child looks for the pipe's read-end number in its own descriptor table and exits with 1 if
  // it finds it, so exit 0 shows the descriptor was not inherited.
  auto r =
      common::Start_Program(platform, common::WaitClock::steady(), "/bin/sh",
                            {"-c", "test -e /proc/self/fd/" + fd + " && exit 1; exit 0"}, false);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
}

#else  // _WIN32

// The test child program, copied into its own folder so that the working
// directory it reports is that folder, not the test's.
std::filesystem::path copy_child(const TempDir& dir) {
  // CF_TEST_CHILD_PATH comes from the build; copy_file with default options refuses an existing
  // target, so each TempDir gets one copy.
  const std::filesystem::path exe = dir / "child.exe";
  std::filesystem::copy_file(CF_TEST_CHILD_PATH, exe);
  return exe;
}

// The relative out.txt lands in dir only if the child runs there. The test expects its first line
// to be the working directory and the rest to be the arguments joined by |; %PATH% and * stay
// unexpanded, and the doubled quotes turn into say "hi".
TEST(StartProgram, ChildGetsItsArgumentsItsFolderAndGivesItsExitCode) {
  TempDir dir;
  const auto exe = copy_child(dir);
  // A relative file name: the child writes it into its working directory.
  auto r =
      common::Start_Program(exe.string(), "report out.txt 7 \"a b\" %PATH% * \"say \"\"hi\"\"\"",
                            false, dir.path().string());
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_GT(r.process_id, 0);
  const std::string text = testing_support::read_bytes(dir / "out.txt");
  const auto nl = text.find('\n');
  ASSERT_NE(nl, std::string::npos) << text;
  EXPECT_TRUE(std::filesystem::equivalent(text.substr(0, nl), dir.path())) << text;
  EXPECT_EQ(text.substr(nl + 1), "a b|%PATH%|*|say \"hi\"|");
}

TEST(StartProgram, RunsInTheGivenWorkingDirectoryOrOurs) {
  TempDir dir;
  const auto exe = copy_child(dir);
  const std::filesystem::path work = dir / "work dir";
  std::filesystem::create_directories(work);
  const std::filesystem::path here = std::filesystem::current_path();
  // If our own directory were the temporary one, inheriting it and honouring work could not be
  // told apart.
  ASSERT_FALSE(std::filesystem::equivalent(here, dir.path()));
  // The child reports its directory into the absolute file it is given.
  const std::string out = (dir / "cwd.txt").string();
  const auto reported = [&] {
    const std::string text = testing_support::read_bytes(dir / "cwd.txt");
    return text.substr(0, text.find('\n'));
  };
  auto r = common::Start_Program(exe.string(), "report \"" + out + "\" 0", false, work.string());
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(std::filesystem::equivalent(reported(), work)) << reported();
  EXPECT_EQ(std::filesystem::current_path(), here);  // ours is untouched

  // Without a directory the child inherits ours.
  r = common::Start_Program(exe.string(), "report \"" + out + "\" 0", false);
  ASSERT_TRUE(r.ended);
  EXPECT_TRUE(std::filesystem::equivalent(reported(), here)) << reported();

  // A directory that is not there starts nothing.
  r = common::Start_Program(exe.string(), "report x 0", false, (dir / "missing").string());
  EXPECT_FALSE(r.started);
}

TEST(StartProgram, ProgramThatOutlastsTheBoundKeepsRunning) {
  TempDir dir;
  const auto exe = copy_child(dir);
  common::WinProcessPlatform platform;
  common::LaunchOptions o;
  o.wait_bound_ms = 200;
  CountingClock c;
  // Here hidden is true. The child is found afterwards only by its process id; a zero wait that
  // times out shows it still runs, and the test then ends it itself.
  auto r = common::Start_Program(platform, c.clock(), exe.string(), {"sleep", "30000"}, true, o);
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.ended);
  EXPECT_FALSE(r.exit_code);
  EXPECT_GE(c.pauses, 1);
  HANDLE h =
      ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(r.process_id));
  ASSERT_NE(h, nullptr) << "the program should still be running";
  EXPECT_EQ(::WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::TerminateProcess(h, 9);
  ::WaitForSingleObject(h, 10000);
  ::CloseHandle(h);
}

TEST(StartProgram, NothingToStart) {
  TempDir dir;
  testing_support::write_bytes(dir / "plain.exe", "not a program");
  common::WinProcessPlatform platform;
  for (const std::string& p : {(dir / "missing.exe").string(), (dir / "plain.exe").string(),
                               dir.path().string(), std::string()}) {
    CountingClock c;
    auto r = common::Start_Program(platform, c.clock(), p, {}, false);
    EXPECT_FALSE(r.started) << p;
    EXPECT_EQ(c.pauses, 0) << p;
  }
}

TEST(StartProgram, ChildInheritsNoHandle) {
  TempDir dir;
  const auto exe = copy_child(dir);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};  // inheritable on purpose
  HANDLE event = ::CreateEventW(&sa, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  // The child signals whatever the value names in its process: only an
  // inherited handle would reach our event.
  const std::string value = std::to_string(reinterpret_cast<ULONG_PTR>(event));
  common::WinProcessPlatform platform;
  auto r = common::Start_Program(platform, common::WaitClock::steady(), exe.string(),
                                 {"signal", value}, false);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  // A zero wait that times out means the manual-reset event is still unsignalled, so no inherited
  // copy of the handle reached it.
  EXPECT_EQ(::WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  ::CloseHandle(event);
}

TEST(StartProgram, PosixOnlyCases) {
  GTEST_SKIP() << "zombie reaping and descriptor inheritance are POSIX matters; the Windows "
                  "cases above cover the same rules";
}

#endif  // _WIN32

}  // namespace
