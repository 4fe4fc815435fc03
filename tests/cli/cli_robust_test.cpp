// The command line over hostile input: malformed XML, files that exist but
// cannot be read, inputs that are not regular files, and an unwritable
// standard output. Every command runs under a kill timer, so a reader that
// blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

using testing_support::read_bytes;
using testing_support::run_capture;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

namespace fs = std::filesystem;

// CF_CLI_PATH is a build definition holding the path of the binary under test.
const std::string kCli = CF_CLI_PATH;
const std::string kRulesFile = "EtherNetIP_Master_Rules.xml";

// Single quotes keep a temporary path with blanks as one shell word.
std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// The CLI under a kill timer: a blocked reader ends with status 137.
#ifdef _WIN32
// No timeout(1) there; only the XML checks below run on Windows, and they
// read regular files.
std::string cli(const std::string& args) { return kCli + " " + args; }
#else
// SIGKILL cannot be caught, so even a CLI stuck opening a FIFO is ended after 30 seconds.
std::string cli(const std::string& args) { return "timeout -s KILL 30 " + kCli + " " + args; }
#endif

bool starts_with(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// line and column are the 1-based position the error message must give. In the two-root case
// "<Par_Gen/>" is 10 characters, so the second root starts at column 11.
struct MalformedCase {
  const char* what;
  std::string file;
  std::string content;
  int line;
  int column;
};

// Every kind of hand-edited file that a lenient reader would take as fine.
std::vector<MalformedCase> malformed_cases() {
  const std::string pg = "ParGen.xml";
  return {
      {"two top-level elements", pg, "<Par_Gen/><Par_Gen/>", 1, 11},
      {"text after the root", pg, "<Par_Gen/>junk", 1, 11},
      {"declaration not at the start", pg, "<!--x--><?xml version=\"1.0\"?><Par_Gen/>", 1, 9},
      {"bare & in text", pg,
       "<Par_Gen>\n<MODBUS_SLAVE_IDDEVICE>A & B</MODBUS_SLAVE_IDDEVICE>\n</Par_Gen>", 2, 27},
      {"bare & in an attribute", pg, "<Par_Gen a=\"A & B\"/>", 1, 16},
      {"undefined entity", pg,
       "<Par_Gen><MODBUS_SLAVE_IDDEVICE>&nbsp;</MODBUS_SLAVE_IDDEVICE></Par_Gen>", 1, 33},
      {"< in an attribute value", pg, "<Par_Gen a=\"<\"/>", 1, 13},
      {"raw 0x01 byte", pg, std::string("<Par_Gen>\x01</Par_Gen>"), 1, 10},
      {"character reference &#1;", pg, "<Par_Gen>&#1;</Par_Gen>", 1, 10},
      {"invalid UTF-8", pg, "<Par_Gen>\xff</Par_Gen>", 1, 10},
      {"-- inside a comment", pg, "<Par_Gen><!-- a -- b --></Par_Gen>", 1, 19},
      {"repeated attribute", kRulesFile,
       "<EtherNetIP_Master_Rules>\n<row Enable=\"N\" Enable=\"Y\" "
       "IP_Address=\"1.2.3.4\"/>\n</EtherNetIP_Master_Rules>",
       2, 17},
      {"mismatched tag", pg, "<Par_Gen>\n<A>1</B>\n</Par_Gen>", 2, 7},
      {"truncated", pg, "<Par_Gen>\n<A>1</A", 2, 5},
      {"empty file", kRulesFile, "", 1, 1},
  };
}

TEST(CliRobust, CheckReportsEveryMalformedFileWithLineAndColumn) {
  for (const MalformedCase& c : malformed_cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = dir / c.file;
    write_bytes(file, c.content);
    std::string out;
    // check exits 1 and prints a line on stdout that names the project file, then the full path
    // and position, then the reason.
    EXPECT_EQ(run_capture(cli("check " + quoted(dir.path())), out), 1);
    const std::string prefix =
        c.file + ": Error! The file is not a valid XML document: " + file.string() + " (line " +
        std::to_string(c.line) + ", column " + std::to_string(c.column) + "): ";
    EXPECT_TRUE(starts_with(out, prefix)) << out;
    // Requires at least one character of reason in addition to the prefix and the closing newline.
    EXPECT_GT(out.size(), prefix.size() + 1) << "no reason given: " << out;
    // check leaves the malformed file byte for byte as written.
    EXPECT_EQ(read_bytes(file), c.content);

    // compile refuses it too and writes no bank file.
    EXPECT_EQ(run_capture(cli("compile " + quoted(dir.path()) + " 2>&1"), out), 1);
    EXPECT_NE(out.find("not a valid XML document"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(dir / "bin" / "bank1.bin"));
  }
}

TEST(CliRobust, WellFormedVariantsStillPass) {
  // The cases cover a trailing comment after the root, a declared windows-1252 byte, a UTF-8
  // byte-order mark with entities, and UTF-16 LE with its mark. The last string's length of 10 is
  // given explicitly because it holds NUL bytes.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"declaration first",
       "<?xml version=\"1.0\"?>\n<Par_Gen><A>1</A></Par_Gen>\n<!--SW_VERSION = 1.000-->"},
      {"windows-1252 declared",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Par_Gen><A>\xe9</A></Par_Gen>"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF<Par_Gen><A>&amp;&lt;&#233;</A></Par_Gen>"},
      {"UTF-16 LE", std::string("\xFF\xFE<\0P\0/\0>\0", 10)},
  };
  for (const auto& [what, content] : cases) {
    SCOPED_TRACE(what);
    TempDir dir;
    write_bytes(dir / "ParGen.xml", content);
    std::string out;
    EXPECT_EQ(run_capture(cli("check " + quoted(dir.path())), out), 0) << out;
    // A passing check prints nothing at all.
    EXPECT_EQ(out, "");
  }
}

TEST(CliRobust, PositionsInUtf16FilesCountDecodedCharacters) {
  TempDir dir;
  std::string text = "<Par_Gen>\n";
  for (int i = 0; i < 11; ++i) text += "<A>1</A>\n";
  text += "<B>x & y</B>\n</Par_Gen>";  // the blank after the '&': line 13, column 7
  std::string utf16 = "\xFF\xFE";
  for (char ch : text) {
    utf16 += ch;
    utf16 += '\0';
  }
  write_bytes(dir / "ParGen.xml", utf16);
  std::string out;
  EXPECT_EQ(run_capture(cli("check " + quoted(dir.path())), out), 1);
  EXPECT_NE(out.find("(line 13, column 7): "), std::string::npos) << out;
}

#ifndef _WIN32
// The CLI as an unprivileged user when the tests run as root, so that
// permission bits apply. Root runs a copy in a directory everyone may enter,
// wherever the build tree lies.
std::string cli_as_user(const std::string& args) {
  // A non-root user already meets permission bits, so the plain kill-timer command serves.
  if (::geteuid() != 0) return cli(args);
  // Static, so the copy is made once per test process. Its folder and file get all permissions so
  // uid 65534 can enter and run it.
  static TempDir bin;
  static const fs::path copy = [] {
    fs::permissions(bin.path(), fs::perms::all);
    fs::copy_file(kCli, bin / "cf40710-cli");
    fs::permissions(bin / "cf40710-cli", fs::perms::all);
    return bin / "cf40710-cli";
  }();
  // setpriv switches to uid and gid 65534 with no supplementary groups before running the copy,
  // still under the 30-second kill timer.
  return "timeout -s KILL 30 setpriv --reuid=65534 --regid=65534 --clear-groups " + copy.string() +
         " " + args;
}

// make builds the unreadable entry at file inside dir, and reason is the text the error line must
// end with. unprivileged routes the run through cli_as_user, because root is not bound by the read
// permission bits those cases rely on.
struct UnreadableCase {
  const char* what;
  void (*make)(const fs::path& dir, const fs::path& file);
  const char* reason;
  bool unprivileged;
};

std::vector<UnreadableCase> unreadable_cases() {
  // The loop case is a link named after itself, so resolving it never ends.
  return {
      {"symbolic-link loop",
       [](const fs::path&, const fs::path& f) { fs::create_symlink(f.filename(), f); },
       "Too many levels of symbolic links", false},
      {"FIFO", [](const fs::path&, const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
       "it is not a regular file", false},
      {"device", [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       "it is not a regular file", false},
      {"directory", [](const fs::path&, const fs::path& f) { fs::create_directory(f); },
       "it is a directory", false},
      {"no read permission",
       [](const fs::path&, const fs::path& f) {
         write_bytes(f, "<Par_Gen/>");
         // Only owner write is left, so reading fails for the unprivileged user.
         fs::permissions(f, fs::perms::owner_write);
       },
       "Permission denied", true},
      {"link into a directory that may not be entered",
       [](const fs::path& dir, const fs::path& f) {
         fs::create_directory(dir / "closed");
         write_bytes(dir / "closed" / "x.xml", "<Par_Gen/>");
         // With no permissions the folder cannot be searched, so following the link into it fails
         // even though x.xml itself is readable.
         fs::permissions(dir / "closed", fs::perms::none);
         fs::create_symlink(dir / "closed" / "x.xml", f);
       },
       "Permission denied", true},
  };
}

TEST(CliRobust, UnreadableProjectFilesFailEveryCommand) {
  for (const UnreadableCase& c : unreadable_cases()) {
    for (const std::string name : {"ParGen.xml", "EtherNetIP_Master_Rules.xml"}) {
      SCOPED_TRACE(std::string(c.what) + " as " + name);
      TempDir dir;
      // The folder and bin get all permissions so that uid 65534 reaches the file under test
      // instead of failing earlier on a folder.
      fs::permissions(dir.path(), fs::perms::all);  // reachable for the unprivileged user
      fs::create_directory(dir / "bin");
      fs::permissions(dir / "bin", fs::perms::all);
      const fs::path file = dir / name;
      c.make(dir.path(), file);
      auto run = [&](const std::string& args, std::string& out) {
        return run_capture(c.unprivileged ? cli_as_user(args) : cli(args), out);
      };
      std::string out;
      // check must print exactly one line: the file name, the full path and the case's reason
      // text.
      EXPECT_EQ(run("check " + quoted(dir.path()), out), 1);
      EXPECT_EQ(out, name + ": Error! The file could not be read: " + file.string() + ": " +
                         c.reason + "\n");

      EXPECT_EQ(run("compile " + quoted(dir.path()) + " 2>&1", out), 1);
      EXPECT_NE(out.find("Error! The file could not be read: " + file.string()), std::string::npos)
          << out;
      // compile stops before writing any bank file.
      EXPECT_FALSE(fs::exists(dir / "bin" / "bank1.bin"));

      // update fails on the unreadable file before it prints any "Testing" output.
      EXPECT_EQ(run("update " + quoted(dir.path()) + " --address 127.0.0.1 --program-dir " +
                        quoted(dir.path()) + " 2>&1",
                    out),
                1);
      EXPECT_NE(out.find("Error! The file could not be read: " + file.string()), std::string::npos)
          << out;
      EXPECT_EQ(out.find("Testing"), std::string::npos) << out;
    }
  }
}

// A bin folder the user may not write, with bank1.bin a link to the user's
// own file: compile and gsd --force refuse rather than write through the link.
TEST(CliRobust, NoInPlaceWriteThroughASymbolicLink) {
  TempDir dir;
  fs::permissions(dir.path(), fs::perms::all);
  // victim is a file the unprivileged user may write, so only the CLI's refusal keeps it
  // unchanged. When the tests run as root, its owner becomes 65534.
  const fs::path victim = dir / "notes.txt";
  write_bytes(victim, "the user's own notes");
  fs::permissions(victim, fs::perms::all);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
  }
  write_bytes(dir / "ParGen.xml", "<Par_Gen/>");
  fs::create_directory(dir / "bin");
  // bank2.bin is a writable plain file of 320 zero bytes. It must stay that way when bank1.bin
  // cannot be written.
  write_bytes(dir / "bin" / "bank2.bin", std::string(320, '\0'));
  fs::permissions(dir / "bin" / "bank2.bin", fs::perms::all);
  fs::create_symlink(victim, dir / "bin" / "bank1.bin");
  fs::create_directory(dir / "out");
  write_bytes(dir / "out" / "dev.gsd", "old");
  fs::permissions(dir / "out" / "dev.gsd", fs::perms::all);
  fs::create_symlink(victim, dir / "out" / "linked.gsd");
  // Mode 0555 lets the user enter bin and out but not create files there, so no new file can be
  // made beside the links.
  for (const char* folder : {"bin", "out"}) ASSERT_EQ(::chmod((dir / folder).c_str(), 0555), 0);
  const std::string reason =
      "the folder takes no new file, and a symbolic link is not written through";

  std::string out;
  EXPECT_EQ(run_capture(cli_as_user("compile " + quoted(dir.path()) + " 2>&1"), out), 1);
  // The error names bank1.bin, followed by the reason in parentheses.
  EXPECT_NE(out.find((dir / "bin" / "bank1.bin").string() + " (" + reason + ")"), std::string::npos)
      << out;
  EXPECT_EQ(read_bytes(dir / "bin" / "bank2.bin"), std::string(320, '\0'))
      << "the pair stays from one compile";
  // gsd --force aimed at the link fails with the same reason, and the notes text stays as it was.
  EXPECT_EQ(run_capture(cli_as_user("gsd " + quoted(dir.path()) + " " +
                                    quoted(dir / "out" / "linked.gsd") + " --force 2>&1"),
                        out),
            1);
  EXPECT_NE(out.find(reason), std::string::npos) << out;
  EXPECT_EQ(read_bytes(victim), "the user's own notes");
  // A plain file there is still rewritten in place.
  EXPECT_EQ(run_capture(cli_as_user("gsd " + quoted(dir.path()) + " " +
                                    quoted(dir / "out" / "dev.gsd") + " --force 2>&1"),
                        out),
            0)
      << out;
  EXPECT_NE(read_bytes(dir / "out" / "dev.gsd"), "old");
}

TEST(CliRobust, OtherReadersRefuseNonRegularFilesWithoutBlocking) {
  TempDir dir;
  std::string out;
  ASSERT_EQ(::mkfifo((dir / "fifo.eds").c_str(), 0644), 0);
  // eds refuses both a FIFO and /dev/zero with "not a regular file" instead of blocking or reading
  // forever.
  EXPECT_EQ(run_capture(cli("eds " + quoted(dir / "fifo.eds") + " 2>&1"), out), 1);
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
  EXPECT_EQ(run_capture(cli("eds /dev/zero 2>&1"), out), 1);
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;

  // Bank files.
  fs::create_directory(dir / "bin");
  ASSERT_EQ(::mkfifo((dir / "bin" / "bank1.bin").c_str(), 0644), 0);
  fs::create_symlink("/dev/zero", dir / "bin" / "bank2.bin");
  // "2>&1 >/dev/null" first sends stderr to the captured pipe and then drops stdout. So out holds
  // only the errors, which must name both bank files.
  EXPECT_EQ(run_capture(cli("inspect " + quoted(dir.path()) + " 2>&1 >/dev/null"), out), 1);
  EXPECT_NE(out.find("bank1.bin"), std::string::npos) << out;
  EXPECT_NE(out.find("bank2.bin"), std::string::npos) << out;

  // Language files.
  TempDir lang;
  ASSERT_EQ(::mkfifo((lang / "Deutsch.lng").c_str(), 0644), 0);
  // A FIFO as the language file is refused in the same way.
  EXPECT_EQ(run_capture(cli("lang-template --language-dir " + quoted(lang.path()) +
                            " --language Deutsch 2>&1"),
                        out),
            1);
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
}

TEST(CliRobust, UnwritableStandardOutputFailsEveryCommand) {
  TempDir dir;
  std::string out;
  // A first compile of the empty folder writes the bank files that inspect reads below.
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(dir.path()), out), 0);
  // The .eds file sits in rules/data, two levels above CF_TEST_DATA_DIR.
  const std::string eds = quoted(fs::path(CF_TEST_DATA_DIR).parent_path().parent_path() / "rules" /
                                 "data" / "valve_terminal.eds");
  for (const std::string& args :
       {"compile " + quoted(dir.path()), "inspect " + quoted(dir.path()), "eds " + eds,
        std::string("lang-template"), std::string("--help"), std::string("check --help")}) {
    SCOPED_TRACE(args);
    // The same command succeeds with a working standard output.
    EXPECT_EQ(run_capture(cli(args) + " >/dev/null", out), 0);
    // Every write to /dev/full fails. stderr is captured before stdout is redirected, so out holds
    // the CLI's error message.
    EXPECT_EQ(run_capture(cli(args) + " 2>&1 >/dev/full", out), 1);
    EXPECT_NE(out.find("cannot write standard output"), std::string::npos) << out;
  }
}

}  // namespace

namespace {

TEST(CliRobust, ReadOnlyBankFileIsNotReplacedAndNamed) {
  TempDir dir;
  std::string out;
  // The first compile makes bin/bank1.bin and bank2.bin. Both are then overwritten with markers,
  // so any rewrite shows.
  ASSERT_EQ(run_capture(cli("compile " + quoted(dir.path())), out), 0);
  const fs::path bank1 = dir / "bin" / "bank1.bin";
  const fs::path bank2 = dir / "bin" / "bank2.bin";
  write_bytes(bank1, "old 1");
  write_bytes(bank2, "old 2");
  // Read-only for everyone, so compile must refuse bank1.bin and name it.
  fs::permissions(bank1, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(run_capture(cli("compile " + quoted(dir.path()) + " 2>&1"), out), 1);
  EXPECT_NE(out.find("Error! The file could not be written: " + bank1.string() +
                     " (the file is read-only)"),
            std::string::npos)
      << out;
  EXPECT_EQ(read_bytes(bank1), "old 1");
  // bank2.bin keeps its marker too, so compile writes neither file when one of them cannot be
  // written.
  EXPECT_EQ(read_bytes(bank2), "old 2") << "the pair stays from one compile";
}

#else
TEST(CliRobust, PosixOnlyCases) {
  // The skip message tells a Windows run why these cases are absent.
  GTEST_SKIP() << "permission bits, FIFOs, /dev/full and the kill timer are POSIX matters; the "
                  "Windows file layer's refusals are in file_io_win_test";
}
#endif  // _WIN32

}  // namespace
