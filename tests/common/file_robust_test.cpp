// The file layer over hostile input and hostile disks.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/project_xml.h"
#include "common/xml_check.h"
#include "support/temp_dir.h"

using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

namespace fs = std::filesystem;
using Status = common::ReadResult::Status;

// Links, FIFOs, devices, permission bits, umask and owners: POSIX only; the
// Windows rules are in file_io_win_test.cpp.
#ifndef _WIN32
// A reader that blocks would hang the test program; SIGALRM ends it instead.
struct HangGuard {
  // alarm(30) schedules SIGALRM, whose default action ends the process, so a read that blocks
  // fails the run after 30 seconds instead of hanging it; the destructor cancels the alarm.
  HangGuard() { ::alarm(30); }
  ~HangGuard() { ::alarm(0); }
};

// One read scenario: make builds the object at file inside a fresh folder, and status and reason
// are what read_file must report, with an empty reason for Missing and Ok.
struct ReadCase {
  const char* what;
  void (*make)(const fs::path& dir, const fs::path& file);
  Status status;
  const char* reason;
};

TEST(ReadFile, OnlyNoSuchFileIsMissing) {
  // A dangling link counts as Missing like an absent file, since nothing is at its target; a link
  // loop, a FIFO, a device reached through a link, and a directory exist and are Unreadable,
  // carrying either the system's error text or a fixed reason.
  const std::vector<ReadCase> cases = {
      {"no such file", [](const fs::path&, const fs::path&) {}, Status::Missing, ""},
      {"dangling link",
       [](const fs::path& d, const fs::path& f) { fs::create_symlink(d / "nowhere", f); },
       Status::Missing, ""},
      {"link loop", [](const fs::path&, const fs::path& f) { fs::create_symlink(f.filename(), f); },
       Status::Unreadable, "Too many levels of symbolic links"},
      {"FIFO", [](const fs::path&, const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
       Status::Unreadable, "it is not a regular file"},
      {"character device",
       [](const fs::path&, const fs::path& f) { fs::create_symlink("/dev/zero", f); },
       Status::Unreadable, "it is not a regular file"},
      {"directory", [](const fs::path&, const fs::path& f) { fs::create_directory(f); },
       Status::Unreadable, "it is a directory"},
      {"regular file", [](const fs::path&, const fs::path& f) { write_bytes(f, "abc"); },
       Status::Ok, ""},
  };
  // Opening a FIFO for reading blocks until a writer appears, so the guard covers the whole loop.
  HangGuard guard;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own TempDir, so what one case made cannot change the next.
    TempDir dir;
    const fs::path file = dir / "f.xml";
    c.make(dir.path(), file);
    const common::ReadResult r = common::read_file(file);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.reason, c.reason);
  }
  TempDir dir;
  write_bytes(dir / "plain", "x");
  // A path whose parent is a regular file fails with ENOTDIR rather than ENOENT, and must be
  // Unreadable, not Missing.
  const common::ReadResult r = common::read_file(dir / "plain" / "f.xml");
  EXPECT_EQ(r.status, Status::Unreadable) << "a path through a file is no missing file";
}

TEST(ReadFile, PermissionDeniedIsUnreadable) {
  TempDir dir;
  write_bytes(dir / "f.xml", "<R/>");
  // The file loses every permission bit while its folder keeps them all, so the only thing refused
  // is opening the file itself; "Permission denied" is the system's text for EACCES.
  fs::permissions(dir / "f.xml", fs::perms::none);
  fs::permissions(dir.path(), fs::perms::all);
  // Permission bits do not bind root: the read runs in a child as another user.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child drops to uid and gid 65534 only when running as root, and exits 3 if that fails; the
  // verdict travels back as its exit code, because an EXPECT inside a forked child would not reach
  // the parent's results.
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const common::ReadResult r = common::read_file(dir / "f.xml");
    ::_exit(r.status == Status::Unreadable && r.reason == "Permission denied" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Masks st_mode with 07777, keeping permission and special bits but not the file-type bits, so the
// result compares directly with octal modes such as 0640.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(AtomicWrite, NewFilesFollowTheUmaskReplacedFilesKeepModeAndGroup) {
  TempDir dir;
  // Under umask 027 a file created with 0666 ends as 0640 (0666 & ~027), which is what the new
  // file must have.
  const mode_t old_mask = ::umask(027);
  const common::WriteResult r = common::write_file_atomic(dir / "new.xml", "x");
  ::umask(old_mask);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(mode_of(dir / "new.xml"), 0640u);

  write_bytes(dir / "old.xml", "a");
  ASSERT_EQ(::chmod((dir / "old.xml").c_str(), 0604), 0);
  // Only root can change the owner; otherwise the file keeps the test's own owner, and uid and gid
  // must still come through unchanged.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown((dir / "old.xml").c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat((dir / "old.xml").c_str(), &before), 0);
  ASSERT_TRUE(common::write_file_atomic(dir / "old.xml", "b").ok);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "old.xml").c_str(), &after), 0);
  EXPECT_EQ(read_bytes(dir / "old.xml"), "b");
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // A different inode shows the file was replaced by another one, yet mode 0604, owner and group
  // were carried over to it.
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
}

TEST(AtomicWrite, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  write_bytes(dir / "f.xml", "keep");
  // With 0444 no one may write the file, though the folder is still writable and would let a
  // rename replace it; the write must refuse, keep the content and leave the mode at 0444.
  ASSERT_EQ(::chmod((dir / "f.xml").c_str(), 0444), 0);
  const common::WriteResult r = common::write_file_atomic(dir / "f.xml", "new");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.file, (dir / "f.xml").string());
  EXPECT_EQ(r.reason, "the file is read-only");
  EXPECT_EQ(read_bytes(dir / "f.xml"), "keep");
  EXPECT_EQ(mode_of(dir / "f.xml"), 0444u);
}

#endif  // _WIN32

TEST(AtomicWrite, StaleTemporariesOfInterruptedSavesAreRemoved) {
  TempDir dir;
  write_bytes(dir / "bank1.bin", "old");
  // Each of these names is "." + "bank1.bin" + "." + exactly six ASCII letters or digits, so each
  // is taken as a stale temporary.
  const std::vector<std::string> ours = {".bank1.bin.Ab3dE9", ".bank1.bin.XXXXXX",
                                         ".bank1.bin.000000"};
  // These keep their files: five or seven characters after the dot, another target's name, no
  // leading dot, or a hyphen inside the six.
  const std::vector<std::string> others = {".bank1.bin.Ab3dE", ".bank1.bin.Ab3dE9x",
                                           ".bank2.bin.Ab3dE9", "bank1.bin.Ab3dE9",
                                           ".bank1.bin.Ab-dE9"};
  for (const auto& n : ours) write_bytes(dir / n, "stale");
  for (const auto& n : others) write_bytes(dir / n, "someone else's");
  ASSERT_TRUE(common::write_file_atomic(dir / "bank1.bin", "new").ok);
  for (const auto& n : ours) EXPECT_FALSE(fs::exists(dir / n)) << n;
  for (const auto& n : others) EXPECT_TRUE(fs::exists(dir / n)) << n;
  EXPECT_EQ(read_bytes(dir / "bank1.bin"), "new");
}

#ifndef _WIN32
TEST(AtomicWrite, FileIsWrittenInPlaceWhenTheDirectoryTakesNoNewEntry) {
  TempDir dir;
  fs::create_directory(dir / "locked");
  write_bytes(dir / "locked" / "f.xml", "old content that is longer");
  ASSERT_EQ(::chmod((dir / "locked" / "f.xml").c_str(), 0666), 0);
  // Mode 0555 lets an unprivileged user reach into the folder but not add entries to it; the file
  // is 0666 so the child can write it in place, and the parent is 0755 so the child can reach the
  // folder at all.
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  // Root ignores folder modes, so the writes run in a child that drops to another uid when the
  // tests run as root.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    const bool in_place = common::write_file_atomic(dir / "locked" / "f.xml", "new").ok;
    const bool no_new_file = !common::write_file_atomic(dir / "locked" / "g.xml", "new").ok;
    ::_exit(in_place && no_new_file ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_bytes(dir / "locked" / "f.xml"), "new");
  EXPECT_FALSE(fs::exists(dir / "locked" / "g.xml"));
}

// Runs `body` in a child process, as an unprivileged user when the tests run
// as root (permission bits do not bind root); the child's exit status.
template <typename Body>
int as_user(Body body) {
  // Returns -1 when fork fails, when waitpid fails or when the child did not end by exiting, 3
  // when dropping privileges failed, and otherwise body's value, of which the exit status keeps
  // only the low 8 bits.
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Both names in the locked folder lead to the victim, one through a symbolic link and one through
// a hard link, so writing in place through either would change the victim's file; the single write
// and the set write must both refuse with the specific reason.
TEST(AtomicWrite, InPlaceWriteNeverGoesThroughALinkOrIntoASharedFile) {
  // A folder the user may not write (root's, as a project's bin can be), in
  // which someone placed names that lead to the user's own file.
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path victim = dir / "victim.txt";
  write_bytes(victim, "the user's own file");
  ASSERT_EQ(::chmod(victim.c_str(), 0644), 0);
  // As root, the victim goes to the uid the child will run as, so the child could write the victim
  // itself, and only write_file_atomic's own checks keep it intact.
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
  }
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  fs::create_symlink(victim, locked / "link.bin");
  fs::create_hard_link(victim, locked / "hard.bin");
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c :
       {Case{"link.bin",
             "the folder takes no new file, and a symbolic link is not written through"},
        Case{"hard.bin", "the folder takes no new file, and the file has further hard links"}}) {
    SCOPED_TRACE(c.name);
    const int status = as_user([&] {
      const common::WriteResult one = common::write_file_atomic(locked / c.name, "bank data");
      const auto set =
          common::write_files_atomic({{locked / c.name, "bank data"}, {dir / "other.bin", "x"}});
      // Exit codes 1 and 2 tell which of the two writes misbehaved.
      if (one.ok || one.reason != c.reason || one.file != (locked / c.name).string()) return 1;
      return set[0].ok || set[1].ok || set[0].reason != c.reason ? 2 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_bytes(victim), "the user's own file");
    // other.bin would sit in the writable folder; its absence shows the set created nothing when
    // one member was refused.
    EXPECT_FALSE(fs::exists(dir / "other.bin")) << "the set was half written";
  }
}

// Writers in separate processes replace one file over and over: none of
// them may take another's temporary for a stale one.
TEST(AtomicWrite, ConcurrentWritersOfOneFileAllSucceed) {
  TempDir dir;
  const fs::path file = dir / "shared.xml";
  // Three writer processes each replace the file 150 times with 64 KiB of one letter, 'a', 'b' or
  // 'c' from 'a' + w.
  constexpr int kWriters = 3, kRounds = 150;
  std::vector<pid_t> pids;
  for (int w = 0; w < kWriters; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string content(64 * 1024, static_cast<char>('a' + w));
      int failed = 0;
      for (int i = 0; i < kRounds; ++i)
        failed += common::write_file_atomic(file, content).ok ? 0 : 1;
      ::_exit(failed > 0 ? 1 : 0);
    }
    pids.push_back(pid);
  }
  for (const pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Every writer must finish all its rounds without one failure, so no writer removed another's
    // temporary mid-write.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  const std::string last = read_bytes(file);
  EXPECT_EQ(last.size(), 64u * 1024);
  // The final file must be 64 KiB of a single letter; a mix of letters would show two writers'
  // bytes inside one file.
  EXPECT_EQ(last.find_first_not_of(last.front()), std::string::npos) << "torn file";
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "temporary left behind";
}

TEST(AtomicWrite, TemporaryOfALiveWriterIsNotStale) {
  TempDir dir;
  write_bytes(dir / "f.xml", "old");
  // A temporary that a live writer holds locked, and one whose writer died.
  const fs::path live = dir / ".f.xml.Live01", dead = dir / ".f.xml.Dead01";
  write_bytes(live, "being written");
  write_bytes(dead, "left by a kill");
  const int fd = ::open(live.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // flock accepts LOCK_EX on a read-only descriptor; while this lock is held, Live01 counts as a
  // live writer's temporary and survives the write, whereas the unheld Dead01 is removed.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(common::write_file_atomic(dir / "f.xml", "new").ok);
  EXPECT_TRUE(fs::exists(live));
  EXPECT_FALSE(fs::exists(dead));
  // Dated names: the caller says which names are its targets.
  write_bytes(dir / ".G-20240101.xml.Dead02", "x");
  write_bytes(dir / ".H-20240101.xml.Dead02", "x");
  // The predicate receives target names and decides which ones are this caller's; only temporaries
  // whose target it accepts are removed, here those starting with "G-", since rfind(prefix, 0) ==
  // 0 is a prefix test.
  common::remove_stale_temporaries(dir.path(),
                                   [](std::string_view n) { return n.rfind("G-", 0) == 0; });
  EXPECT_FALSE(fs::exists(dir / ".G-20240101.xml.Dead02"));
  EXPECT_TRUE(fs::exists(dir / ".H-20240101.xml.Dead02"));
  ::close(fd);
  EXPECT_TRUE(common::write_file_atomic(dir / "f.xml", "newer").ok);
  // Closing the descriptor released the lock, so the next write takes Live01 for stale and removes
  // it.
  EXPECT_FALSE(fs::exists(live)) << "no longer held: stale";
}

TEST(AtomicWrite, MarkedSetShowsWritingWhileHeldAndInterruptedWhenLeft) {
  TempDir dir;
  const fs::path marker = dir / ".pair";
  EXPECT_EQ(common::file_set_state(marker), common::SetState::Complete);
  ASSERT_TRUE(common::write_files_atomic({{dir / "a", "1"}, {dir / "b", "1"}}, marker)[1].ok);
  EXPECT_FALSE(fs::exists(marker));
  // A writer between its replacements: locked, filled marker.
  write_bytes(marker, "a\nb\n");
  const int fd = ::open(marker.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  // A marker that names the set's files and is held under flock reads as Writing; once the
  // holder's descriptor is closed, the same marker reads as Interrupted.
  EXPECT_EQ(common::file_set_state(marker, false), common::SetState::Writing);
  ::close(fd);  // the writer is killed
  EXPECT_EQ(common::file_set_state(marker, false), common::SetState::Interrupted);
  // The next write of the set takes the marker over and removes it.
  const auto r = common::write_files_atomic({{dir / "a", "2"}, {dir / "b", "2"}}, marker);
  EXPECT_TRUE(r[0].ok && r[1].ok);
  EXPECT_EQ(common::file_set_state(marker), common::SetState::Complete);
  EXPECT_FALSE(fs::exists(marker));
}

#endif  // _WIN32

TEST(AtomicWrite, ASetIsReplacedOnlyWhenEveryFileIsWritten) {
  TempDir dir;
  write_bytes(dir / "a.bin", "old a");
  // A directory cannot be replaced by a file, so the set has to fail as a whole.
  fs::create_directory(dir / "b.bin");  // cannot be replaced by a file
  const std::vector<common::WriteResult> r =
      common::write_files_atomic({{dir / "a.bin", "new a"}, {dir / "b.bin", "new b"}});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(r[0].ok);
  EXPECT_FALSE(r[1].ok);
  EXPECT_EQ(r[1].reason, "it is a directory");
  // r[0] fails only because of b.bin, and its reason must name that path so the user sees which
  // file blocked the set.
  EXPECT_NE(r[0].reason.find((dir / "b.bin").string()), std::string::npos) << r[0].reason;
  EXPECT_EQ(read_bytes(dir / "a.bin"), "old a");
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++entries;
  // The two entries are a.bin and the b.bin folder: no temporary made for a.bin stayed behind.
  EXPECT_EQ(entries, 2) << "temporary left behind";

  // With the directory gone, the same set is written in full.
  fs::remove(dir / "b.bin");
  const auto ok = common::write_files_atomic({{dir / "a.bin", "new a"}, {dir / "b.bin", "new b"}});
  EXPECT_TRUE(ok[0].ok && ok[1].ok);
  EXPECT_EQ(read_bytes(dir / "a.bin"), "new a");
  EXPECT_EQ(read_bytes(dir / "b.bin"), "new b");
}

// ---- strict well-formedness

TEST(XmlCheck, StrictParserRefusesWhatTheLenientReaderTakes) {
  const std::vector<std::pair<const char*, std::string>> malformed = {
      {"two roots", "<R/><R/>"},
      {"text after root", "<R/>junk"},
      {"late declaration", "<!--x--><?xml version=\"1.0\"?><R/>"},
      {"bare & in text", "<R>A & B</R>"},
      {"bare & in attribute", "<R a=\"A & B\"/>"},
      {"undefined entity", "<R>&nbsp;</R>"},
      {"< in attribute", "<R a=\"<\"/>"},
      {"raw control byte", "<R>\x01</R>"},
      {"control reference", "<R>&#1;</R>"},
      {"invalid UTF-8", "<R>\xC3\x28</R>"},
      {"-- in comment", "<R><!-- a -- b --></R>"},
      {"repeated attribute", "<R><row Enable=\"N\" Enable=\"Y\"/></R>"},
      {"empty", ""},
      {"unknown encoding", "<?xml version=\"1.0\" encoding=\"klingon\"?><R/>"},
  };
  for (const auto& [what, text] : malformed) {
    SCOPED_TRACE(what);
    // check_well_formed gives a line and a column counted from 1, plus a reason; load_xml_text
    // must refuse the same text and point at the same position, so both report a fault in the same
    // way.
    const common::XmlCheck c = common::check_well_formed(text);
    EXPECT_EQ(c.status, common::XmlCheck::Status::Malformed);
    EXPECT_GE(c.line, 1);
    EXPECT_GE(c.column, 1);
    EXPECT_FALSE(c.reason.empty());
    pugi::xml_document doc;
    const common::XmlLoad l = common::load_xml_text(text, doc, "p.xml");
    EXPECT_EQ(l.status, common::XmlLoad::Status::Malformed);
    EXPECT_EQ(l.line, c.line);
    EXPECT_EQ(l.column, c.column);
  }
}

// Project, module and settings files never need a document type
// declaration; its declarations would cost time beyond any bound of the file
// (hundreds of thousands of attribute-list declarations took minutes).
TEST(XmlCheck, DocumentTypeDeclarationIsRefusedAtItsPosition) {
  std::string flood = "<?xml version=\"1.0\"?>\n  <!DOCTYPE Par_Gen [\n";
  // Appends attribute-list lines until the text reaches 5.6 million bytes.
  for (int i = 0; flood.size() < 5'600'000; ++i)
    flood += "<!ATTLIST Par_Gen a" + std::to_string(i) + " CDATA \"x\">\n";
  flood += "]>\n<Par_Gen/>";
  std::string utf16;  // "<!DOCTYPE" at line 2, column 3 of the decoded text
  // Each ASCII byte followed by a zero byte gives UTF-16 little-endian text without a byte order
  // mark, which must still be decoded and refused.
  for (char c : std::string("<R/>\n  <!DOCTYPE R>")) utf16 += c, utf16 += '\0';
  // The position is in the declaration's opening ("<!DOCTYPE name" and what
  // follows up to its subset): the parse stops there, before any declaration.
  const struct {
    const char* what;
    std::string text;
    int line, first_column, last_column;
  } cases[] = {
      {"plain", "<!DOCTYPE R><R/>", 1, 1, 12},
      {"after the declaration", "<?xml version=\"1.0\"?>\n<!DOCTYPE R SYSTEM \"r.dtd\"><R/>", 2, 1,
       27},
      {"attribute-list flood", flood, 2, 3, 21},
      {"entity declarations",
       "<!DOCTYPE R [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;\">]><R>&b;</R>", 1, 1, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const common::XmlCheck r = common::check_well_formed(c.text);
    EXPECT_EQ(r.status, common::XmlCheck::Status::Malformed);
    EXPECT_EQ(r.reason, "a document type declaration is not allowed in this file");
    EXPECT_EQ(r.line, c.line);
    EXPECT_GE(r.column, c.first_column);
    EXPECT_LE(r.column, c.last_column);
    pugi::xml_document doc;
    const common::XmlLoad l = common::load_xml_text(c.text, doc, "ParGen.xml");
    EXPECT_EQ(l.status, common::XmlLoad::Status::Malformed);
    EXPECT_EQ(l.line, c.line);
  }
  EXPECT_EQ(common::check_well_formed(utf16).status, common::XmlCheck::Status::Malformed);
}

TEST(XmlCheck, CommentAndProcessingInstructionFloodsAreBounded) {
  const auto flood = [](const std::string& node, std::size_t n) {
    std::string t = "<R>";
    for (std::size_t i = 0; i < n; ++i) t += node;
    return t + "</R>";
  };
  // Exactly the bound's number of nodes passes and one more fails, so the bound, given by the
  // reason as 4096, includes its own value.
  const std::size_t over = common::kMaxProjectOtherNodes + 1;
  for (const std::string& node : {std::string("<!--c-->"), std::string("<?p?>")}) {
    SCOPED_TRACE(node);
    const common::XmlCheck r = common::check_well_formed(flood(node, over));
    EXPECT_EQ(r.status, common::XmlCheck::Status::TooLarge);
    EXPECT_EQ(r.reason, "the file holds more than 4096 comments and processing instructions");
    EXPECT_TRUE(common::check_well_formed(flood(node, over - 1)).ok());
  }
  // A comment after the root counts too; one long comment is one node.
  std::string after_root = "<R/>";
  for (std::size_t i = 0; i < over; ++i) after_root += "<!--c-->";
  EXPECT_EQ(common::check_well_formed(after_root).status, common::XmlCheck::Status::TooLarge);
  // One comment of 8 million bytes is a single node and passes, so this bound counts nodes, not
  // bytes.
  EXPECT_TRUE(common::check_well_formed("<R/><!--" + std::string(8'000'000, 'x') + "-->").ok());
}

TEST(XmlCheck, WellFormedFilesReadAsBefore) {
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><R><a x=\"1&amp;2\">t&lt;&#x41;</a>"
      "<b>  </b></R><!--SW_VERSION = 1.000-->";
  ASSERT_TRUE(common::check_well_formed(text).ok());
  pugi::xml_document doc;
  ASSERT_TRUE(common::load_xml_text(text, doc).ok());
  EXPECT_EQ(common::first_top_node(doc).type(), pugi::node_declaration);
  const pugi::xml_node root = common::child_element(doc, "R");
  // The attribute "1&amp;2" reads back as "1&2", and the text "t&lt;&#x41;" as "t<A".
  EXPECT_STREQ(root.child("a").attribute("x").value(), "1&2");
  EXPECT_EQ(common::element_text(root.child("a")), "t<A");
  // Text made only of blanks is kept, not dropped, and the comment after the root stays as the
  // document's last child.
  EXPECT_EQ(common::element_text(root.child("b")), "  ");
  EXPECT_EQ(doc.last_child().type(), pugi::node_comment);
}

TEST(XmlCheck, ColumnsCountCharactersAndLinesAreOfTheDecodedText) {
  // The fault is the blank after the '&': the 6th character of line 2 ("é"
  // is two bytes in UTF-8 but one column).
  common::XmlCheck c = common::check_well_formed("<R>\n<a>\xC3\xA9& </a></R>");
  EXPECT_EQ(c.line, 2);
  EXPECT_EQ(c.column, 6);
  std::string utf16 = "\xFE\xFF";  // big-endian
  for (char ch : std::string("<R>\n\n\n<a>&</a></R>")) {
    utf16 += '\0';
    utf16 += ch;
  }
  c = common::check_well_formed(utf16);
  EXPECT_EQ(c.line, 4);
  EXPECT_EQ(c.column, 5);  // the '<' after the '&'
}

TEST(XmlCheck, BoundsStopHugeDocumentsEarly) {
  std::string many = "<R>";
  // kMaxProjectElements copies of <a/> plus the root R make one element more than the bound, so
  // the check stops with a TooLarge reason that names 65536 elements.
  for (std::size_t i = 0; i < common::kMaxProjectElements; ++i) many += "<a/>";
  many += "</R>";
  common::XmlCheck c = common::check_well_formed(many);
  EXPECT_EQ(c.status, common::XmlCheck::Status::TooLarge);
  EXPECT_NE(c.reason.find("65536 elements"), std::string::npos) << c.reason;

  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<a>";
  // 100 nested tags that are never closed give TooLarge rather than Malformed, so the depth bound
  // is reached before the end of the input shows the missing closing tags.
  c = common::check_well_formed(deep);
  EXPECT_EQ(c.status, common::XmlCheck::Status::TooLarge);

  TempDir dir;
  // The file is kMaxProjectFileSize + 7 bytes; load_xml_file reports it as Unreadable, with
  // "larger than 16 MB" in the reason.
  write_bytes(dir / "big.xml", "<R>" + std::string(common::kMaxProjectFileSize, ' ') + "</R>");
  pugi::xml_document doc;
  const common::XmlLoad l = common::load_xml_file(dir / "big.xml", doc);
  EXPECT_EQ(l.status, common::XmlLoad::Status::Unreadable);
  EXPECT_NE(l.reason.find("larger than 16 MB"), std::string::npos) << l.reason;
}

TEST(XmlCheck, LargestLegitimateTableFitsTheBounds) {
  // Two full BACnet-sized tables of ten attributes with long values.
  std::string text = "<Rules>";
  const std::string value(100, 'v');
  // Each row is "<row", ten attributes of 106 bytes and "/>", which makes 1066 bytes, so 4000 rows
  // come to about 4.26 MB, 4001 elements and ten '=' per tag, all within the bounds.
  for (int i = 0; i < 4000; ++i) {
    text += "<row";
    for (int a = 0; a < 10; ++a) text += " A" + std::to_string(a) + "=\"" + value + "\"";
    text += "/>";
  }
  text += "</Rules>";
  EXPECT_TRUE(common::check_well_formed(text).ok());
  pugi::xml_document doc;
  EXPECT_TRUE(common::load_xml_text(text, doc).ok());
}

}  // namespace

namespace {

TEST(XmlCheck, OneHugeTagIsStoppedBeforeItIsParsed) {
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "UTF-16" : "UTF-8");
    std::string tag = "<R";
    // kMaxEqualsBetweenTags + 1 attributes put one '=' more than the bound into a single tag,
    // which must stop as TooLarge with "4096 '='" in the reason, for UTF-8 and for little-endian
    // UTF-16 with a byte order mark alike.
    for (std::size_t i = 0; i <= common::kMaxEqualsBetweenTags; ++i)
      tag += " a" + std::to_string(i) + "=\"\"";
    tag += "/>";
    std::string text = tag;
    if (utf16) {
      text = "\xFF\xFE";
      for (char ch : tag) {
        text += ch;
        text += '\0';
      }
    }
    const common::XmlCheck c = common::check_well_formed(text);
    EXPECT_EQ(c.status, common::XmlCheck::Status::TooLarge);
    EXPECT_NE(c.reason.find("4096 '='"), std::string::npos) << c.reason;
  }
  // Rows of twenty attributes whose values hold '=' are fine.
  std::string rows = "<R>";
  for (int r = 0; r < 100; ++r) {
    rows += "<row";
    for (int a = 0; a < 20; ++a) rows += " A" + std::to_string(a) + "=\"k=v;x=y\"";
    rows += "/>";
  }
  EXPECT_TRUE(common::check_well_formed(rows + "</R>").ok());
}

}  // namespace

namespace {

TEST(ProjectXml, WritersNeverMakeAFileTheStrictCheckRefuses) {
  pugi::xml_document doc;
  pugi::xml_node root = common::start_project_document(doc, "R", "SW_VERSION = 1.000");
  // Control bytes \x01 and \x1f, the noncharacter U+FFFE, the invalid byte \xff and, below, \x0b
  // in an attribute must each come back as U+FFFD, while the tab is kept.
  common::append_text_element(root, "A",
                              "a\x01"
                              "b\x1f"
                              "c\xef\xbf\xbe"
                              "d\xff"
                              "e\tf");
  root.append_child("row").append_attribute("Mnemonic") = "x\x0by";
  common::append_text_element(root, "B", "plain \xC3\xA9 & <");
  const std::string saved = common::serialize_project_xml(doc);
  // The serialized text must pass the strict check and load again, with '&' and '<' escaped on
  // writing and restored on reading.
  ASSERT_TRUE(common::check_well_formed(saved).ok()) << saved;
  pugi::xml_document again;
  ASSERT_TRUE(common::load_xml_text(saved, again).ok());
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(common::element_text(again.child("R").child("A")),
            "a" + r + "b" + r + "c" + r + "d" + r + "e\tf");
  EXPECT_EQ(std::string(again.child("R").child("row").attribute("Mnemonic").value()),
            "x" + r + "y");
  EXPECT_EQ(common::element_text(again.child("R").child("B")), "plain \xC3\xA9 & <");
  // A document without such characters is written exactly as before.
  pugi::xml_document plain;
  // With a null third argument the output is just the root element with two-space indentation and
  // a final newline, with no declaration and no comment.
  common::append_text_element(common::start_project_document(plain, "R", nullptr), "A", "1");
  EXPECT_EQ(common::serialize_project_xml(plain), "<R>\n  <A>1</A>\n</R>\n");
}

}  // namespace

namespace {

#ifndef _WIN32
TEST(ReadFile, SizeBoundCountsWhatIsReadNotWhatStatClaims) {
  // Files of /proc report a size of 0; the bound applies to what is read.
  const common::ReadResult r = common::read_file("/proc/self/stat", 4096);
  ASSERT_EQ(r.status, Status::Ok) << r.reason;
  EXPECT_FALSE(r.data.empty());
  EXPECT_EQ(common::read_file("/proc/self/stat", 4).status, Status::TooLarge);

  // Files of /sys report 4096 bytes whatever they hold.
  const fs::path sys = "/sys/devices/system/cpu/online";
  struct stat st {};
  // Skips when the sysfs file is absent or reports no more than 64 bytes, because then it cannot
  // show a stat size above the bound.
  if (::stat(sys.c_str(), &st) != 0 || st.st_size <= 64)
    GTEST_SKIP() << "no sysfs file that claims more than it holds";
  // The stat size alone exceeds 64, but the short content that is actually read fits, so the
  // result is Ok.
  const common::ReadResult small = common::read_file(sys, 64);
  EXPECT_EQ(small.status, Status::Ok) << small.reason;
}

#endif  // _WIN32

}  // namespace
