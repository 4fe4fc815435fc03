// The file layer's Windows rules, on real files (run under Wine in CI).
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_io.h"
#include "support/temp_dir.h"

namespace {

using common::ReadResult;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;
namespace fs = std::filesystem;

// Counts every entry directly inside dir, files and folders alike, without recursing; the tests
// use it to prove that no temporary sibling stayed behind after a write.
int entries(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

// The name mixes scripts that no single narrow code page holds, so it is built as a wide path; the
// first write creates the file and the second replaces it, both through the same name, and a count
// of one entry shows each write's temporary was renamed or removed.
TEST(WindowsFiles, NonAsciiNamesThroughUtf16Paths) {
  TempDir dir;
  const fs::path file = dir.path() / fs::path(L"Pr\u00fcfung \u03a9 \u65e5\u672c.xml");
  ASSERT_TRUE(common::write_file_atomic(file, "eins").ok);
  ASSERT_TRUE(common::write_file_atomic(file, "zwei").ok);
  EXPECT_EQ(common::read_file(file).data, "zwei");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(entries(dir.path()), 1) << "temporary file left behind";
}

// Only a path with nothing at it, including one under a folder that does not exist, reports
// Missing; a directory, or a file another handle holds, exists and must report Unreadable, so a
// caller never takes it for absent and writes over it.
TEST(WindowsFiles, OnlyNoSuchFileIsMissing) {
  TempDir dir;
  EXPECT_EQ(common::read_file(dir / "none.xml").status, ReadResult::Status::Missing);
  EXPECT_EQ(common::read_file(dir / "no_dir" / "none.xml").status, ReadResult::Status::Missing);
  fs::create_directory(dir / "d.xml");
  EXPECT_EQ(common::read_file(dir / "d.xml").status, ReadResult::Status::Unreadable);

  // A file another program holds without sharing: there, but unreadable.
  write_bytes(dir / "held.xml", "x");
  // Share mode 0 denies every other open, reads included, while h stays open; read_file must run
  // before CloseHandle, and the expectations come after it so the handle is closed even when one
  // of them fails.
  HANDLE h = ::CreateFileW((dir / "held.xml").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ReadResult r = common::read_file(dir / "held.xml");
  ::CloseHandle(h);
  EXPECT_EQ(r.status, ReadResult::Status::Unreadable);
  // The reason must not be empty, so the caller can tell the user why a file that exists could not
  // be read.
  EXPECT_FALSE(r.reason.empty());
}

// Each name reaches a device rather than a file, as a bare reserved name or in the explicit device
// namespace; a device must not be read as data, must not be reported as Missing, which would
// invite creating it, and must not be written.
TEST(WindowsFiles, DevicesAreRefused) {
  for (const wchar_t* device : {L"NUL", L"\\\\.\\NUL", L"CON"}) {
    ReadResult r = common::read_file(device);
    EXPECT_NE(r.status, ReadResult::Status::Ok) << fs::path(device).string();
    EXPECT_NE(r.status, ReadResult::Status::Missing) << fs::path(device).string();
    EXPECT_FALSE(common::write_file_atomic(device, "x").ok) << fs::path(device).string();
  }
}

TEST(WindowsFiles, PipesAreRefused) {
  // The process id in the pipe name keeps parallel runs of the test program from colliding on one
  // pipe.
  const std::wstring name =
      L"\\\\.\\pipe\\cf40710-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096, 4096,
                                   0, nullptr);
  // The server end stays open until both calls are made, so the name exists while read_file and
  // write_file_atomic try it, and both must refuse it.
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  ReadResult r = common::read_file(name);
  EXPECT_EQ(r.status, ReadResult::Status::Unreadable) << r.reason;
  EXPECT_FALSE(common::write_file_atomic(name, "x").ok);
  ::CloseHandle(pipe);
}

TEST(WindowsFiles, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const fs::path file = dir / "locked.xml";
  write_bytes(file, "old");
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  // The attribute is cleared right after the write and before any expectation, so the temporary
  // folder can still be removed when the test fails; the refused write must keep the old bytes and
  // leave no temporary beside the file.
  common::WriteResult w = common::write_file_atomic(file, "new");
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.file, file.string());
  EXPECT_EQ(w.reason, "the file is read-only");
  EXPECT_EQ(read_bytes(file), "old");
  EXPECT_EQ(entries(dir.path()), 1) << "temporary file left behind";
}

TEST(WindowsFiles, ReplaceAndFailCleanly) {
  TempDir dir;
  const fs::path file = dir / "f.xml";
  write_bytes(file, "old");
  // A 100000-byte payload replaces a 3-byte file, so the new content is far larger than what it
  // replaces.
  ASSERT_TRUE(common::write_file_atomic(file, std::string(100000, 'n')).ok);
  EXPECT_EQ(read_bytes(file), std::string(100000, 'n'));

  // The target's folder is a file: nothing written, the reason given.
  write_bytes(dir / "plain", "p");
  // The parent "plain" is a regular file, so nothing can be created under it; the write fails with
  // a reason instead of turning "plain" into a folder.
  common::WriteResult w = common::write_file_atomic(dir / "plain" / "x.xml", "x");
  EXPECT_FALSE(w.ok);
  EXPECT_FALSE(w.reason.empty());
  // A directory in the way.
  fs::create_directory(dir / "sub.xml");
  EXPECT_FALSE(common::write_file_atomic(dir / "sub.xml", "x").ok);
  EXPECT_TRUE(fs::is_directory(dir / "sub.xml"));
  // The three entries are f.xml, plain and sub.xml: neither failed write left a temporary, and the
  // folder was not replaced.
  EXPECT_EQ(entries(dir.path()), 3);
}

// The bank pair: a read-only second file keeps the first one unchanged too.
TEST(WindowsFiles, ASetWithAReadOnlyFileIsNotWritten) {
  TempDir dir;
  write_bytes(dir / "bank1.bin", "old 1");
  write_bytes(dir / "bank2.bin", "old 2");
  ASSERT_TRUE(::SetFileAttributesW((dir / "bank2.bin").c_str(), FILE_ATTRIBUTE_READONLY));
  // One result comes back per entry, in input order; when any member cannot be written, none is
  // replaced, so the writable first file fails too, with a reason that names the file that blocked
  // the set, while the blocked file keeps its own reason.
  const auto r =
      common::write_files_atomic({{dir / "bank1.bin", "new 1"}, {dir / "bank2.bin", "new 2"}});
  ::SetFileAttributesW((dir / "bank2.bin").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_FALSE(r[0].ok);
  EXPECT_EQ(r[0].reason,
            "not written, because " + (dir / "bank2.bin").string() + " could not be written");
  EXPECT_FALSE(r[1].ok);
  EXPECT_EQ(r[1].reason, "the file is read-only");
  EXPECT_EQ(read_bytes(dir / "bank1.bin"), "old 1");
  EXPECT_EQ(read_bytes(dir / "bank2.bin"), "old 2");
  // Two entries: whatever temporaries were prepared for the set were all removed.
  EXPECT_EQ(entries(dir.path()), 2) << "temporary file left behind";
}

TEST(WindowsFiles, ReadsAreBoundedBySize) {
  TempDir dir;
  write_bytes(dir / "f.xml", std::string(100, 'x'));
  // The second argument is a byte bound: the 100-byte file is TooLarge at 99 and is read whole at
  // 100, so a file exactly at the bound is accepted.
  ReadResult r = common::read_file(dir / "f.xml", 99);
  EXPECT_EQ(r.status, ReadResult::Status::TooLarge);
  EXPECT_EQ(r.reason, "the file is larger than 99 bytes");
  EXPECT_EQ(common::read_file(dir / "f.xml", 100).data, std::string(100, 'x'));
}

// Only plain files named like our temporaries are removed: a folder of that
// name stays.
TEST(WindowsFiles, StaleTemporaryFoldersAreLeftAlone) {
  TempDir dir;
  fs::create_directory(dir / ".f.xml.Ab3dE9");
  write_bytes(dir / ".f.xml.Zz9yX8", "stale");
  // A stale temporary is a plain file named "." + target + "." + six ASCII letters or digits; the
  // write of f.xml removes .f.xml.Zz9yX8 but keeps the folder .f.xml.Ab3dE9, leaving two entries.
  ASSERT_TRUE(common::write_file_atomic(dir / "f.xml", "new").ok);
  EXPECT_TRUE(fs::is_directory(dir / ".f.xml.Ab3dE9"));
  EXPECT_FALSE(fs::exists(dir / ".f.xml.Zz9yX8"));
  EXPECT_EQ(entries(dir.path()), 2);

  // Names beyond ASCII are matched in UTF-16.
  TempDir other;
  const std::wstring name = L"Pr\u00fcfung \u65e5.xml";
  write_bytes(other.path() / fs::path(L"." + name + L".Ab3dE9"), "stale");
  // This suffix holds a non-ASCII letter, so it is not six ASCII letters or digits and must
  // survive; the non-ASCII target part still has to compare equal, which needs the match done on
  // the UTF-16 name.
  write_bytes(other.path() / fs::path(L"." + name + L".Ab3d\u00e9E"), "someone else's");
  ASSERT_TRUE(common::write_file_atomic(other.path() / fs::path(name), "new").ok);
  EXPECT_FALSE(fs::exists(other.path() / fs::path(L"." + name + L".Ab3dE9")));
  EXPECT_TRUE(fs::exists(other.path() / fs::path(L"." + name + L".Ab3d\u00e9E")));
  EXPECT_EQ(entries(other.path()), 2);
}

// When the folder refuses new entries no temporary can be made beside the file, so the existing
// file is written in place, while a new file in that folder cannot be made at all.
TEST(WindowsFiles, FileIsWrittenInPlaceWhenTheFolderTakesNoNewEntry) {
  TempDir dir;
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  // The old content is longer than the new one, so the exact "new" read back afterwards shows that
  // the in-place write also cut off the old tail.
  write_bytes(locked / "f.xml", "old content that is longer");
  ASSERT_TRUE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  // Windows itself ignores the attribute on folders (only an access control
  // list refuses new entries there); Wine maps it to the folder's mode.
  HANDLE probe = ::CreateFileW((locked / "probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the probe could be created, the folder still takes new entries here and the in-place path
  // cannot be shown; the probe is removed and the attribute cleared before skipping.
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    ::DeleteFileW((locked / "probe").c_str());
    ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP()
        << "this folder still takes new files (read-only folder attribute not enforced here)";
  }
  const common::WriteResult in_place = common::write_file_atomic(locked / "f.xml", "new");
  const common::WriteResult new_file = common::write_file_atomic(locked / "g.xml", "new");
  ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_TRUE(in_place.ok) << in_place.reason;
  EXPECT_FALSE(new_file.ok);
  EXPECT_EQ(read_bytes(locked / "f.xml"), "new");
  // One entry: the in-place write made no temporary, and g.xml was never created.
  EXPECT_EQ(entries(locked), 1);
}

// The hard link shares its data with a file outside the folder, so writing in place through it
// would change that other file; the write is refused with this reason instead, and the linked file
// keeps its bytes.
TEST(WindowsFiles, InPlaceWriteNeverGoesIntoAFileOtherNamesShare) {
  TempDir dir;
  write_bytes(dir / "victim.txt", "the user's own file");
  const fs::path locked = dir / "locked";
  fs::create_directory(locked);
  ASSERT_TRUE(
      ::CreateHardLinkW((locked / "hard.bin").c_str(), (dir / "victim.txt").c_str(), nullptr));
  ASSERT_TRUE(::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  HANDLE probe = ::CreateFileW((locked / "probe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    ::CloseHandle(probe);
    ::DeleteFileW((locked / "probe").c_str());
    ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
    GTEST_SKIP()
        << "this folder still takes new files (read-only folder attribute not enforced here)";
  }
  const common::WriteResult w = common::write_file_atomic(locked / "hard.bin", "bank data");
  ::SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.reason, "the folder takes no new file, and the file has further hard links");
  EXPECT_EQ(read_bytes(dir / "victim.txt"), "the user's own file");
}

// A temporary that another handle holds open without sharing belongs to a live writer and is kept;
// an unheld one of the same pattern is stale and is removed by the next write.
TEST(WindowsFiles, TemporaryThatALiveWriterHoldsIsNotStale) {
  TempDir dir;
  write_bytes(dir / "f.xml", "old");
  write_bytes(dir / ".f.xml.Live01", "being written");
  write_bytes(dir / ".f.xml.Dead01", "left by a kill");
  // A writer holds its temporary open without sharing.
  HANDLE live = ::CreateFileW((dir / ".f.xml.Live01").c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(live, INVALID_HANDLE_VALUE);
  // The write of f.xml succeeds even though .f.xml.Live01 could not be removed.
  EXPECT_TRUE(common::write_file_atomic(dir / "f.xml", "new").ok);
  EXPECT_TRUE(fs::exists(dir / ".f.xml.Live01"));
  EXPECT_FALSE(fs::exists(dir / ".f.xml.Dead01"));
  ::CloseHandle(live);
  // Once the handle is closed, Live01 is no longer held, so the next write removes it and leaves
  // only f.xml.
  EXPECT_TRUE(common::write_file_atomic(dir / "f.xml", "newer").ok);
  EXPECT_FALSE(fs::exists(dir / ".f.xml.Live01"));
  EXPECT_EQ(entries(dir.path()), 1);
}

TEST(WindowsFiles, MarkedSetAndFolderLock) {
  TempDir dir;
  const fs::path marker = dir / ".pair";
  // With no marker file at all the set counts as Complete, and a set write that succeeds removes
  // the marker it used.
  EXPECT_EQ(common::file_set_state(marker), common::SetState::Complete);
  const auto r = common::write_files_atomic({{dir / "a", "1"}, {dir / "b", "1"}}, marker);
  EXPECT_TRUE(r[0].ok && r[1].ok);
  EXPECT_FALSE(fs::exists(marker));
  // A marker that lists the set's files, with nothing holding it, reads as Interrupted; an empty
  // one means the writer stopped before replacing any file, so the set is still whole.
  write_bytes(marker, "a\nb\n");  // left by a writer that was killed
  EXPECT_EQ(common::file_set_state(marker, false), common::SetState::Interrupted);
  write_bytes(marker, "");  // killed before it replaced anything
  EXPECT_EQ(common::file_set_state(marker, false), common::SetState::Complete);
  write_bytes(marker, "a\nb\n");
  // A new write of the set takes over the leftover marker and removes it, so the state reads
  // Complete again.
  EXPECT_TRUE(common::write_files_atomic({{dir / "a", "2"}, {dir / "b", "2"}}, marker)[1].ok);
  EXPECT_EQ(common::file_set_state(marker), common::SetState::Complete);

  common::FileLock first, second;
  // Both locks live in one process, so acquire refuses a second holder even within a process: Busy
  // while the first holds the path, then Locked once release was called.
  ASSERT_EQ(first.acquire(dir / ".lock", false), common::FileLock::Outcome::Locked);
  EXPECT_EQ(second.acquire(dir / ".lock", false), common::FileLock::Outcome::Busy);
  first.release();
  EXPECT_EQ(second.acquire(dir / ".lock", false), common::FileLock::Outcome::Locked);
}

}  // namespace
#endif  // _WIN32
