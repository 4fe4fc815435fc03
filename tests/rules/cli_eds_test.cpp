/*
 * Tests that run the command-line tool's "eds" subcommand as a child process through run_capture,
 * which returns the exit code and fills a string with what the shell command printed. Each test
 * builds a shell command line, runs it, and compares the captured output with a tab-separated
 * chooser table that starts with kHeader. Error text is checked by sending stderr into the capture
 * and discarding stdout. The exit codes checked are 0 for a decoded table or help, 1 for files
 * that are unreadable or yield no connection, and 2 for wrong arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

using testing_support::run_capture;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

const std::string kCli = CF_CLI_PATH;
const std::string kDataDir = CF_TEST_DATA_DIR;

// Single quotes make the shell pass a path containing blanks as one argument.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

// The column titles, in the order each output row uses for its nine fields.
const std::string kHeader =
    "Connection\tConnection Name\tHelp String\tInstance O > T\tConn. Point O > T\tInstance T > O\t"
    "Conn. Point T > O\tDim Header O > T\tDim Header T > O\n";

TEST(CliEds, PrintsTheChoosersTable) {
  std::string out;
  ASSERT_EQ(run_capture(kCli + " eds " + quoted(kDataDir + "/valve_terminal.eds"), out), 0);
  EXPECT_EQ(out,
            kHeader +
                "Connection1\t\"Exclusive Owner\"\t\"\"\t102\t101\t102\t100\tDefault\tDefault\n"
                "Connection2\t\"Input Only\"\t\"Valve status without "
                "outputs\"\t102\t254\t102\t100\t3\tDefault\n"
                "Connection3\t\"Listen Only\"\t\"\"\t102\t255\t102\t100\t3\tDefault\n");
}

TEST(CliEds, TextsComeOutInUtf8AndControlCharactersAsBlanks) {
  TempDir dir;
  // Windows-1252 name with a TAB inside: the line keeps its nine columns.
  write_bytes(
      dir / "a.eds",
      "[Connection Manager]\r\nConnection1 = 0x04010002,0x44640205,,,,,,,,,,,\"Ein\tg\xE4nge\",,"
      "\"20 04 24 01 2C 65 2C 64\";\r\n");
  std::string out;
  ASSERT_EQ(run_capture(kCli + " eds " + quoted((dir / "a.eds").string()), out), 0);
  // An empty help field prints as an empty column, not as "". The params 0x44640205 carry 2 in
  // bits 8..10, so the O > T header shows "2".
  EXPECT_EQ(out, kHeader + "Connection1\t\"Ein g\xC3\xA4nge\"\t\t1\t101\t1\t100\t2\tDefault\n");
}

TEST(CliEds, QuotedTextsAndParameterReferences) {
  TempDir dir;
  // A "," in the help string and a "$" in the name; the T > O connection point
  // from Param7's default 193, the O > T one from Param8's 0x0102.
  write_bytes(dir / "a.eds",
              "[Params]\n"
              "  Param7 = 0,,,0x0000,0xC6,1,\"Input Only CP\",\"\",\"help\",193,193,193,,,,,,,,,;\n"
              "  Param8 = 0,,,0x0000,0xC7,2,\"CP\",\"\",\"\",0,65535,0x0102;\n"
              "[Connection Manager]\n"
              "  Connection1 = 0x04010002, 0x44640405, , , , , , , , , , ,\n"
              "    \"IO-Link $ Port 1\", \"Output Assembly (Originator --> Target, %IW)\",\n"
              "    \"20 04 24 AB 2D 00 [Param8] 2C [Param7]\";\n");
  std::string out;
  ASSERT_EQ(run_capture(kCli + " eds " + quoted((dir / "a.eds").string()), out), 0);
  // Param8's two bytes 02 01 in the 2D 00 segment read back as 0x0102 = 258, and 24 AB gives
  // instance 171.
  EXPECT_EQ(out, kHeader +
                     "Connection1\t\"IO-Link $ Port 1\"\t\"Output Assembly (Originator --> Target, "
                     "%IW)\"\t171\t258\t171\t193\tDefault\tDefault\n");
}

TEST(CliEds, NothingDecodes) {
  for (const char* name : {"nothing_decodes.eds", "no_connection_manager.eds"}) {
    SCOPED_TRACE(name);
    std::string out, err;
    EXPECT_EQ(run_capture(kCli + " eds " + quoted(kDataDir + "/" + name), out), 1);
    EXPECT_EQ(out, "");
    // The redirection order matters: stderr is joined to the captured stream before stdout is sent
    // to /dev/null.
    EXPECT_EQ(run_capture(kCli + " eds " + quoted(kDataDir + "/" + name) + " 2>&1 >/dev/null", err),
              1);
    EXPECT_EQ(err, "Error!! No Valid Connection found\n");
  }
}

TEST(CliEds, MissingOrUnreadableFile) {
  TempDir dir;
  // The second path is the directory itself, which exists but cannot be read as a file.
  for (const std::string& file : {(dir / "none.eds").string(), dir.path().string()}) {
    SCOPED_TRACE(file);
    std::string out, err;
    EXPECT_EQ(run_capture(kCli + " eds " + quoted(file), out), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(run_capture(kCli + " eds " + quoted(file) + " 2>&1 >/dev/null", err), 1);
    EXPECT_NE(err.find("cannot read " + file + ": "), std::string::npos) << err;
    // A read failure must not also report the no-connection message.
    EXPECT_EQ(err.find("No Valid Connection"), std::string::npos);
  }
}

TEST(CliEds, Usage) {
  std::string out;
  // Zero or two file arguments give exit code 2, while --help gives 0 and prints the usage on
  // stdout.
  EXPECT_EQ(run_capture(kCli + " eds 2>/dev/null", out), 2);
  EXPECT_EQ(run_capture(kCli + " eds a.eds b.eds 2>/dev/null", out), 2);
  EXPECT_EQ(run_capture(kCli + " eds --help", out), 0);
  EXPECT_NE(out.find("eds FILE"), std::string::npos);
}

}  // namespace
