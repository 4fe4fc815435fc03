// The file layer on POSIX systems; file_io.cpp holds what Windows shares.
#include "common/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/file_io_stage.h"

namespace common {

namespace detail {

namespace {

std::string errno_text(int err) { return std::strerror(err); }

// Writes all of `data` to `fd`, retrying on EINTR; returns 0 or the errno.
int write_all(int fd, std::string_view data) {
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return 0;
}

fs::path directory_of(const fs::path& path) {
  fs::path dir = path.parent_path();
  return dir.empty() ? fs::path(".") : dir;
}

// Whether `path` still names the file open as `fd` (a holder may have
// removed it between our open and our lock).
bool still_named(int fd, const fs::path& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Flocks that a signal interrupts are taken again.
int flock_retry(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

void sync_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Removes the temporaries in `dir` of the files `is_target` accepts: plain
// files only, and only those no live writer holds (a writer keeps its
// temporary locked until it is renamed or removed).
void remove_stale(const fs::path& dir, const std::function<bool(std::string_view)>& is_target) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    // "." + target name + "." + suffix
    if (name.size() < kTempSuffixLength + 3 || name[0] != '.' ||
        name[name.size() - kTempSuffixLength - 1] != '.')
      continue;
    const std::string_view target = name.substr(1, name.size() - kTempSuffixLength - 2);
    if (!is_target(target) || !is_temporary_of(fs::path(std::string(target)), name)) continue;
    const fs::path stale = dir / std::string(name);
    const int fd = ::open(stale.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock_retry(fd, LOCK_EX | LOCK_NB) == 0 &&
        still_named(fd, stale))
      ::unlink(stale.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

void remove_stale_temporaries(const fs::path& path) {
  const std::string name = path.filename().string();
  remove_stale(directory_of(path), [&](std::string_view target) { return target == name; });
}

// Opens or creates `path` and takes its exclusive lock; 1 when another holds
// it and `wait` is false, 0 when locked, else the errno.
int lock_path(const fs::path& path, bool wait, int& out) {
  for (;;) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return EINVAL;
    }
    if (flock_retry(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
      const int err = errno;
      ::close(fd);
      return err == EWOULDBLOCK ? 1 : err;
    }
    if (still_named(fd, path)) {
      out = fd;
      return 0;
    }
    ::close(fd);  // its holder removed it: take the new one
  }
}

}  // namespace

void discard(Staged& s) {
  // Removed while still held, so that no one takes it for a stale one meanwhile.
  if (!s.temp.empty()) ::unlink(s.temp.c_str());
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  s.temp.clear();
}

WriteResult hold_marker(Marker& m, std::string_view content) {
  WriteResult r;
  r.file = m.path.string();
  const int err = lock_path(m.path, true, m.fd);
  int werr = err;
  if (err == 0) {
    werr = ::ftruncate(m.fd, 0) == 0 ? write_all(m.fd, content) : errno;
    if (werr == 0 && ::fsync(m.fd) != 0) werr = errno;
    if (werr == 0) sync_directory(directory_of(m.path));
  }
  if (werr != 0) {
    release_marker(m, err == 0);
    r.ok = false;
    r.reason = err == EINVAL ? "it is not a regular file" : errno_text(werr);
  }
  return r;
}

void release_marker(Marker& m, bool remove) {
  if (m.fd < 0) return;
  if (remove) {
    ::unlink(m.path.c_str());
    sync_directory(directory_of(m.path));
  }
  ::close(m.fd);
  m.fd = -1;
}

SetState marker_state(const fs::path& marker, bool wait) {
  for (;;) {
    const int fd =
        ::open(marker.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? SetState::Complete : SetState::Interrupted;
    if (flock_retry(fd, LOCK_SH | LOCK_NB) != 0) {
      if (!wait) {
        ::close(fd);
        return SetState::Writing;
      }
      flock_retry(fd, LOCK_SH);  // until the writer is done
      ::close(fd);
      continue;
    }
    struct stat st {};
    const bool named = still_named(fd, marker);
    const bool filled = ::fstat(fd, &st) == 0 && st.st_size > 0;
    ::close(fd);
    if (!named) continue;
    // An empty marker: its writer died (or is about to lock it) before any
    // file was replaced.
    return filled ? SetState::Interrupted : SetState::Complete;
  }
}

WriteResult stage(const fs::path& path, std::string_view data, Staged& s) {
  WriteResult r;
  r.file = path.string();
  auto fail = [&](std::string reason) {
    r.ok = false;
    r.reason = std::move(reason);
    return r;
  };
  s.path = path;
  s.data = data;
  struct stat old {
  }, entry{};
  bool has_old = false;
  const bool is_link = ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
  if (::stat(path.c_str(), &old) == 0) {
    has_old = true;
    if (S_ISDIR(old.st_mode)) return fail("it is a directory");
    if (!S_ISREG(old.st_mode)) return fail("it is not a regular file");
    if ((old.st_mode & 0222) == 0) return fail("the file is read-only");
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return fail(errno_text(errno));
  } else if (errno != ENOENT) {
    return fail(errno_text(errno));
  }

  remove_stale_temporaries(path);
  const fs::path dir = directory_of(path);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    s.temp = (dir / ("." + path.filename().string() + "." + random_suffix())).string();
    // 0666: the umask (and a default ACL) decide the mode of a new file.
    fd = ::open(s.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0 && errno != EEXIST) break;
    // Locked for the whole save. A cleaner that caught the new file before
    // the lock may have removed it: then take another name.
    if (fd >= 0 && (flock_retry(fd, LOCK_EX) != 0 || !still_named(fd, s.temp))) {
      ::close(fd);
      fd = -1;
      errno = EEXIST;
    }
  }
  if (fd < 0) {
    const int err = errno;
    s.temp.clear();
    if (has_old && (err == EACCES || err == EPERM)) {
      // Rewriting in place writes through whatever the name leads to: never
      // through a link, nor into a file that other names share.
      if (is_link)
        return fail("the folder takes no new file, and a symbolic link is not written through");
      if (old.st_nlink > 1)
        return fail("the folder takes no new file, and the file has further hard links");
      s.in_place = true;
      return r;
    }
    return fail(errno_text(err));
  }
  if (has_old) {
    // Owner first: a change of owner may clear set-id bits that the mode restores.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
  }
  s.fd = fd;
  int err = write_all(fd, data);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err != 0) {
    discard(s);
    return fail(errno_text(err));
  }
  return r;
}

WriteResult commit(Staged& s) {
  WriteResult r;
  r.file = s.path.string();
  auto fail = [&](int err) {
    r.ok = false;
    r.reason = errno_text(err);
    return r;
  };
  if (s.in_place) {
    int fd = ::open(s.path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0 && errno == ELOOP) {
      r.ok = false;
      r.reason = "the folder takes no new file, and a symbolic link is not written through";
      return r;
    }
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
      ::close(fd);
      r.ok = false;
      r.reason = st.st_nlink > 1
                     ? "the folder takes no new file, and the file has further hard links"
                     : "it is not a regular file";
      return r;
    }
    int err = write_all(fd, s.data);
    if (err == 0 && ::ftruncate(fd, static_cast<off_t>(s.data.size())) != 0) err = errno;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    return err ? fail(err) : r;
  }
  if (::rename(s.temp.c_str(), s.path.c_str()) != 0) {
    const int err = errno;
    discard(s);
    return fail(err);
  }
  s.temp.clear();
  if (s.fd >= 0) ::close(s.fd);
  s.fd = -1;
  sync_directory(directory_of(s.path));
  return r;
}

}  // namespace detail

void remove_stale_temporaries(const fs::path& dir,
                              const std::function<bool(std::string_view)>& is_target) {
  detail::remove_stale(dir, is_target);
}

FileLock::Outcome FileLock::acquire(const fs::path& file, bool wait) {
  release();
  const int err = detail::lock_path(file, wait, fd_);
  if (err == 0) return Outcome::Locked;
  if (err == 1) return Outcome::Busy;
  reason_ = err == EINVAL ? "it is not a regular file" : detail::errno_text(err);
  return Outcome::Failed;
}

void FileLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

ReadResult read_file(const fs::path& path, std::size_t max_size) {
  ReadResult r;
  auto unreadable = [&](std::string reason) {
    r.status = ReadResult::Status::Unreadable;
    r.reason = std::move(reason);
    return r;
  };
  // Non-blocking, so that opening a FIFO or a device never waits.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT) {
      r.status = ReadResult::Status::Missing;
      return r;
    }
    return unreadable(detail::errno_text(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return unreadable(detail::errno_text(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return unreadable(S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file");
  }
  auto too_large = [&] {
    ::close(fd);
    r.status = ReadResult::Status::TooLarge;
    r.reason = max_size >= 1024 * 1024
                   ? "the file is larger than " + std::to_string(max_size / (1024 * 1024)) + " MB"
                   : "the file is larger than " + std::to_string(max_size) + " bytes";
    return r;
  };
  // The size in st_size is only a hint (files of /proc and /sys report 0 or
  // 4096 whatever they hold): the read itself stops past max_size.
  std::string data;
  if (st.st_size > 0) data.reserve(std::min(static_cast<std::size_t>(st.st_size), max_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return unreadable(detail::errno_text(err));
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > max_size) return too_large();
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  r.status = ReadResult::Status::Ok;
  r.data = std::move(data);
  return r;
}

}  // namespace common
