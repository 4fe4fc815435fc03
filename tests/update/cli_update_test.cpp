// cf40710-cli update as a black box: a real project directory, real ICMP echo
// on the loopback, a real child process as the updater stand-in.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "image/bank_compiler.h"
#include "image/image_fixture.h"
#include "support/temp_dir.h"
#include "update/icmp_echo.h"
#include "update/updater_params.h"

using image_test::full_row;
using image_test::par_gen;
using image_test::Project;
using image_test::rules;
using testing_support::read_bytes;
using testing_support::run_capture;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace fs = std::filesystem;

namespace {

// Path of the command under test, given to the build as the definition CF_CLI_PATH; run_cli uses
// it whenever no other program is named.
const std::string kCli = CF_CLI_PATH;

#ifndef _WIN32
// Wraps a path in single quotes for the shell, so a project directory such as "Plant A" stays one
// argument.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// With no newline, find gives npos and substr returns the whole text, so a one-line standard error
// is compared as it is.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Why this machine cannot run an echo test against the loopback, or empty.
std::string icmp_unavailable() {
  // Only an Error outcome counts as unavailable; a time-out still shows that an ICMP socket could
  // be opened and a request sent.
  update::IcmpEchoClient probe;
  const update::EchoResult r = probe.echo("127.0.0.1", "127.0.0.1", 0);
  if (r.status == update::EchoResult::Status::Error)
    return "ICMP echo to 127.0.0.1 is not possible here: " + r.error;
  return {};
}

// The do/while(false) makes the check one statement; GTEST_SKIP returns from the test body with
// the reason, so nothing after it runs without loopback echo.
#define REQUIRE_LOOPBACK_ECHO()                                                        \
  do {                                                                                 \
    if (const std::string why = icmp_unavailable(); !why.empty()) GTEST_SKIP() << why; \
  } while (false)

// The firmware file the parameter file names, as the maker's package puts it.
void write_firmware(const fs::path& dir) {
  // create_directories does not fail when MASTER already exists, so writing the firmware twice
  // into one directory is harmless.
  fs::create_directories(dir / "MASTER");
  write_bytes(dir / "MASTER" / "Sim40710.sim", "firmware");
}

// The stand-in updater: notes how it was started, copies the parameter file it
// finds beside it and ends with `exit_code`. The firmware file goes beside it.
void write_updater(const fs::path& dir, int exit_code = 0) {
  // Every updater written here brings the firmware file, so a test that wants the firmware missing
  // removes MASTER afterwards.
  write_firmware(dir);
  const fs::path script = dir / "Ethernet_Update.exe";
  // The script first changes to its own directory, so the log and the copy land in the program
  // directory whatever the command's working directory is; the copy keeps the parameter file as it
  // was while the updater ran.
  write_bytes(script,
              "#!/bin/sh\n"
              "cd \"$(dirname \"$0\")\" || exit 99\n"
              "echo \"ran with $# arguments\" >> updater_ran.txt\n"
              "cp Ethernet_Update.xml updater_saw.xml\n"
              "exit " +
                  std::to_string(exit_code) + "\n");
  // The command can only start the script with the execute bits set; a failed ASSERT here returns
  // from this helper only.
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
}

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// run_capture fills only `out`, so the shell sends standard error into a file in a scratch
// directory of its own, which is read back afterwards.
CliRun run_cli(const std::string& program, const std::string& args) {
  TempDir scratch;
  CliRun r;
  r.status = run_capture(program + " " + args + " 2>" + quoted(scratch / "err.txt"), r.out);
  r.err = read_bytes(scratch / "err.txt");
  return r;
}
// The usual form; the two-argument form lets a test run a copied binary or, with an empty program,
// a whole shell line.
CliRun run_cli(const std::string& args) { return run_cli(kCli, args); }

// Builds the document through the library's own updater_parameter_document, so a test checks that
// the command writes exactly what the library produces for these settings; dir_master is the
// MASTER folder inside the program directory.
std::string expected_document(const std::string& address, int option, bool read_back,
                              const fs::path& program_dir, const fs::path& project_dir) {
  update::UpdaterParams p;
  p.device_address = address;
  p.option = option;
  p.read_back = read_back;
  p.dir_master = program_dir / "MASTER";
  p.active_project_dir = project_dir;
  return update::updater_parameter_document(p);
}

// Turns a compiled bank into a string of the same bytes so it can be compared with read_bytes of
// the bank file.
template <std::size_t N>
std::string bytes_of(const std::array<std::uint8_t, N>& a) {
  return std::string(a.begin(), a.end());
}

// A project with two connections and parameters that differ from the defaults.
void fill(const Project& p) {
  p.params(par_gen({{"EtherNetIP_Master_IP1", "10"},
                    {"EtherNetIP_Master_IP2", "1"},
                    {"EtherNetIP_Master_IP3", "2"},
                    {"EtherNetIP_Master_IP4", "3"},
                    {"MODBUS_SLAVE_BAUDRATE", "4"}}));
  p.rules(rules(
      {full_row({{"IP_Address", "192.168.10.21"}}), full_row({{"IP_Address", "192.168.10.22"}})}));
}

TEST(CliUpdate, RunsEveryStepAgainstTheLoopback) {
  REQUIRE_LOOPBACK_ECHO();
  Project p;
  fill(p);
  // Relative paths from another working directory: the updater still gets
  // absolute ones.
  const fs::path base = fs::canonical(p.dir().parent_path());
  fs::create_directory(base / "prog");
  write_updater(base / "prog");
  // The program is empty, so the whole line goes to the shell: it changes to the project's parent
  // and passes the project as 'Plant A' and the program directory as prog/, both relative, with
  // option 2 and read-back off.
  const CliRun r =
      run_cli("", "cd " + quoted(base) + " && " + kCli + " update 'Plant A' --address 127.0.0.1 " +
                      "--option 2 --no-read-back --program-dir prog/");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // The expected paths are absolute and built from the canonical base, so the output must show
  // resolved paths, not the relative arguments.
  const fs::path prog = base / "prog", project = base / "Plant A";
  const std::vector<std::string> steps = {
      "Compiling " + project.string() + " ...\n",
      "Testing 127.0.0.1 ...\n",
      "Writing " + (prog / "Ethernet_Update.xml").string() + " ...\n",
      "Starting " + (prog / "Ethernet_Update.exe").string() + " ...\n",
      "Updater finished with exit code 0\n",
  };
  // Each step is searched from the end of the previous match, so the five lines must come in this
  // order, though other lines may lie between them.
  std::size_t at = 0;
  for (const std::string& s : steps) {
    const std::size_t found = r.out.find(s, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << s << r.out;
    at = found + s.size();
  }

  EXPECT_EQ(read_bytes(prog / "updater_ran.txt"), "ran with 0 arguments\n");
  const std::string expected = expected_document("127.0.0.1", 2, false, prog, project);
  // The copy made while the updater ran and the file left afterwards both equal the library's
  // document, so the file was complete before the start and unchanged after it.
  EXPECT_EQ(read_bytes(prog / "updater_saw.xml"), expected);
  EXPECT_EQ(read_bytes(prog / "Ethernet_Update.xml"), expected);
  // The bank files must equal a fresh compile of the project; the last two checks tie them to
  // fill: baud parameter 4 appears as 19200 in bank 1, and the second connection sits in slot 1 of
  // bank 2.
  const image::CompileResult c = p.compile();
  EXPECT_EQ(read_bytes(p.bank1()), bytes_of(c.image.bank1));
  EXPECT_EQ(read_bytes(p.bank2()), bytes_of(c.image.bank2));
  EXPECT_EQ(image::get_u32(c.image.bank1, image::b1::kBaud), 19200u);
  EXPECT_EQ(image_test::slot_ip(c.image.bank2, 1), "192.168.10.22");
}

TEST(CliUpdate, ProgramDirectoryDefaultsToTheCommandsOwn) {
  REQUIRE_LOOPBACK_ECHO();
  Project p;
  TempDir program;
  // A copy of the command in a fresh directory, with the updater beside it and no --program-dir,
  // so the command must look in its own directory.
  const fs::path cli = program / "cf40710-cli";
  fs::copy_file(kCli, cli);
  write_updater(program.path());
  const CliRun r = run_cli(quoted(cli), "update " + quoted(p.dir()) + " --address 127.0.0.1");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(read_bytes(program / "updater_ran.txt"), "ran with 0 arguments\n");
  // Without --option or --no-read-back the document carries option 0 and read-back on.
  EXPECT_EQ(read_bytes(program / "Ethernet_Update.xml"),
            expected_document("127.0.0.1", 0, true, program.path(), p.dir()));
}

TEST(CliUpdate, FailuresAfterTheTestShowTheDialogsMessages) {
  REQUIRE_LOOPBACK_ECHO();
  struct Case {
    const char* what;
    bool updater;         // a stand-in updater is present (otherwise a file that is no program)
    int updater_exit;     // its exit code
    bool blocked_params;  // Ethernet_Update.xml cannot be replaced
    std::string message;  // first line on standard error; "{prog}" is the program directory
    bool params_written;
  };
  const Case cases[] = {
      {"updater that cannot be started", false, 0, false,
       "Error! The update program could not be started: {prog}/Ethernet_Update.exe", true},
      {"updater reports failure", true, 3, false,
       "cf40710-cli: the updater reported a failure (exit code 3)", true},
      {"parameter file not writable", true, 0, true,
       "Error! The file could not be written: {prog}/Ethernet_Update.xml (", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    fill(p);
    TempDir program;
    // Without an updater, a plain text file takes its name, so the file exists but cannot be
    // started.
    if (c.updater) {
      write_updater(program.path(), c.updater_exit);
    } else {
      write_firmware(program.path());
      write_bytes(program / "Ethernet_Update.exe", "not a program");
    }
    // A non-empty directory under the parameter file's name cannot be replaced by a file, so
    // writing the document fails.
    if (c.blocked_params) fs::create_directories(program / "Ethernet_Update.xml" / "x");
    const CliRun r = run_cli("update " + quoted(p.dir()) + " --address 127.0.0.1 --program-dir " +
                             quoted(program.path()));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::string message = c.message;
    // "{prog}" has six characters, the count replace removes; only its first occurrence is
    // replaced.
    if (const std::size_t at = message.find("{prog}"); at != std::string::npos)
      message.replace(at, 6, program.path().string());
    // Only a prefix of the first line is compared, so in the unwritable case the reason after "("
    // may be any text the system gives.
    EXPECT_EQ(first_line(r.err).substr(0, message.size()), message) << r.err;
    EXPECT_EQ(fs::is_regular_file(program / "Ethernet_Update.xml"), c.params_written);
    // The updater leaves its log only when it exists and the parameter file was written; with the
    // file blocked it never starts.
    EXPECT_EQ(fs::exists(program / "updater_ran.txt"), c.updater && !c.blocked_params);
    if (c.updater_exit != 0) {
      EXPECT_TRUE(has(r.out, "Updater finished with exit code 3\n")) << r.out;
    }
    // In every case the banks were compiled before the failure.
    EXPECT_EQ(read_bytes(p.bank1()), bytes_of(p.compile().image.bank1));
  }
}

TEST(CliUpdate, FailuresBeforeTheTestShowTheDialogsMessages) {
  struct Case {
    const char* what;
    std::string params;  // ParGen.xml
    int rules = 2;       // enabled connections
    std::string address;
    std::string message;  // standard error starts with it; "{proj}" is the project directory
    bool banks_written;
  };
  // The address cases fail after compiling, so the banks exist; the malformed ParGen.xml fails
  // while compiling, so no bank is written.
  const Case cases[] = {
      {"address out of range", par_gen({}), 2, "10.0.0.300", "Error!!! Check the Ip Address\n",
       true},
      {"not an address", par_gen({}), 2, "converter", "Error!!! Check the Ip Address\n", true},
      {"malformed ParGen.xml", "<Par_Gen><MODBUS_SLAVE_BAUDRATE>4</Par_Gen>", 2, "127.0.0.1",
       "Error! The file is not a valid XML document: {proj}/ParGen.xml (line 1, column", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    p.params(c.params);
    // c.rules copies of a full row give that many enabled connections.
    p.rules(rules(std::vector<std::string>(static_cast<std::size_t>(c.rules), full_row())));
    TempDir program;
    write_updater(program.path());
    const CliRun r = run_cli("update " + quoted(p.dir()) + " --address '" + c.address +
                             "' --program-dir " + quoted(program.path()));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::string message = c.message;
    if (const std::size_t at = message.find("{proj}"); at != std::string::npos)
      message.replace(at, 6, p.dir().string());
    EXPECT_EQ(r.err.substr(0, message.size()), message) << r.err;
    EXPECT_EQ(fs::exists(p.bank1()), c.banks_written);
    EXPECT_FALSE(fs::exists(program / "Ethernet_Update.xml"));
    EXPECT_FALSE(fs::exists(program / "updater_ran.txt"));
  }
  // The notice of a cut connection list does not stop the update: the test
  // still runs (and fails here).
  Project p;
  // Twelve enabled connections, two above the ten the image holds, with an address of only three
  // parts.
  p.rules(rules(std::vector<std::string>(12, full_row())));
  TempDir program;
  write_updater(program.path());
  const CliRun r = run_cli("update " + quoted(p.dir()) + " --address 1.2.3 --program-dir " +
                           quoted(program.path()));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(first_line(r.err),
            "Warning!! Only the first 10 enabled EtherNet/IP connections have been compiled into "
            "the device image. Enabled connections in the file: 12");
  // The address error follows the warning's count directly, and "Testing 1.2.3" on standard output
  // shows that the warning did not stop the run before the test step.
  EXPECT_TRUE(has(r.err, "12\nError!!! Check the Ip Address\n")) << r.err;
  EXPECT_TRUE(has(r.out, "Testing 1.2.3 ...\n")) << r.out;
  // Bank 1 records a count of 10, the cut list, and the file on disk matches that compile.
  EXPECT_EQ(image::get_u32(p.compile().image.bank1, image::b1::kCount), 10u);
  EXPECT_EQ(read_bytes(p.bank1()), bytes_of(p.compile().image.bank1));
}

TEST(CliUpdate, MissingMakersFilesAreNamedBeforeTheTest) {
  // Each missing file gives one line: this lead and the file's full path under the program
  // directory.
  const std::string lead =
      "Error! A file the update needs is missing. It comes from the maker of the device and "
      "belongs here: ";
  struct Case {
    const char* what;
    bool updater, firmware;  // present
    const char* option;
    std::vector<const char*> named;  // in this order on standard error
  };
  // The option decides which files are needed: option 1 names both, updater first; option 2 names
  // only the updater, though the firmware is missing too.
  const Case cases[] = {
      {"no updater", false, true, "0", {"Ethernet_Update.exe"}},
      {"no firmware", true, false, "0", {"MASTER/Sim40710.sim"}},
      {"neither, firmware alone",
       false,
       false,
       "1",
       {"Ethernet_Update.exe", "MASTER/Sim40710.sim"}},
      {"no updater, configuration alone", false, false, "2", {"Ethernet_Update.exe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project p;
    fill(p);
    TempDir program;
    if (c.updater) write_updater(program.path());
    // write_updater also writes the firmware, so a case without firmware removes MASTER
    // afterwards.
    if (!c.firmware) fs::remove_all(program / "MASTER");
    if (c.firmware) write_firmware(program.path());
    // An address nobody answers: reaching the test would fail differently.
    const CliRun r = run_cli("update " + quoted(p.dir()) + " --address 1.2.3 --option " + c.option +
                             " --program-dir " + quoted(program.path()));
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    std::string expected;
    // Standard error must be exactly these lines, in the case's order, and nothing else.
    for (const char* n : c.named) expected += lead + (program / n).string() + "\n";
    EXPECT_EQ(r.err, expected);
    // No "Testing" line: the files are checked before the reachability test starts.
    EXPECT_FALSE(has(r.out, "Testing")) << r.out;
    EXPECT_FALSE(fs::exists(program / "Ethernet_Update.xml"));
    EXPECT_FALSE(fs::exists(program / "updater_ran.txt"));
    // The banks are compiled first, as Update Device does before the dialog opens.
    EXPECT_EQ(read_bytes(p.bank1()), bytes_of(p.compile().image.bank1));
  }
}

TEST(CliUpdate, UsageAndMissingDirectories) {
  Project p;
  TempDir program;
  // Pieces shared by the cases; prog begins with a space so it can be appended directly.
  const std::string proj = quoted(p.dir()), prog = " --program-dir " + quoted(program.path());
  // Status 2 marks a usage error, status 1 a missing directory; the message is compared as a
  // prefix of standard error.
  const struct {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"", 2, "Usage: cf40710-cli update PROJECT_DIR --address A.B.C.D"},
      {proj + prog, 2, "Usage:"},                 // no address
      {proj + prog + " --address", 2, "Usage:"},  // address without value
      {proj + " " + proj + " --address 127.0.0.1" + prog, 2, "Usage:"},
      {"--address 127.0.0.1" + prog, 2, "Usage:"},  // no project
      {proj + " --address 127.0.0.1 --option 3" + prog, 2, "Usage:"},
      {proj + " --address 127.0.0.1 --option -1" + prog, 2, "Usage:"},
      {proj + " --address 127.0.0.1 --option two" + prog, 2, "Usage:"},
      {proj + " --address 127.0.0.1 --program-dir", 2, "Usage:"},
      {proj + " --address 127.0.0.1 --program-dir ''", 2, "Usage:"},
      {proj + " --address 127.0.0.1 --force" + prog, 2,
       "unknown option --force; see cf40710-cli update --help\n"},
      {quoted(p.dir() / "none") + " --address 127.0.0.1" + prog, 1,
       "cf40710-cli: no project directory " + (p.dir() / "none").string()},
      {proj + " --address 127.0.0.1 --program-dir " + quoted(program / "none"), 1,
       "cf40710-cli: no program directory " + (program / "none").string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const CliRun r = run_cli("update " + c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
    // None of these runs prints on standard output, compiles the project or writes into the
    // program directory, which stays empty throughout.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(p.bank1()));
    EXPECT_TRUE(fs::is_empty(program.path()));
  }
  // A hexadecimal option is a number like any other.
  write_updater(program.path());
  const CliRun hex = run_cli("update " + proj + " --address 1.2.3 --option 0x2" + prog);
  EXPECT_EQ(hex.status, 1) << hex.err;
  // The 30 characters are the whole address error including its newline.
  EXPECT_EQ(hex.err.substr(0, 30), "Error!!! Check the Ip Address\n");
}

// An updater stand-in that reads the device address of the parameter file
// when it starts and again a little later, and logs both.
void write_address_logging_updater(const fs::path& dir) {
  // No firmware is written here; the test using this script writes it separately.
  const fs::path script = dir / "Ethernet_Update.exe";
  // Both reads take what sed finds between the IP_Address_Dev tags; the 0.2 s pause gives another
  // update time to rewrite the file, which would show as two different addresses on one log line.
  write_bytes(
      script,
      "#!/bin/sh\n"
      "cd \"$(dirname \"$0\")\" || exit 99\n"
      "a=$(sed -n 's:.*<IP_Address_Dev>\\(.*\\)</IP_Address_Dev>.*:\\1:p' Ethernet_Update.xml)\n"
      "sleep 0.2\n"
      "b=$(sed -n 's:.*<IP_Address_Dev>\\(.*\\)</IP_Address_Dev>.*:\\1:p' Ethernet_Update.xml)\n"
      "echo \"$a $b\" >> addresses.txt\n");
  ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
}

TEST(CliUpdate, TwoUpdatesOfOneProgramFolderTakeTurns) {
  REQUIRE_LOOPBACK_ECHO();
  Project one, two;
  fill(one);
  fill(two);
  TempDir program;
  write_address_logging_updater(program.path());
  write_firmware(program.path());
  const std::string prog = " --program-dir " + quoted(program.path());
  // Three rounds, each with a fresh log, give the two runs more chances to interleave.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove(program / "addresses.txt");
    // Both at once: each updater must find its own update's address.
    const std::string both =
        "(" + kCli + " update " + quoted(one.dir()) + " --address 127.0.0.1" + prog +
        " >/dev/null 2>&1; echo $? > " + quoted(program / "one.status") + ") & " + kCli +
        " update " + quoted(two.dir()) + " --address 127.0.0.2" + prog +
        " >/dev/null 2>&1; echo $? > " + quoted(program / "two.status") + "; wait";
    std::string out;
    // The first update runs in a background subshell, the second in the foreground, and wait holds
    // the shell until both end; each exit status goes to its own file and all output is discarded.
    run_capture(both, out);
    EXPECT_EQ(read_bytes(program / "one.status"), "0\n");
    EXPECT_EQ(read_bytes(program / "two.status"), "0\n");
    const std::string log = read_bytes(program / "addresses.txt");
    // Two log lines, each with one address read twice, in either order: neither update rewrote the
    // parameter file while the other's updater was running.
    EXPECT_TRUE(log == "127.0.0.1 127.0.0.1\n127.0.0.2 127.0.0.2\n" ||
                log == "127.0.0.2 127.0.0.2\n127.0.0.1 127.0.0.1\n")
        << log;
  }
}

TEST(CliUpdate, WaitsForAnUpdateOfTheSameFolderOrRefusesWithNoWait) {
  REQUIRE_LOOPBACK_ECHO();
  Project p;
  fill(p);
  TempDir program;
  write_updater(program.path());
  const std::string args =
      "update " + quoted(p.dir()) + " --address 127.0.0.1 --program-dir " + quoted(program.path());
  // Another update holds the folder.
  auto held = std::make_unique<common::FileLock>();
  // Taking .Ethernet_Update.lock in the program folder here makes the command find the folder in
  // use.
  ASSERT_EQ(held->acquire(program / ".Ethernet_Update.lock", false),
            common::FileLock::Outcome::Locked);

  // With --no-wait the command fails at once with status 1, before compiling anything.
  const CliRun refused = run_cli(args + " --no-wait");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "Error! Another update from this program folder is running: " +
                             program.path().string() + "\n");
  EXPECT_EQ(refused.out, "");
  EXPECT_FALSE(fs::exists(p.bank1())) << "nothing is compiled";
  EXPECT_FALSE(fs::exists(program / "Ethernet_Update.xml"));

  // Without --no-wait it says so and waits; it runs once the other has ended.
  TempDir scratch;
  const std::string waiting =
      "Another update from this program folder is running. This update waits until it has ended.";
  std::string out;
  // Both streams go to out.txt; status.txt is written only when the command has ended.
  const std::string background = kCli + " " + args + " > " + quoted(scratch / "out.txt") +
                                 " 2>&1; echo $? > " + quoted(scratch / "status.txt");
  // The outer subshell runs in the background, so run_capture returns while the command is still
  // waiting.
  ASSERT_EQ(run_capture("(" + background + ") >/dev/null 2>&1 &", out), 0);
  // Polls every 10 ms, at most 3000 times, about 30 s, until the waiting notice appears.
  for (int i = 0;
       i < 3000 &&
       !has(fs::exists(scratch / "out.txt") ? read_bytes(scratch / "out.txt") : "", waiting);
       ++i)
    ::usleep(10000);
  ASSERT_TRUE(has(read_bytes(scratch / "out.txt"), waiting)) << read_bytes(scratch / "out.txt");
  EXPECT_FALSE(fs::exists(p.bank1())) << "the waiting update has not started";
  // Releasing the lock lets the waiting command go on; the status file appears once it has ended.
  held.reset();
  for (int i = 0; i < 3000 && !fs::exists(scratch / "status.txt"); ++i) ::usleep(10000);
  ::usleep(50000);  // the status line is written, not just created
  // Status 0 and the updater's log show that the waiting update ran to its end once the folder was
  // free.
  EXPECT_EQ(read_bytes(scratch / "status.txt"), "0\n") << read_bytes(scratch / "out.txt");
  EXPECT_TRUE(fs::exists(program / "updater_ran.txt"));
}

#else
TEST(CliUpdate, AgainstTheLoopback) {
  GTEST_SKIP() << "the updater stand-ins are shell scripts; on Windows the launcher is tested "
                  "with a real child program (StartProgram) and the CLI by the parity test";
}
#endif  // _WIN32

}  // namespace
