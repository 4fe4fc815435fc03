#include <gtest/gtest.h>

#include "desc_fixture.h"

namespace {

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

}  // namespace
