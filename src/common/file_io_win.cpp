// The file layer on Windows: UTF-16 paths; a save writes a temporary file in
// the same directory, flushes it, then ReplaceFileW (an existing file keeps its
// attributes and security) or MoveFileExW (a new file, which gets the
// directory's inherited security, as a new POSIX file gets the umask's mode).
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "common/file_io_stage.h"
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

// Opens an existing file without keeping others from it.
HANDLE open_existing(const fs::path& path, DWORD access) {
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

fs::path directory_of(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(L".") : dir;
}

// Writes all of `data`; returns 0 or the error code.
DWORD write_all(HANDLE h, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
    DWORD n = 0;
    if (!::WriteFile(h, p, chunk, &n, nullptr)) return ::GetLastError();
    p += n;
    left -= n;
  }
  return 0;
}

// is_temporary_of on the UTF-16 names the system gives (no round trip
// through the narrow form of a path).
bool is_temporary_name(const fs::path& path, std::wstring_view entry) {
  const std::wstring prefix = L"." + path.filename().native() + L".";
  if (entry.size() != prefix.size() + detail::kTempSuffixLength || entry.substr(0, prefix.size()) != prefix)
    return false;
  for (wchar_t c : entry.substr(prefix.size()))
    if (c == 0 || c > 0x7f || !std::strchr(detail::kTempAlphabet, static_cast<char>(c))) return false;
  return true;
}

// Removes the temporaries that interrupted saves of `path` left behind:
// plain files only, never a folder or a link of that name.
void remove_stale_temporaries(const fs::path& path) {
  const fs::path dir = directory_of(path);
  const std::wstring pattern = (dir / (L"." + path.filename().native() + L".*")).native();
  WIN32_FIND_DATAW found{};
  HANDLE h = ::FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    if (!is_temporary_name(path, found.cFileName)) continue;
    ::DeleteFileW((dir / found.cFileName).c_str());
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
}

}  // namespace

namespace detail {

void discard(Staged& s) {
  if (!s.temp.empty()) ::DeleteFileW(win::widen(s.temp).c_str());
  s.temp.clear();
}

WriteResult stage(const fs::path& path, std::string_view data, Staged& s) {
  WriteResult r;
  r.file = path_text(path);
  auto fail = [&](std::string why) {
    r.ok = false;
    r.reason = std::move(why);
    return r;
  };
  s.path = path;
  s.data = data;

  bool has_old = false;
  const DWORD attrs = ::GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = ::GetLastError();
    if (!is_no_such_file(err)) return fail(win::error_text(err));
  } else {
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) return fail("it is a directory");
    if (attrs & FILE_ATTRIBUTE_READONLY) return fail("the file is read-only");
    Handle old(open_existing(path, 0));
    if (!old.valid()) return fail(win::error_text(::GetLastError()));
    // Devices (NUL, COM1) and pipes are not files.
    if (::GetFileType(old.get()) != FILE_TYPE_DISK) return fail("it is not a regular file");
    old.close();
    // The file's own security may refuse writing.
    Handle writable(open_existing(path, GENERIC_WRITE));
    if (!writable.valid()) return fail(win::error_text(::GetLastError()));
    has_old = true;
  }

  remove_stale_temporaries(path);
  const fs::path dir = directory_of(path);
  HANDLE created = INVALID_HANDLE_VALUE;
  DWORD err = 0;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    const fs::path tmp = dir / (L"." + path.filename().native() + L"." + win::widen(random_suffix()));
    created = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (created != INVALID_HANDLE_VALUE) {
      s.temp = path_text(tmp);
      break;
    }
    err = ::GetLastError();
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) break;
  }
  if (created == INVALID_HANDLE_VALUE) {
    // A folder that takes no new entry: an existing, writable file is
    // rewritten in place at commit.
    if (has_old && err == ERROR_ACCESS_DENIED) {
      s.in_place = true;
      return r;
    }
    return fail(win::error_text(err));
  }
  Handle h(created);
  err = write_all(h.get(), data);
  if (err == 0 && !::FlushFileBuffers(h.get())) err = ::GetLastError();
  if (!h.close() && err == 0) err = ::GetLastError();
  if (err != 0) {
    discard(s);
    return fail(win::error_text(err));
  }
  return r;
}

WriteResult commit(Staged& s) {
  WriteResult r;
  r.file = path_text(s.path);
  auto fail = [&](DWORD err) {
    r.ok = false;
    r.reason = win::error_text(err);
    return r;
  };
  if (s.in_place) {
    Handle h(open_existing(s.path, GENERIC_WRITE));
    if (!h.valid()) return fail(::GetLastError());
    if (::GetFileType(h.get()) != FILE_TYPE_DISK) {
      r.ok = false;
      r.reason = "it is not a regular file";
      return r;
    }
    DWORD err = write_all(h.get(), s.data);
    if (err == 0 && !::SetEndOfFile(h.get())) err = ::GetLastError();
    if (err == 0 && !::FlushFileBuffers(h.get())) err = ::GetLastError();
    if (!h.close() && err == 0) err = ::GetLastError();
    return err ? fail(err) : r;
  }
  const std::wstring tmp = win::widen(s.temp);
  bool moved = false;
  DWORD err = 0;
  if (::GetFileAttributesW(s.path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    moved = ::ReplaceFileW(s.path.c_str(), tmp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                           nullptr, nullptr) != 0;
    if (!moved) err = ::GetLastError();
  }
  // A new file, or a file system without ReplaceFileW: a plain rename over it.
  if (!moved) {
    moved = ::MoveFileExW(tmp.c_str(), s.path.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!moved && err == 0) err = ::GetLastError();
  }
  if (!moved) {
    discard(s);
    return fail(err);
  }
  s.temp.clear();
  return r;
}

}  // namespace detail

ReadResult read_file(const fs::path& path, std::size_t max_size) {
  ReadResult r;
  auto unreadable = [&](std::string reason) {
    r.status = ReadResult::Status::Unreadable;
    r.reason = std::move(reason);
    return r;
  };
  const DWORD attrs = ::GetFileAttributesW(path.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) {
    const DWORD err = ::GetLastError();
    if (is_no_such_file(err)) {
      r.status = ReadResult::Status::Missing;
      return r;
    }
    return unreadable(win::error_text(err));
  }
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return unreadable("it is a directory");
  Handle h(open_existing(path, GENERIC_READ));
  if (!h.valid()) {
    const DWORD err = ::GetLastError();
    if (is_no_such_file(err)) {  // removed in between
      r.status = ReadResult::Status::Missing;
      return r;
    }
    return unreadable(win::error_text(err));
  }
  // Devices (NUL, COM1, CON) and pipes are not files: reading could block or never end.
  if (::GetFileType(h.get()) != FILE_TYPE_DISK) return unreadable("it is not a regular file");
  // The size is only a hint: the read itself stops past max_size.
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return unreadable(win::error_text(::GetLastError()));
    if (n == 0) break;
    if (data.size() + n > max_size) {
      r.status = ReadResult::Status::TooLarge;
      r.reason = max_size >= 1024 * 1024
                     ? "the file is larger than " + std::to_string(max_size / (1024 * 1024)) + " MB"
                     : "the file is larger than " + std::to_string(max_size) + " bytes";
      return r;
    }
    data.append(buf, n);
  }
  r.status = ReadResult::Status::Ok;
  r.data = std::move(data);
  return r;
}

}  // namespace common
