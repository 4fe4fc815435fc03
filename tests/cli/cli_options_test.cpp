#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/temp_dir.h"

using testing_support::run_capture;

namespace {

const std::string kCli = CF_CLI_PATH;

std::size_t longest_line(const std::string& text) {
  std::istringstream in(text);
  std::size_t longest = 0;
  for (std::string line; std::getline(in, line);) longest = std::max(longest, line.size());
  return longest;
}

TEST(CliOptions, VersionNamesProductAndVersion) {
  std::string out;
  ASSERT_EQ(run_capture(kCli + " --version", out), 0);
  EXPECT_EQ(out, "CF40710 1.000\n");
}

TEST(CliOptions, ShortHelpIsTheLongHelpWithinEightyColumns) {
  std::string long_help, short_help;
  ASSERT_EQ(run_capture(kCli + " --help", long_help), 0);
  ASSERT_EQ(run_capture(kCli + " -h", short_help), 0);
  EXPECT_EQ(short_help, long_help);
  EXPECT_NE(long_help.find("--version"), std::string::npos);
  EXPECT_LE(longest_line(long_help), 80u) << long_help;
}

TEST(CliOptions, CommandHelpWithinEightyColumns) {
  for (const char* command : {"check", "compile", "inspect", "eds", "update", "lang-template"}) {
    std::string out;
    const int rc = run_capture(kCli + " " + command + " -h", out);
    EXPECT_EQ(rc, 0) << command;
    EXPECT_EQ(out.rfind("Usage: cf40710-cli ", 0), 0u) << out;
    EXPECT_LE(longest_line(out), 80u) << out;
  }
}

}  // namespace
