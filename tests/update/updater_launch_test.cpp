/*
 * Tests for starting the updater program. reporting_start_updater wraps a launch function: it
 * passes the program path through, stores the LaunchResult in an optional out-parameter, and sends
 * an error message only when the program did not start. On non-Windows systems, launch_updater is
 * run against real scripts to check that it waits for exit, runs the child in the program's own
 * directory, and reports "not started" for missing or non-executable files. The last test runs
 * run_network_update with an updater that cannot start and checks that the parameter file is still
 * written and the error reaches the messenger.
 */
#include "update/updater_launch.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "support/temp_dir.h"
#include "update/fakes.h"
#include "update/update_session.h"
#include "support/recording_messenger.h"

using common::RecordingMessenger;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace fs = std::filesystem;

namespace {

// Only started == false leads to a message; a failure exit code, or a program still running when
// the wait ends, stays silent.
TEST(UpdaterLaunch, OnlyAnUpdaterThatCouldNotBeStartedIsReported) {
  const fs::path program = "/opt/cf40710/Ethernet_Update.exe";
  struct Case {
    const char* what;
    common::LaunchResult launch;
    bool reported;
  };
  const Case cases[] = {
      {"not started", {false, false, std::nullopt, 0}, true},
      {"ended with 0", {true, true, 0, 42}, false},
      {"ended with a failure code", {true, true, 3, 42}, false},
      {"still running at the bound", {true, false, std::nullopt, 42}, false},
  };
  const lang::LangTable lang;
  // A fresh messenger, call list and result for each case keep one case's log from counting toward
  // the next.
  for (const Case& c : cases) {
    RecordingMessenger messenger;
    std::vector<fs::path> asked;
    common::LaunchResult last;
    // The lambda records every path it is asked for, so the test can confirm exactly one call with
    // the path unchanged; last receives the result, checked through its started flag.
    auto start = update::reporting_start_updater(
        [&](const fs::path& p) {
          asked.push_back(p);
          return c.launch;
        },
        messenger, lang, &last);
    start(program);
    EXPECT_EQ(asked, std::vector<fs::path>{program}) << c.what;
    EXPECT_EQ(last.started, c.launch.started) << c.what;
    if (c.reported) {
      ASSERT_EQ(messenger.log.size(), 1u) << c.what;
      EXPECT_EQ(messenger.log[0].kind, RecordingMessenger::Entry::Kind::Error);
      // The text is a fixed prefix followed by the program path exactly as it was passed in.
      EXPECT_EQ(messenger.log[0].text,
                "Error! The update program could not be started: /opt/cf40710/Ethernet_Update.exe");
    } else {
      EXPECT_TRUE(messenger.log.empty()) << c.what;
    }
  }
}

TEST(UpdaterLaunch, RealLauncherRunsAnExecutableAndRefusesWhatCannotRun) {
#ifdef _WIN32
  GTEST_SKIP() << "the stand-in updater is a shell script; StartProgram tests a real Windows child";
#else
  TempDir dir;
  // The stand-in updater records the directory it runs in, beside itself.
  const fs::path script = dir / "Ethernet_Update.exe";
  // dirname "$0" finds the script's folder whatever the working directory, and pwd -P writes the
  // physical working directory into cwd.txt there.
  write_bytes(script, "#!/bin/sh\npwd -P > \"$(dirname \"$0\")/cwd.txt\"\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
  // Started from elsewhere, it runs in the program directory all the same.
  ASSERT_NE(fs::canonical(fs::current_path()), fs::canonical(dir.path()));
  common::LaunchResult r = update::launch_updater(script);
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exit_code, 0);
  // The comparison is with the canonical path because pwd -P resolves symbolic links in the
  // temporary directory.
  EXPECT_EQ(read_bytes(dir / "cwd.txt"), fs::canonical(dir.path()).string() + "\n");

  // Missing, and present but not executable: nothing started.
  EXPECT_FALSE(update::launch_updater(dir / "missing" / "Ethernet_Update.exe").started);
  const fs::path plain = dir / "plain.exe";
  write_bytes(plain, "#!/bin/sh\nexit 0\n");
  // Mode 0644 has no execute bits, so even a valid script cannot run and started must stay false.
  ASSERT_EQ(::chmod(plain.c_str(), 0644), 0);
  EXPECT_FALSE(update::launch_updater(plain).started);
#endif
}

TEST(UpdaterLaunch, NetworkUpdateWithAnUpdaterThatCannotStartWritesTheFileAndSaysSo) {
  TempDir dir;
  // The updater is in place but is no program this system can start.
  write_bytes(dir / "Ethernet_Update.exe", "not a program");
  update_test::FakeClock clock;
  update_test::FakeConverter converter(clock, [](int) { return update_test::answer(); });
  RecordingMessenger messenger;
  const lang::LangTable lang;
  // The real launch_updater is wrapped with the same messenger the test inspects, so a failed
  // start shows up in messenger.texts().
  update::UpdateServices services{
      converter, clock, [] { return true; },
      messenger, lang,  update::reporting_start_updater(update::launch_updater, messenger, lang)};
  std::string address = "192.168.2.205";
  update::UpdateChoices choices;
  const update::UpdateDirs dirs{dir.path(), dir / "MASTER", dir / "PROJECTS" / "A"};
  // The four address parts are joined with dots and written back into address; that result is
  // checked at the end.
  update::run_network_update({{"10", "1", "2", "3"}, 2, false, {}}, dirs, address, choices,
                             services);
  // The parameter file exists even though the updater could not start.
  EXPECT_TRUE(fs::exists(dir / "Ethernet_Update.xml"));
  // Exactly one message is expected: the launch error naming the updater path in the update
  // directory.
  EXPECT_EQ(messenger.texts(),
            std::vector<std::string>{"Error! The update program could not be started: " +
                                     (dir / "Ethernet_Update.exe").string()});
  EXPECT_EQ(address, "10.1.2.3");
}

}  // namespace
