/*
 * Tests the update dialog's form helpers and run_network_update in a Bench. The Bench holds a
 * temporary program folder with the maker's updater and firmware, a fake clock and scripted
 * converter, a recording messenger, and a list of the programs it asked to start. Each network
 * test runs an update and then checks several things: the result value, the single message if
 * there is one, and whether the remembered address and choices changed. It also checks whether
 * Ethernet_Update.xml was written and whether the updater was started. Together they fix the order
 * of the steps: makers' files and bank pair, reachability test, then parameter file and updater.
 */
#include "update/update_session.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"
#include "update/fakes.h"
#include "support/recording_messenger.h"

using common::RecordingMessenger;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;
using update::UpdateChoices;
using update::UpdateResult;
using update_test::answer;
using update_test::FakeClock;
using update_test::FakeConverter;
using update_test::silence;

namespace fs = std::filesystem;

namespace {

// network_form_values fills the four fields only for an address that passes its check. The option
// and read-back setting always come from the remembered choices.
TEST(UpdateForm, RemembersAddressOnlyWhenItPassesTheCheck) {
  const UpdateChoices remembered{2, false};
  struct Case {
    const char* address;
    bool fill;
    std::array<std::string, 4> fields;
  };
  // 300 lies out of range, three or five parts are the wrong count, and an empty address is
  // refused.
  const Case cases[] = {
      {"10.0.0.7", true, {"10", "0", "0", "7"}},
      {" 192 . 168.2.205 ", true, {"192", "168", "2", "205"}},  // the check trims the parts
      {"10.0.0.300", false, {}},
      {"10.0.0", false, {}},
      {"10.0.0.7.1", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    update::FormValues v = update::network_form_values(c.address, remembered);
    EXPECT_EQ(v.fill_address, c.fill) << c.address;
    if (c.fill) {
      EXPECT_EQ(v.address_fields, c.fields) << c.address;
    }
    EXPECT_EQ(v.option, 2);
    EXPECT_FALSE(v.read_back);
  }
  // The serial form never fills an address but still carries the remembered choices.
  update::FormValues s = update::serial_form_values(remembered);
  EXPECT_FALSE(s.fill_address);
  EXPECT_EQ(s.option, 2);
  EXPECT_FALSE(s.read_back);
}

// A default UpdateChoices is option 0 with read-back on, and remember_serial_update overwrites
// both parts.
TEST(UpdateForm, SerialUpdateRemembersTheChoices) {
  UpdateChoices remembered;
  EXPECT_EQ(remembered, (UpdateChoices{0, true}));  // the start of the run
  update::remember_serial_update(remembered, 1, false);
  EXPECT_EQ(remembered, (UpdateChoices{1, false}));
}

// A network update against a scripted converter in a temporary program directory.
struct Bench {
  // dir and the members before services must be declared in this order. dirs is built from dir,
  // and services refers to converter, clock, messenger and lang, which must exist first.
  TempDir dir;
  FakeClock clock;
  FakeConverter converter;
  RecordingMessenger messenger;
  lang::LangTable lang;
  std::vector<fs::path> started;
  // services calls events through a lambda on this, so a test can replace events after
  // construction.
  std::function<bool()> events = [] { return true; };
  update::UpdateServices services;
  update::UpdateDirs dirs{dir.path(), dir / "MASTER", dir / "PROJECTS" / "Line 3"};
  std::string remembered_address = "192.168.2.205";
  UpdateChoices remembered{0, true};

  // When echo is given, services uses it instead of the scripted converter. The converter is still
  // built but receives no requests.
  explicit Bench(std::function<update_test::Step(int)> script, update::EchoClient* echo = nullptr)
      : converter(clock, std::move(script)),
        services{echo ? *echo : converter,
                 clock,
                 [this] { return events(); },
                 messenger,
                 lang,
                 [this](const fs::path& p) { started.push_back(p); }} {
    // The maker's updater and firmware file in place.
    write_bytes(updater(), "updater");
    // MASTER must exist before the firmware file can be written into it.
    fs::create_directories(dirs.dir_master);
    write_bytes(firmware(), "firmware");
  }
  fs::path updater() const { return dir / "Ethernet_Update.exe"; }
  fs::path firmware() const { return dir / "MASTER" / "Sim40710.sim"; }

  // The form values go in with an empty last member. run_network_update may overwrite
  // remembered_address and remembered, which the tests inspect afterwards.
  UpdateResult run(std::array<std::string, 4> fields, int option, bool read_back) {
    return update::run_network_update({fields, option, read_back, {}}, dirs, remembered_address,
                                      remembered, services);
  }
  // Only the file's existence is checked; its content is compared separately where it matters.
  bool file_written() const { return fs::exists(dir / "Ethernet_Update.xml"); }
};

// Success leaves no message and remembers both the address and the choices. The parameter file
// holds exactly what updater_parameter_document gives for these values, and the updater is started
// once.
TEST(NetworkUpdate, AnsweringConverterGetsTheFileAndTheUpdater) {
  Bench b([](int) { return answer(); });
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 1, false), UpdateResult::UpdaterStarted);
  EXPECT_TRUE(b.messenger.log.empty());
  EXPECT_EQ(b.remembered_address, "10.0.0.7");
  EXPECT_EQ(b.remembered, (UpdateChoices{1, false}));

  update::UpdaterParams expected;
  expected.device_address = "10.0.0.7";
  expected.option = 1;
  expected.read_back = false;
  expected.dir_master = b.dirs.dir_master;
  expected.active_project_dir = b.dirs.active_project_dir;
  EXPECT_EQ(read_bytes(b.dir / "Ethernet_Update.xml"),
            update::updater_parameter_document(expected));
  EXPECT_EQ(b.started, std::vector<fs::path>{b.dir / "Ethernet_Update.exe"});
}

#ifndef _WIN32
// Another process holds the program folder's update lock for a while: the
// dialog's update says that it waits, then runs once the other has ended.
TEST(NetworkUpdate, WaitsWithAMessageForAnUpdateOfTheSameFolder) {
  // The child takes the lock, reports through the pipe whether it got it, keeps it for 300 ms and
  // exits.
  Bench b([](int) { return answer(); });
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    common::FileLock lock;
    const bool held =
        lock.acquire(b.dir / ".Ethernet_Update.lock", false) == common::FileLock::Outcome::Locked;
    (void)!::write(ready[1], held ? "1" : "0", 1);
    ::usleep(300000);
    ::_exit(0);
  }
  // Reading the child's '1' before the update starts makes sure the lock is already held, so the
  // update has to wait.
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, '1');
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 1, false), UpdateResult::UpdaterStarted);
  int status = 0;
  // With WNOHANG this returns the child's pid only if the child has already exited, which proves
  // the update waited for it.
  ASSERT_EQ(::waitpid(other, &status, WNOHANG), other)
      << "the update ran before the other had ended";
  ASSERT_EQ(b.messenger.log.size(), 1u);
  EXPECT_EQ(b.messenger.log[0].kind, RecordingMessenger::Entry::Kind::Warning);
  EXPECT_EQ(
      b.messenger.log[0].text,
      "Another update from this program folder is running. This update waits until it has ended.");
  EXPECT_TRUE(b.file_written());
  ::close(ready[0]);
  ::close(ready[1]);
}
#endif

// A compile killed between replacing the two bank files: the configuration is
// not transferred until the banks are compiled again; the firmware alone is.
TEST(NetworkUpdate, MixedBankPairRefusesAConfigurationTransfer) {
  // The marker in the project's bin folder lists the bank files of an interrupted compile.
  Bench b([](int) { return answer(); });
  const fs::path bin = b.dirs.active_project_dir / "bin";
  fs::create_directories(bin);
  write_bytes(bin / ".bank-pair.incomplete", "bank1.bin\nbank2.bin\n");
  // Option 2 transfers the configuration and is refused: nothing is written or started. Option 1,
  // the firmware alone, still goes through at the end of the test.
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 2, false), UpdateResult::BanksNotWritten);
  ASSERT_EQ(b.messenger.log.size(), 1u);
  EXPECT_EQ(b.messenger.log[0].text,
            "Error! A compile was interrupted while it replaced the bank files, so they may not "
            "belong together. "
            "Close this window and press Update Device again to compile them: " +
                bin.string());
  EXPECT_FALSE(b.file_written());
  EXPECT_TRUE(b.started.empty());
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 1, false), UpdateResult::UpdaterStarted);
}

// Only the first request is answered, so the test fails, leaving a warning and unchanged
// remembered values.
TEST(NetworkUpdate, SilentConverterChangesNothing) {
  Bench b([](int n) { return n == 1 ? answer() : silence(); });
  EXPECT_EQ(b.run({"10", "0", "0", "8"}, 2, false), UpdateResult::NotFound);
  ASSERT_EQ(b.messenger.log.size(), 1u);
  EXPECT_EQ(b.messenger.log[0].kind, RecordingMessenger::Entry::Kind::Warning);
  EXPECT_EQ(b.messenger.log[0].text, "Device Not Found!");
  EXPECT_EQ(b.remembered_address, "192.168.2.205");
  EXPECT_EQ(b.remembered, (UpdateChoices{0, true}));
  EXPECT_FALSE(b.file_written());
  EXPECT_TRUE(b.started.empty());
}

TEST(NetworkUpdate, UnusableAddressIsAnError) {
  // The real client refuses the text before any socket is opened.
  update::IcmpEchoClient real;
  // The real IcmpEchoClient stands in for the fake, so the fake converter receives no requests.
  Bench b([](int) { return answer(); }, &real);
  EXPECT_EQ(b.run({"10", "0", "0", "300"}, 1, true), UpdateResult::AddressError);
  ASSERT_EQ(b.messenger.log.size(), 1u);
  EXPECT_EQ(b.messenger.log[0].kind, RecordingMessenger::Entry::Kind::Error);
  EXPECT_EQ(b.messenger.log[0].text, "Error!!! Check the Ip Address");
  EXPECT_EQ(b.remembered_address, "192.168.2.205");
  EXPECT_FALSE(b.file_written());
  EXPECT_TRUE(b.started.empty());
}

TEST(NetworkUpdate, UnwritableParameterFileIsReportedAndTheUpdaterNotStarted) {
  Bench b([](int) { return answer(); });
  // A directory stands where the parameter file goes: it cannot be replaced.
  fs::create_directories(b.dir / "Ethernet_Update.xml" / "keep");
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 0, true), UpdateResult::FileNotWritten);
  ASSERT_EQ(b.messenger.log.size(), 1u);
  EXPECT_EQ(b.messenger.log[0].kind, RecordingMessenger::Entry::Kind::Error);
  const std::string prefix =
      "Error! The file could not be written: " + (b.dir / "Ethernet_Update.xml").string();
  // rfind with position 0 checks that the text starts with the prefix; the rest of the text is not
  // compared.
  EXPECT_EQ(b.messenger.log[0].text.rfind(prefix, 0), 0u) << b.messenger.log[0].text;
  EXPECT_TRUE(b.started.empty());
  // The test passed, so the address and choices are remembered.
  EXPECT_EQ(b.remembered_address, "10.0.0.7");
}

TEST(NetworkUpdate, MissingMakersFilesAreNamedBeforeAnythingElse) {
  // Which files each case removes; the message names each missing one where it belongs.
  const std::string lead =
      "Error! A file the update needs is missing. It comes from the maker of the device and "
      "belongs here: ";
  struct Case {
    const char* what;
    bool updater, firmware;  // present
    int option;
    bool refused;
    std::vector<const char*> named;  // "exe", "sim"
  };
  // Option 0 is firmware and configuration, 1 firmware alone, 2 configuration alone. Without
  // firmware, option 2 is not refused because it does not need the firmware.
  const Case cases[] = {
      {"no updater, firmware + configuration", false, true, 0, true, {"exe"}},
      {"no firmware, firmware + configuration", true, false, 0, true, {"sim"}},
      {"no firmware, firmware alone", true, false, 1, true, {"sim"}},
      {"neither, firmware alone", false, false, 1, true, {"exe", "sim"}},
      {"no updater, configuration alone", false, true, 2, true, {"exe"}},
      {"no firmware, configuration alone: not needed", true, false, 2, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bench b([](int) { return answer(); });
    if (!c.updater) fs::remove(b.updater());
    if (!c.firmware) fs::remove(b.firmware());
    const UpdateResult r = b.run({"10", "0", "0", "7"}, c.option, true);
    if (!c.refused) {
      EXPECT_EQ(r, UpdateResult::UpdaterStarted);
      EXPECT_TRUE(b.messenger.log.empty());
      continue;
    }
    EXPECT_EQ(r, UpdateResult::FilesMissing);
    std::string expected;
    // Where both files are missing, one line is expected for each, the updater first, joined by
    // newlines.
    for (const char* n : c.named) {
      if (!expected.empty()) expected += "\n";
      expected += lead + (std::string(n) == "exe" ? b.updater() : b.firmware()).string();
    }
    ASSERT_EQ(b.messenger.log.size(), 1u);
    EXPECT_EQ(b.messenger.log[0].kind, RecordingMessenger::Entry::Kind::Error);
    EXPECT_EQ(b.messenger.log[0].text, expected);
    // Refused before the reachability test and before the parameter file.
    EXPECT_TRUE(b.converter.calls.empty());
    EXPECT_FALSE(b.file_written());
    EXPECT_TRUE(b.started.empty());
    EXPECT_EQ(b.remembered_address, "192.168.2.205");
  }
}

// The callback returning false stops the update. It gives no message, remembers nothing, and
// neither writes the file nor starts the updater.
TEST(NetworkUpdate, ClosingDuringTheTestStopsQuietly) {
  Bench b([](int) { return answer(); });
  b.events = [] { return false; };
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 2, false), UpdateResult::Stopped);
  EXPECT_TRUE(b.messenger.log.empty());
  EXPECT_EQ(b.remembered, (UpdateChoices{0, true}));
  EXPECT_FALSE(b.file_written());
  EXPECT_TRUE(b.started.empty());
}

TEST(NetworkUpdate, PressingUpdateAgainDuringTheTestIsIgnored) {
  Bench b([](int) { return answer(); });
  std::vector<UpdateResult> nested;
  // Each pause in the outer test's two answered attempts calls run again, and each of those nested
  // calls must be refused as Busy.
  b.events = [&] {
    nested.push_back(b.run({"10", "0", "0", "9"}, 2, false));
    return true;
  };
  EXPECT_EQ(b.run({"10", "0", "0", "7"}, 1, true), UpdateResult::UpdaterStarted);
  EXPECT_EQ(nested, (std::vector<UpdateResult>{UpdateResult::Busy, UpdateResult::Busy}));
  EXPECT_EQ(b.remembered_address, "10.0.0.7");
  EXPECT_EQ(b.started.size(), 1u);
  // After the update ends the button works again.
  b.events = [] { return true; };
  EXPECT_EQ(b.run({"10", "0", "0", "9"}, 2, true), UpdateResult::UpdaterStarted);
  EXPECT_EQ(b.remembered_address, "10.0.0.9");
}

}  // namespace
