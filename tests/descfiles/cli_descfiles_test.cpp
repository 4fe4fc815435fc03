/*
 * Runs the command-line program built as CF_CLI_PATH, with its gsdml, gsd, mib, ede and
 * canopen-eds commands, against small Project directories, and checks exit codes, the printed
 * output path, messages on standard error and the files left on disk. cli merges standard error
 * into the captured output, while cli_split keeps the two apart by sending standard error to a
 * file. Every run sees a fixed time, through environment variables on POSIX or a FixedClock on
 * Windows, so dated file names and fixture bytes are reproducible. The POSIX-only tests run
 * writers concurrently or kill them mid-write, then look for leftover hidden temporaries.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <random>
#include <string>
#include <vector>

#include "desc_fixture.h"

namespace {

namespace fs = std::filesystem;
using desctest::Project;
using desctest::quoted;
using testing_support::read_bytes;

const std::string kCli = CF_CLI_PATH;

int cli(const std::string& args, std::string& out) {
#ifdef _WIN32
  // cmd.exe has no "NAME=value command": the program inherits the fixed clock.
  desctest::FixedClock clock;
  return testing_support::run_capture(kCli + " " + args + " 2>&1", out);
#else
  // SOURCE_DATE_EPOCH and TZ=UTC apply only to the child's environment and fix the time it writes;
  // 2>&1 makes messages land in out as well.
  return testing_support::run_capture(
      "SOURCE_DATE_EPOCH=1705331229 TZ=UTC " + kCli + " " + args + " 2>&1", out);
#endif
}

// Standard output in `out`, standard error in `err`.
int cli_split(const std::string& args, std::string& out, std::string& err) {
  testing_support::TempDir t;
  const auto err_file = t / "err.txt";
#ifdef _WIN32
  desctest::FixedClock clock;
  const int rc = testing_support::run_capture(kCli + " " + args + " 2>" + quoted(err_file), out);
#else
  const int rc = testing_support::run_capture(
      "SOURCE_DATE_EPOCH=1705331229 TZ=UTC " + kCli + " " + args + " 2>" + quoted(err_file), out);
#endif
  // If the shell never created the error file, standard error counts as empty.
  err = std::filesystem::exists(err_file) ? read_bytes(err_file) : std::string();
  return rc;
}

std::string note(const std::filesystem::path& missing) {
  // The exact standard-error line for one absent rules file; a command that misses several prints
  // one line for each, in the order the cases list them.
  return "cf40710-cli: note: " + missing.string() +
         " does not exist; the file holds none of its rules\n";
}

TEST(CliDescfiles, EachCommandWritesItsFileAndPrintsThePath) {
  Project p;
  p.put("ParGen.xml",
        "<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT><PROFINET_NB_IN>64</PROFINET_NB_IN></"
        "Par_Gen>");
  // The rules files are missing: the files are written, with one note per
  // missing file on standard error.
  struct Case {
    // gsd, mib, ede and canopen-eds append their extension to the given base, so objs.txt becomes
    // objs.txt.csv. gsdml names the file itself, in the project directory unless --out-dir is
    // given, and puts --user-part after the device part of the name.
    std::string args;
    std::string written;
    const char* starts;
    std::string notes;
  } cases[] = {
      {"gsdml " + quoted(p.dir), (p.dir / "GSDML-V2.31-Velmor-GW40810-20240115.xml").string(),
       "<?xml", ""},
      {"gsdml " + quoted(p.dir) + " --user-part abc --out-dir " + quoted(p.tmp.path()),
       (p.tmp / "GSDML-V2.31-Velmor-GW40810_abc-20240115.xml").string(), "<?xml", ""},
      {"gsd " + quoted(p.dir) + " " + quoted(p.out("dev")), p.out("dev.gsd").string(), ";\r\n;****",
       ""},
      {"mib " + quoted(p.dir) + " " + quoted(p.out("agent")), p.out("agent.mib").string(),
       "GATEWAY DEFINITIONS", note(p.dir / "SNMP_Trap.xml")},
      {"ede " + quoted(p.dir) + " " + quoted(p.out("objs.txt")), p.out("objs.txt.csv").string(),
       "PROJECT_NAME; Zozevoride-DU40970-Plant;;;;;;\r\n",
       note(p.dir / "BACnet_Slave_SetAccess.xml")},
      {"canopen-eds " + quoted(p.dir) + " " + quoted(p.out("node")), p.out("node.eds").string(),
       "[FileInfo]\r\nFileName=EtherNetIPMaster_CANopen.eds\r\n",
       note(p.dir / "PDO_CANopen.xml") + note(p.dir / "SDO_Server_CANopen.xml")},
  };
  // The printed path ends in one newline, dropped before comparing, and lexically_normal absorbs
  // differences such as doubled separators; rfind(starts, 0) == 0 checks that the file begins with
  // the expected text.
  for (const auto& c : cases) {
    std::string out, err;
    ASSERT_EQ(cli_split(c.args, out, err), 0) << c.args << "\n" << out << err;
    EXPECT_EQ(err, c.notes) << c.args;
    EXPECT_EQ(std::filesystem::path(out.substr(0, out.size() - 1)).lexically_normal(),
              std::filesystem::path(c.written).lexically_normal());
    EXPECT_EQ(read_bytes(c.written).rfind(c.starts, 0), 0u) << c.written;
  }
  std::string out;
  // ParGen gives 100 outputs and 64 inputs, so the gsd written through the CLI must match the
  // fixture for those counts byte for byte.
  ASSERT_EQ(cli("gsd " + quoted(p.dir) + " " + quoted(p.out("same")), out), 0);
  EXPECT_EQ(read_bytes(p.out("same.gsd")), desctest::fixture("gsd_in100_out64.gsd"));
}

// What a reader would reject is refused with exit status 1 and the message;
// nothing is written. Rules files that exist get no note.
TEST(CliDescfiles, RefusalsWriteNothing) {
  // A description of a followed by 64 b's, 65 characters, is refused while 64 characters are
  // accepted. Two rows with the same mnemonic collide on one generated name. A user part holding
  // /, | or a newline is refused, and one with spaces is accepted.
  struct Case {
    const char* file;  // project file and its text
    std::string text;
    std::string command;  // command and the options after PROJECT_DIR
    const char* message;  // empty: written
  } cases[] = {
      {"SNMP_Trap.xml",
       "<S><SNMP_Trap_Read><row Enable=\"Y\" Description=\"a" + std::string(64, 'b') +
           "\"/></SNMP_Trap_Read><SNMP_Trap_Write/></S>",
       "mib", "the description of this rule is not a valid object name"},
      {"SNMP_Trap.xml",
       "<S><SNMP_Trap_Read><row Enable=\"Y\" Description=\"a" + std::string(63, 'b') +
           "\"/></SNMP_Trap_Read><SNMP_Trap_Write/></S>",
       "mib", ""},
      {"ParGen.xml", "<P><PROFINET_NB_OUT>-3</PROFINET_NB_OUT></P>", "gsd",
       "is not a number of 0 or more: PROFINET_NB_OUT \"-3\""},
      {"BACnet_Slave_SetAccess.xml",
       "<B><BACnet_in_Read><row Data_Type=\"Analog Input\" Mnemonic=\"t\"/>"
       "<row Data_Type=\"Binary Input\" Mnemonic=\"t\"/></BACnet_in_Read><BACnet_in_Write/></B>",
       "ede", "[BACnet in Read] row 1 and [BACnet in Read] row 2: \"_t_0\""},
      {"ParGen.xml", "<P/>", "gsdml --user-part \"Line 7/Press\"",
       "Error! The user part of the file name holds a character that a file name cannot hold: "
       "\"/\""},
      {"ParGen.xml", "<P/>", "gsdml --user-part \"a|b\"", "cannot hold: \"|\""},
#ifndef _WIN32
      {"ParGen.xml", "<P/>", "gsdml --user-part \"$(printf 'a\\nb')\"", "cannot hold: code 10"},
#endif
      {"ParGen.xml", "<P/>", "gsdml --user-part \"Line 7 Press\"", ""},
  };
  for (const auto& c : cases) {
    Project p;
    p.put(c.file, c.text);
    const auto out_dir = p.tmp / "out";
    std::filesystem::create_directories(out_dir);
    // cmd is the command's first word. gsdml takes an output directory and the others an output
    // base f inside out_dir, so out_dir stays empty exactly when nothing is written.
    const std::string cmd = c.command.substr(0, c.command.find(' '));
    std::string args = c.command + " " + quoted(p.dir);
    args += cmd == "gsdml" ? " --out-dir " + quoted(out_dir) : " " + quoted(out_dir / "f");
    std::string out, err;
    const int rc = cli_split(args, out, err);
    const bool written = std::string(c.message).empty();
    EXPECT_EQ(rc, written ? 0 : 1) << c.command << "\n" << err;
    EXPECT_EQ(std::filesystem::is_empty(out_dir), !written) << c.command;
    if (written) {
      EXPECT_EQ(err, "") << c.command;
      continue;
    }
    // A refusal prints no path on standard output.
    EXPECT_EQ(out, "") << c.command;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.command << "\n" << err;
  }
}

TEST(CliDescfiles, ReplacesAnExistingFileOnlyWithForce) {
  Project p;
  p.put("ParGen.xml", "<Par_Gen/>");
  for (const std::string cmd : {"gsd", "mib", "ede", "canopen-eds"}) {
    // Each target already carries the extension its command adds, so the command writes exactly
    // that path instead of appending a second extension: t.csv, not t.csv.csv.
    const auto target = p.out("t." + std::string(cmd == "gsd"   ? "gsd"
                                                 : cmd == "mib" ? "mib"
                                                 : cmd == "ede" ? "csv"
                                                                : "eds"));
    testing_support::write_bytes(target, "keep");
    std::string out;
    EXPECT_EQ(cli(cmd + " " + quoted(p.dir) + " " + quoted(target), out), 1) << cmd;
    EXPECT_NE(out.find("--force"), std::string::npos) << out;
    EXPECT_EQ(read_bytes(target), "keep");
    EXPECT_EQ(cli(cmd + " " + quoted(p.dir) + " " + quoted(target) + " --force", out), 0)
        << cmd << out;
    EXPECT_NE(read_bytes(target), "keep");
  }
  // gsdml takes no output argument, so its clash is with the name it builds itself in the project
  // directory.
  const auto gsdml = p.dir / "GSDML-V2.31-Velmor-GW40810-20240115.xml";
  testing_support::write_bytes(gsdml, "keep");
  std::string out;
  EXPECT_EQ(cli("gsdml " + quoted(p.dir), out), 1);
  EXPECT_EQ(read_bytes(gsdml), "keep");
  EXPECT_EQ(cli("gsdml --force " + quoted(p.dir), out), 0) << out;
  EXPECT_NE(read_bytes(gsdml), "keep");
}

TEST(CliDescfiles, Failures) {
  Project p;
  std::string out;
  // No ParGen.xml: message 1104.
  EXPECT_EQ(cli("gsd " + quoted(p.dir) + " " + quoted(p.out("x")), out), 1);
  EXPECT_EQ(out,
            "Error! Please set the Set Communication Parameter before to create the GSD file\n");
  EXPECT_FALSE(std::filesystem::exists(p.out("x.gsd")));
  // A project file that is not XML.
  p.put("SNMP_Trap.xml", "<SNMP_Trap><SNMP_Trap_Read>");
  EXPECT_EQ(cli("mib " + quoted(p.dir) + " " + quoted(p.out("m")), out), 1);
  EXPECT_EQ(out.rfind("Error! The file is not a valid XML document: ", 0), 0u) << out;
  EXPECT_FALSE(std::filesystem::exists(p.out("m.mib")));
  // A rule whose description cannot name an object.
  p.put("SNMP_Trap.xml",
        "<SNMP_Trap><SNMP_Trap_Read><row Enable=\"Y\" "
        "Description=\"Temp\"/></SNMP_Trap_Read></SNMP_Trap>");
  EXPECT_EQ(cli("mib " + quoted(p.dir) + " " + quoted(p.out("m")), out), 1);
  EXPECT_NE(out.find("[SNMP Read] row 1: \"Temp\""), std::string::npos) << out;
  // A file that cannot be written.
  EXPECT_EQ(cli("canopen-eds " + quoted(p.dir) + " " + quoted(p.tmp / "nodir" / "n.eds"), out), 1);
  EXPECT_EQ(out.rfind("Error! The file could not be written: ", 0), 0u) << out;
  // Usage and project directory.
  EXPECT_EQ(cli("ede " + quoted(p.dir), out), 2);
  EXPECT_EQ(cli("ede " + quoted(p.tmp / "none") + " x", out), 1);
  EXPECT_EQ(cli("gsdml " + quoted(p.dir) + " --out-dir", out), 2);
}

#ifndef _WIN32
using testing_support::spawn_shell;
using testing_support::wait_exit;

std::vector<std::string> hidden_entries(const fs::path& dir) {
  std::vector<std::string> names;
  // Collects names starting with a dot, the form the writers' temporaries take in the tests below;
  // any that remain show a write that did not clean up.
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  return names;
}

TEST(CliDescfiles, TwoForcedWritersOfOneFileBothSucceed) {
  Project p;
  p.put("ParGen.xml", "<Par_Gen/>");
  const std::string ede = "exec " + kCli + " ede " + quoted(p.dir) + " " +
                          quoted(p.out("objs.csv")) + " --force >/dev/null 2>&1";
  // 25 rounds start two ede runs on the same output with --force; both must succeed each time, and
  // afterwards no temporary may remain.
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int one = spawn_shell(ede), two = spawn_shell(ede);
    EXPECT_EQ(wait_exit(one), 0);
    EXPECT_EQ(wait_exit(two), 0);
  }
  EXPECT_TRUE(hidden_entries(p.tmp.path()).empty());
}

// A killed gsdml leaves a temporary whose name carries that run's date; the
// next run, on another day, removes it.
TEST(CliDescfiles, TemporariesOfKilledGsdmlRunsOfOtherDaysAreRemoved) {
  Project p;
  p.put("ParGen.xml", "<Par_Gen/>");
  // One such temporary for certain, then kills at random moments.
  testing_support::write_bytes(p.dir / ".GSDML-V2.31-Velmor-GW40810_old-20200101.xml.Ab3dE9",
                               "partial");
  // This file has an old date but not the writer's own name pattern, so it must survive; the one
  // above matches the pattern and must be removed.
  testing_support::write_bytes(p.dir / ".GSDML-notes-20200101.xml.Ab3dE9", "someone else's");
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delay(0, 20000);
  for (int round = 0; round < 20; ++round) {
    // Each round moves the fixed time on by 86400 s, one day, so every killed run dates its
    // temporary differently from the final run.
    const long day = 1705331229L + 86400L * round;
    const int pid = spawn_shell("SOURCE_DATE_EPOCH=" + std::to_string(day) + " TZ=UTC exec " +
                                kCli + " gsdml " + quoted(p.dir) + " --force >/dev/null 2>&1");
    ::usleep(static_cast<useconds_t>(delay(rng)));
    ::kill(pid, SIGKILL);
    // The kill lands at a random 0 to 20000 µs after the start; wait_exit then reaps the killed
    // process.
    wait_exit(pid);
  }
  std::string out;
  ASSERT_EQ(cli("gsdml " + quoted(p.dir) + " --force", out), 0) << out;
  // Only the unrelated temporary remains, so the final run removed every temporary of its own name
  // pattern dated on another day, the seeded one and any that killed runs left.
  EXPECT_EQ(hidden_entries(p.dir), std::vector<std::string>{".GSDML-notes-20200101.xml.Ab3dE9"});
}
#endif

}  // namespace
