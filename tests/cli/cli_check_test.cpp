#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

using testing_support::run_capture;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

const std::string kCli = CF_CLI_PATH;

std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string par_gen(const std::string& body) {
  return "<Par_Gen>\n" + body + "\n</Par_Gen>\n<!--SW_VERSION = 1.000-->\n";
}

TEST(CliCheck, PrintsTheDialogsMessageOnStdout) {
  TempDir dir;
  std::string out;
  // No parameter file: the dialog's defaults are valid.
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir.path()), out), 0);
  EXPECT_EQ(out, "");

  // A disabled gateway of letters is accepted; a missing element takes its fallback.
  write_bytes(dir / "ParGen.xml",
              par_gen("<EtherNetIP_Master_GAT1>abc</EtherNetIP_Master_GAT1>"
                      "<EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT>"));
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir.path()), out), 0);
  EXPECT_EQ(out, "");

  // The first failing check wins: IP octet 4 before the bad mask octet.
  write_bytes(dir / "ParGen.xml", par_gen("<EtherNetIP_Master_IP4>256</EtherNetIP_Master_IP4>"
                                          "<EtherNetIP_Master_SM1>x</EtherNetIP_Master_SM1>"));
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir.path()) + " 2>/dev/null", out), 1);
  EXPECT_EQ(out, "ParGen.xml: Error EtherNet/IP Master!! IP Address 4 must be between 0 and 255\n");

  // Once enabled, the gateway octets are checked.
  write_bytes(dir / "ParGen.xml",
              par_gen("<EtherNetIP_Master_GAT1></EtherNetIP_Master_GAT1>"
                      "<EtherNetIP_Master_EN_GAT>1</EtherNetIP_Master_EN_GAT>"));
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir.path()) + " 2>/dev/null", out), 1);
  EXPECT_EQ(out, "ParGen.xml: Error EtherNet/IP Master!! GATEWAY IP 1 must be between 0 and 255\n");
}

TEST(CliCheck, ReportsUnusableInput) {
  TempDir dir;
  std::string out;
  // A file that is not XML: the dialog's file error, on stdout like its other messages.
  write_bytes(dir / "ParGen.xml", "<Par_Gen>\n<EtherNetIP_Master_IP1>1</Par_Gen>\n");
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir.path()) + " 2>/dev/null", out), 1);
  EXPECT_EQ(out.rfind("ParGen.xml: Error! The file is not a valid XML document: " +
                          (dir / "ParGen.xml").string() + " (line 2, column ",
                      0),
            0u)
      << out;
  EXPECT_EQ(out.back(), '\n');

  // Not a directory: reported on stderr only.
  std::string err;
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir / "nope") + " 2>&1 >/dev/null", err), 1);
  EXPECT_NE(err.find("nope"), std::string::npos) << err;
  EXPECT_EQ(run_capture(kCli + " check " + quoted(dir / "ParGen.xml") + " 2>/dev/null", out), 1);
  EXPECT_EQ(out, "");

  EXPECT_EQ(run_capture(kCli + " check 2>/dev/null", out), 2);
  EXPECT_EQ(run_capture(kCli + " check a b 2>/dev/null", out), 2);
}

}  // namespace

namespace {

TEST(CliCheck, AlsoValidatesTheConnectionTable) {
  testing_support::TempDir dir;
  // The first rule has an address; its input start is out of range.
  testing_support::write_bytes(
      dir / "EtherNetIP_Master_Rules.xml",
      "<EtherNetIP_Master_Rules><row Enable=\"Y\" IP_Address=\"10.0.0.2\" Start_Input=\"x\"/>"
      "</EtherNetIP_Master_Rules>");
  std::string out;
  EXPECT_EQ(testing_support::run_capture(
                std::string(CF_CLI_PATH) + " check '" + dir.path().string() + "'", out),
            1);
  EXPECT_EQ(out.rfind("EtherNetIP_Master_Rules.xml: Error row 1", 0), 0u) << out;
}

}  // namespace
