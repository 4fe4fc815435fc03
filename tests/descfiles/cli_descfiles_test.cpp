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
  return testing_support::run_capture(
      "SOURCE_DATE_EPOCH=1705331229 TZ=UTC " + kCli + " " + args + " 2>&1", out);
#endif
}

TEST(CliDescfiles, EachCommandWritesItsFileAndPrintsThePath) {
  Project p;
  p.put("ParGen.xml",
        "<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT><PROFINET_NB_IN>64</PROFINET_NB_IN></"
        "Par_Gen>");
  struct Case {
    std::string args;
    std::string written;
    const char* starts;
  } cases[] = {
      {"gsdml " + quoted(p.dir), (p.dir / "GSDML-V2.31-Velmor-GW40810-20240115.xml").string(),
       "<?xml"},
      {"gsdml " + quoted(p.dir) + " --user-part abc --out-dir " + quoted(p.tmp.path()),
       (p.tmp / "GSDML-V2.31-Velmor-GW40810_abc-20240115.xml").string(), "<?xml"},
      {"gsd " + quoted(p.dir) + " " + quoted(p.out("dev")), p.out("dev.gsd").string(),
       ";\r\n;****"},
      {"mib " + quoted(p.dir) + " " + quoted(p.out("agent")), p.out("agent.mib").string(),
       "GATEWAY DEFINITIONS"},
      {"ede " + quoted(p.dir) + " " + quoted(p.out("objs.txt")), p.out("objs.txt.csv").string(),
       "PROJECT_NAME; Zozevoride-DU40970-Plant;;;;;;\r\n"},
      {"canopen-eds " + quoted(p.dir) + " " + quoted(p.out("node")), p.out("node.eds").string(),
       "[FileInfo]\r\nFileName=EtherNetIPMaster_CANopen.eds\r\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(cli(c.args, out), 0) << c.args << "\n" << out;
    EXPECT_EQ(std::filesystem::path(out.substr(0, out.size() - 1)).lexically_normal(),
              std::filesystem::path(c.written).lexically_normal());
    EXPECT_EQ(read_bytes(c.written).rfind(c.starts, 0), 0u) << c.written;
  }
  std::string out;
  ASSERT_EQ(cli("gsd " + quoted(p.dir) + " " + quoted(p.out("same")), out), 0);
  EXPECT_EQ(read_bytes(p.out("same.gsd")), desctest::fixture("gsd_in100_out64.gsd"));
}

TEST(CliDescfiles, ReplacesAnExistingFileOnlyWithForce) {
  Project p;
  p.put("ParGen.xml", "<Par_Gen/>");
  for (const std::string cmd : {"gsd", "mib", "ede", "canopen-eds"}) {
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
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
  return names;
}

TEST(CliDescfiles, TwoForcedWritersOfOneFileBothSucceed) {
  Project p;
  p.put("ParGen.xml", "<Par_Gen/>");
  const std::string ede = "exec " + kCli + " ede " + quoted(p.dir) + " " + quoted(p.out("objs.csv")) +
                          " --force >/dev/null 2>&1";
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
  testing_support::write_bytes(p.dir / ".GSDML-V2.31-Velmor-GW40810_old-20200101.xml.Ab3dE9", "partial");
  testing_support::write_bytes(p.dir / ".GSDML-notes-20200101.xml.Ab3dE9", "someone else's");
  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<int> delay(0, 20000);
  for (int round = 0; round < 20; ++round) {
    const long day = 1705331229L + 86400L * round;
    const int pid = spawn_shell("SOURCE_DATE_EPOCH=" + std::to_string(day) + " TZ=UTC exec " + kCli + " gsdml " +
                            quoted(p.dir) + " --force >/dev/null 2>&1");
    ::usleep(static_cast<useconds_t>(delay(rng)));
    ::kill(pid, SIGKILL);
    wait_exit(pid);
  }
  std::string out;
  ASSERT_EQ(cli("gsdml " + quoted(p.dir) + " --force", out), 0) << out;
  EXPECT_EQ(hidden_entries(p.dir), std::vector<std::string>{".GSDML-notes-20200101.xml.Ab3dE9"});
}
#endif

}  // namespace
