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

int entries(const fs::path& dir) {
  int n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(WindowsFiles, NonAsciiNamesThroughUtf16Paths) {
  TempDir dir;
  const fs::path file = dir.path() / fs::path(L"Pr\u00fcfung \u03a9 \u65e5\u672c.xml");
  ASSERT_TRUE(common::write_file_atomic(file, "eins").ok);
  ASSERT_TRUE(common::write_file_atomic(file, "zwei").ok);
  EXPECT_EQ(common::read_file(file).data, "zwei");
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(entries(dir.path()), 1) << "temporary file left behind";
}

TEST(WindowsFiles, OnlyNoSuchFileIsMissing) {
  TempDir dir;
  EXPECT_EQ(common::read_file(dir / "none.xml").status, ReadResult::Status::Missing);
  EXPECT_EQ(common::read_file(dir / "no_dir" / "none.xml").status, ReadResult::Status::Missing);
  fs::create_directory(dir / "d.xml");
  EXPECT_EQ(common::read_file(dir / "d.xml").status, ReadResult::Status::Unreadable);

  // A file another program holds without sharing: there, but unreadable.
  write_bytes(dir / "held.xml", "x");
  HANDLE h = ::CreateFileW((dir / "held.xml").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ReadResult r = common::read_file(dir / "held.xml");
  ::CloseHandle(h);
  EXPECT_EQ(r.status, ReadResult::Status::Unreadable);
  EXPECT_FALSE(r.reason.empty());
}

TEST(WindowsFiles, DevicesAreRefused) {
  for (const wchar_t* device : {L"NUL", L"\\\\.\\NUL", L"CON"}) {
    ReadResult r = common::read_file(device);
    EXPECT_NE(r.status, ReadResult::Status::Ok) << fs::path(device).string();
    EXPECT_NE(r.status, ReadResult::Status::Missing) << fs::path(device).string();
    EXPECT_FALSE(common::write_file_atomic(device, "x").ok) << fs::path(device).string();
  }
}

TEST(WindowsFiles, PipesAreRefused) {
  const std::wstring name = L"\\\\.\\pipe\\cf40710-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096, 4096,
                                   0, nullptr);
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
  common::WriteResult w = common::write_file_atomic(file, "new");
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.file, file.string());
  EXPECT_FALSE(w.reason.empty());
  EXPECT_EQ(read_bytes(file), "old");
  EXPECT_EQ(entries(dir.path()), 1) << "temporary file left behind";
}

TEST(WindowsFiles, ReplaceAndFailCleanly) {
  TempDir dir;
  const fs::path file = dir / "f.xml";
  write_bytes(file, "old");
  ASSERT_TRUE(common::write_file_atomic(file, std::string(100000, 'n')).ok);
  EXPECT_EQ(read_bytes(file), std::string(100000, 'n'));

  // The target's folder is a file: nothing written, the reason given.
  write_bytes(dir / "plain", "p");
  common::WriteResult w = common::write_file_atomic(dir / "plain" / "x.xml", "x");
  EXPECT_FALSE(w.ok);
  EXPECT_FALSE(w.reason.empty());
  // A directory in the way.
  fs::create_directory(dir / "sub.xml");
  EXPECT_FALSE(common::write_file_atomic(dir / "sub.xml", "x").ok);
  EXPECT_TRUE(fs::is_directory(dir / "sub.xml"));
  EXPECT_EQ(entries(dir.path()), 3);
}

}  // namespace
#endif  // _WIN32
