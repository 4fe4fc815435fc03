// Files on Windows: UTF-16 paths, atomic replace through a temporary file in the
// same directory, flushed, then ReplaceFileW (an existing file keeps its
// attributes and security) or MoveFileExW (a new file).
#include <windows.h>

#include <atomic>
#include <string>

#include "common/file_io.h"
#include "common/win_text.h"

namespace common {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  bool close() {
    bool ok = true;
    if (valid()) ok = ::CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE h_;
};

// "No such file": the file or a folder on its path is not there.
bool is_no_such_file(DWORD err) {
  return err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND;
}

std::string path_text(const fs::path& p) { return win::narrow(p.native()); }

// Opens an existing file for reading without keeping others from it.
HANDLE open_existing(const fs::path& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring temporary_name(const fs::path& path) {
  static std::atomic<unsigned> counter{0};
  unsigned n = counter.fetch_add(1);
  wchar_t suffix[48];
  ::swprintf(suffix, 48, L".%lx.%x.%lx.tmp", static_cast<unsigned long>(::GetCurrentProcessId()),
             n, static_cast<unsigned long>(::GetTickCount()));
  return L"." + path.filename().native() + suffix;
}

}  // namespace

ReadResult read_file(const fs::path& path, std::size_t max_size) {
  ReadResult r;
  DWORD attrs = ::GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    DWORD err = ::GetLastError();
    if (is_no_such_file(err)) {
      r.status = ReadResult::Status::Missing;
    } else {
      r.status = ReadResult::Status::Unreadable;
      r.reason = win::error_text(err);
    }
    return r;
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
    r.status = ReadResult::Status::Unreadable;
    r.reason = "it is a directory";
    return r;
  }
  Handle h(open_existing(path, GENERIC_READ));
  if (!h.valid()) {
    DWORD err = ::GetLastError();
    r.status = is_no_such_file(err) ? ReadResult::Status::Missing : ReadResult::Status::Unreadable;
    if (!is_no_such_file(err)) r.reason = win::error_text(err);
    return r;
  }
  // Devices (NUL, COM1, CON) and pipes are not files: reading could block or never end.
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
    r.status = ReadResult::Status::Unreadable;
    r.reason = "it is not a regular file";
    return r;
  }
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
      r.status = ReadResult::Status::Unreadable;
      r.reason = win::error_text(::GetLastError());
      return r;
    }
    if (n == 0) break;
    if (data.size() + n > max_size) {
      r.status = ReadResult::Status::TooLarge;
      r.reason = "the file is larger than " + std::to_string(max_size / (1024 * 1024)) + " MB";
      return r;
    }
    data.append(buf, n);
  }
  r.status = ReadResult::Status::Ok;
  r.data = std::move(data);
  return r;
}

WriteResult write_file_atomic(const fs::path& path, std::string_view data) {
  WriteResult r;
  r.file = path_text(path);
  auto fail = [&](std::string why) {
    r.ok = false;
    r.reason = std::move(why);
    return r;
  };

  bool replacing = false;
  DWORD attrs = ::GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    DWORD err = ::GetLastError();
    if (!is_no_such_file(err)) return fail(win::error_text(err));
  } else {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return fail("it is a directory");
    if (attrs & FILE_ATTRIBUTE_READONLY) return fail("the file is read-only");
    Handle old(open_existing(path, 0));
    if (!old.valid()) return fail(win::error_text(::GetLastError()));
    if (::GetFileType(old.get()) != FILE_TYPE_DISK) return fail("it is not a regular file");
    replacing = true;
  }

  fs::path dir = path.parent_path();
  if (dir.empty()) dir = L".";
  const fs::path tmp = dir / temporary_name(path);
  Handle h(::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.valid()) return fail(win::error_text(::GetLastError()));
  auto discard = [&](DWORD err) {
    h.close();
    ::DeleteFileW(tmp.c_str());
    return fail(win::error_text(err));
  };
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::WriteFile(h.get(), p, chunk, &n, nullptr)) return discard(::GetLastError());
    p += n;
    left -= n;
  }
  if (!::FlushFileBuffers(h.get())) return discard(::GetLastError());
  if (!h.close()) {
    DWORD err = ::GetLastError();
    ::DeleteFileW(tmp.c_str());
    return fail(win::error_text(err));
  }

  bool moved = false;
  DWORD err = 0;
  if (replacing) {
    moved = ::ReplaceFileW(path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                           nullptr, nullptr) != 0;
    if (!moved) err = ::GetLastError();
  }
  // A new file, or a file system without ReplaceFileW: a plain rename over it.
  if (!moved) {
    moved = ::MoveFileExW(tmp.c_str(), path.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved && err == 0) err = ::GetLastError();
  }
  if (!moved) {
    ::DeleteFileW(tmp.c_str());
    return fail(win::error_text(err));
  }
  return r;
}

bool is_directory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace common
