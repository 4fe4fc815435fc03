/*
 * Checks the CLI's option handling by running the built binary: the --version text, help that fits
 * in 80 columns, one-line refusals with status 2 for unknown commands and options, and each
 * command's help matching its block of the full help. run_cli captures stdout through run_capture
 * and stderr through a file in a scratch folder. collapsed reduces whitespace runs to one blank
 * before texts are compared, so wrapping and indentation do not count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "modules/module_registry.h"
#include "support/temp_dir.h"

using testing_support::run_capture;

namespace {

namespace fs = std::filesystem;

const std::string kCli = CF_CLI_PATH;

// getline strips the newline, so lengths exclude it; an empty text gives 0.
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
  // -h must print byte for byte the same text as --help.
  EXPECT_EQ(short_help, long_help);
  EXPECT_NE(long_help.find("--version"), std::string::npos);
  EXPECT_LE(longest_line(long_help), 80u) << long_help;
}

TEST(CliOptions, CommandHelpWithinEightyColumns) {
  for (const char* command : {"check", "compile", "inspect", "eds", "update", "lang-template"}) {
    std::string out;
    const int rc = run_capture(kCli + " " + command + " -h", out);
    EXPECT_EQ(rc, 0) << command;
    // rfind at position 0 acts as a starts-with test.
    EXPECT_EQ(out.rfind("Usage: cf40710-cli ", 0), 0u) << out;
    EXPECT_LE(longest_line(out), 80u) << out;
  }
}

struct CliRun {
  int status = -1;
  std::string out, err;
};

// run_capture fills r.out, while stderr is redirected to err.txt inside a fresh TempDir; the
// single quotes keep a path with blanks as one shell word.
CliRun run_cli(const std::string& args) {
  testing_support::TempDir scratch;
  CliRun r;
  const fs::path err = scratch / "err.txt";
  r.status = run_capture(kCli + " " + args + " 2>'" + err.string() + "'", r.out);
  r.err = testing_support::read_bytes(err);
  return r;
}

// Example: "  a\n  b " becomes "a b"; out starts empty, so no blank goes before the first word.
std::string collapsed(const std::string& text) {
  std::istringstream in(text);
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

TEST(CliOptions, UnknownCommandOrOptionIsOneLineAndStatusTwo) {
  testing_support::TempDir project;
  const std::string dir = "'" + project.path().string() + "'";
  // Commands match by exact case, so Check is refused. An unknown option after a command points to
  // that command's help rather than the general one.
  const struct {
    std::string args;
    std::string line;
  } cases[] = {
      {"no-such-command", "unknown command no-such-command; see cf40710-cli --help"},
      {"Check " + dir, "unknown command Check; see cf40710-cli --help"},
      {"--bogus", "unknown option --bogus; see cf40710-cli --help"},
      {"-x", "unknown option -x; see cf40710-cli --help"},
      {"check --bogus " + dir, "unknown option --bogus; see cf40710-cli check --help"},
      {"compile " + dir + " --force", "unknown option --force; see cf40710-cli compile --help"},
      // Part of a documented option's name is no option.
      {"gsd " + dir + " out --forc", "unknown option --forc; see cf40710-cli gsd --help"},
      {"gsdml " + dir + " --out", "unknown option --out; see cf40710-cli gsdml --help"},
      {"lang-template --language-directory x --language y",
       "unknown option --language-directory; see cf40710-cli lang-template --help"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const CliRun r = run_cli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.line + "\n");
    EXPECT_EQ(r.out, "");
  }
  // Each refused run must leave the project folder empty, so nothing is written before the
  // arguments are judged.
  EXPECT_TRUE(fs::is_empty(project.path()));
  // A documented option reaches its command, which judges its use.
  const CliRun documented = run_cli("lang-template --language-dir x");
  // Unlike an unknown option, a known one used without --language gets status 2 with the command's
  // usage text on stderr.
  EXPECT_EQ(documented.status, 2);
  EXPECT_EQ(documented.err.rfind("Usage: cf40710-cli lang-template", 0), 0u) << documented.err;
}

// Each command's own help is its block of the full help: the same words.
TEST(CliOptions, CommandHelpIsItsBlockOfTheFullHelp) {
  const CliRun full = run_cli("--help");
  ASSERT_EQ(full.status, 0);
  std::istringstream in(full.out);
  std::vector<std::pair<std::string, std::string>> blocks;  // command, its text
  bool in_commands = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Commands:") {
      in_commands = true;
      continue;
    }
    if (!in_commands) continue;
    // A header line has exactly two leading blanks, and its name runs to the next blank; with no
    // blank, npos minus 2 makes substr take the rest. Deeper-indented and empty lines join the
    // current block.
    if (line.rfind("  ", 0) == 0 && line.size() > 2 && line[2] != ' ')
      blocks.push_back({line.substr(2, line.find(' ', 2) - 2), ""});
    // The first line after "Commands:" must start a block, or there is nothing to append to.
    ASSERT_FALSE(blocks.empty()) << line;
    blocks.back().second += line + "\n";
  }
  std::vector<std::string> names;
  for (const auto& [name, text] : blocks) names.push_back(name);
  for (const char* expected : {"lang-template", "check", "compile", "inspect", "eds", "update",
                               "gsdml", "gsd", "mib", "ede", "canopen-eds", "table"})
    EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
  for (const auto& [name, text] : blocks) {
    if (name.rfind("-", 0) == 0) continue;  // --help, --version
    SCOPED_TRACE(name);
    const CliRun own = run_cli(name + " --help");
    EXPECT_EQ(own.status, 0);
    ASSERT_EQ(own.out.rfind("Usage: cf40710-cli ", 0), 0u) << own.out;
    // substr(19) drops "Usage: cf40710-cli " (19 characters), so the text starts with the command
    // name, as its block does.
    EXPECT_EQ(collapsed(own.out.substr(19)), collapsed(text));
  }
}

TEST(CliOptions, CheckHelpNamesEveryFileItChecks) {
  const CliRun r = run_cli("check --help");
  ASSERT_EQ(r.status, 0);
  const std::string help = collapsed(r.out);
  std::vector<std::string> files = {"ParGen.xml", "EtherNetIP_Master_Rules.xml"};
  // Module file names come from module_table, so every module's file must also appear in check's
  // help.
  for (const modules::ModuleDesc* d : modules::module_table()) files.push_back(d->file);
  for (const std::string& f : files) EXPECT_NE(help.find(f), std::string::npos) << f;
}

}  // namespace
