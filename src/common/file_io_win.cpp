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

// Names the file has (hard links); 0 when it cannot be told.
DWORD links_of(const fs::path& path) {
  Handle h(open_existing(path, 0));
  BY_HANDLE_FILE_INFORMATION info{};
  return h.valid() && ::GetFileInformationByHandle(h.get(), &info) ? info.nNumberOfLinks : 0;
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
  if (entry.size() != prefix.size() + detail::kTempSuffixLength ||
      entry.substr(0, prefix.size()) != prefix)
    return false;
  for (wchar_t c : entry.substr(prefix.size()))
    if (c == 0 || c > 0x7f || !std::strchr(detail::kTempAlphabet, static_cast<char>(c)))
      return false;
  return true;
}

// Removes the temporaries in `dir` of the files `is_target` accepts: plain
// files only, never a folder or a link of that name. A live writer holds its
// temporary open without sharing, so the removal fails for it.
void remove_stale(const fs::path& dir, const std::function<bool(std::string_view)>& is_target) {
  const std::wstring pattern = (dir / L".*").native();
  WIN32_FIND_DATAW found{};
  HANDLE h = ::FindFirstFileW(pattern.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
      continue;
    const std::wstring_view name = found.cFileName;
    if (name.size() < detail::kTempSuffixLength + 3 ||
        name[name.size() - detail::kTempSuffixLength - 1] != L'.')
      continue;
    const fs::path target(
        std::wstring(name.substr(1, name.size() - detail::kTempSuffixLength - 2)));
    if (!is_target(win::narrow(target.native())) || !is_temporary_name(target, name)) continue;
    ::DeleteFileW((dir / found.cFileName).c_str());
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
}

void remove_stale_temporaries(const fs::path& path) {
  const std::string name = path_text(path.filename());
  remove_stale(directory_of(path), [&](std::string_view target) { return target == name; });
}

// Lock files are locked far beyond their content: Windows locks bind reads
// and writes of the locked bytes.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

bool lock_handle(HANDLE h, DWORD flags) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return ::LockFileEx(h, flags, 0, 1, 0, &at) != 0;
}

void unlock_handle(HANDLE h) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  ::UnlockFileEx(h, 0, 1, 0, &at);
}

// A file that its holder removed stays until its last handle is closed.
bool delete_pending(HANDLE h) {
  FILE_STANDARD_INFO info{};
  return ::GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

// Opens or creates `path` and takes its exclusive lock: 0 when locked, 1 when
// another holds it and `wait` is false, else the error code.
DWORD lock_path(const fs::path& path, bool wait, void*& out) {
  for (;;) {
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = ::GetLastError();
      if (err == ERROR_ACCESS_DENIED &&
          ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
          !(::GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
        ::Sleep(1);  // being removed by its holder
        continue;
      }
      return err;
    }
    if (::GetFileType(h) != FILE_TYPE_DISK) {
      ::CloseHandle(h);
      return ERROR_INVALID_PARAMETER;
    }
    if (!lock_handle(h, LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY))) {
      const DWORD err = ::GetLastError();
      ::CloseHandle(h);
      return err == ERROR_LOCK_VIOLATION || err == ERROR_IO_PENDING ? 1 : err;
    }
    if (!delete_pending(h)) {
      out = h;
      return 0;
    }
    ::CloseHandle(h);
  }
}

void close_held(void*& h) {
  if (h) ::CloseHandle(static_cast<HANDLE>(h));
  h = nullptr;
}

}  // namespace

namespace detail {

void discard(Staged& s) {
  close_held(s.handle);
  if (!s.temp.empty()) ::DeleteFileW(win::widen(s.temp).c_str());
  s.temp.clear();
}

WriteResult hold_marker(Marker& m, std::string_view content) {
  WriteResult r;
  r.file = path_text(m.path);
  const DWORD err = lock_path(m.path, true, m.handle);
  DWORD werr = err;
  if (err == 0) {
    HANDLE h = static_cast<HANDLE>(m.handle);
    LARGE_INTEGER zero{};
    werr = ::SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) && ::SetEndOfFile(h)
               ? write_all(h, content)
               : ::GetLastError();
    if (werr == 0 && !::FlushFileBuffers(h)) werr = ::GetLastError();
  }
  if (werr != 0) {
    release_marker(m, err == 0);
    r.ok = false;
    r.reason = err == ERROR_INVALID_PARAMETER ? "it is not a regular file" : win::error_text(werr);
  }
  return r;
}

void release_marker(Marker& m, bool remove) {
  if (!m.handle) return;
  if (remove) ::DeleteFileW(m.path.c_str());
  close_held(m.handle);
}

SetState marker_state(const fs::path& marker, bool wait) {
  for (int tries = 0;; ++tries) {
    HANDLE h = ::CreateFileW(marker.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = ::GetLastError();
      if (is_no_such_file(err)) return SetState::Complete;
      if (err == ERROR_ACCESS_DENIED && tries < 1000) {  // being removed by its writer
        ::Sleep(1);
        continue;
      }
      return SetState::Interrupted;
    }
    Handle held(h);
    if (!lock_handle(h, LOCKFILE_FAIL_IMMEDIATELY)) {
      if (!wait) return SetState::Writing;
      if (lock_handle(h, 0)) unlock_handle(h);  // until the writer is done
      continue;
    }
    LARGE_INTEGER size{};
    const bool filled = ::GetFileSizeEx(h, &size) && size.QuadPart > 0;
    const bool pending = delete_pending(h);
    unlock_handle(h);
    if (pending) continue;
    // An empty marker: its writer died (or is about to lock it) before any
    // file was replaced.
    return filled ? SetState::Interrupted : SetState::Complete;
  }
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
    const fs::path tmp =
        dir / (L"." + path.filename().native() + L"." + win::widen(random_suffix()));
    created = ::CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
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
      // Rewriting in place writes through whatever the name leads to: never
      // through a link, nor into a file that other names share.
      if (attrs & FILE_ATTRIBUTE_REPARSE_POINT)
        return fail("the folder takes no new file, and a symbolic link is not written through");
      if (links_of(path) > 1)
        return fail("the folder takes no new file, and the file has further hard links");
      s.in_place = true;
      return r;
    }
    return fail(win::error_text(err));
  }
  // Held open without sharing until commit: no other writer removes it as stale.
  s.handle = created;
  err = write_all(created, data);
  if (err == 0 && !::FlushFileBuffers(created)) err = ::GetLastError();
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
    // The link itself is opened, never what it leads to.
    Handle h(::CreateFileW(
        s.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.valid()) return fail(::GetLastError());
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(h.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || info.nNumberOfLinks > 1) {
      r.ok = false;
      r.reason = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
                     ? "the folder takes no new file, and a symbolic link is not written through"
                 : info.nNumberOfLinks > 1
                     ? "the folder takes no new file, and the file has further hard links"
                     : "it is not a regular file";
      return r;
    }
    DWORD err = write_all(h.get(), s.data);
    if (err == 0 && !::SetEndOfFile(h.get())) err = ::GetLastError();
    if (err == 0 && !::FlushFileBuffers(h.get())) err = ::GetLastError();
    if (!h.close() && err == 0) err = ::GetLastError();
    return err ? fail(err) : r;
  }
  const std::wstring tmp = win::widen(s.temp);
  close_held(s.handle);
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

void remove_stale_temporaries(const fs::path& dir,
                              const std::function<bool(std::string_view)>& is_target) {
  remove_stale(dir, is_target);
}

FileLock::Outcome FileLock::acquire(const fs::path& file, bool wait) {
  release();
  const DWORD err = lock_path(file, wait, handle_);
  if (err == 0) return Outcome::Locked;
  if (err == 1) return Outcome::Busy;
  reason_ = err == ERROR_INVALID_PARAMETER ? "it is not a regular file" : win::error_text(err);
  return Outcome::Failed;
}

void FileLock::release() { close_held(handle_); }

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
    if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr))
      return unreadable(win::error_text(::GetLastError()));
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
