// The file layer on POSIX systems; file_io.cpp holds what Windows shares.
#include "common/file_io.h"

#include <dirent.h>
#include <fcntl.h>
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

// Removes the temporaries that interrupted saves of `path` left behind.
void remove_stale_temporaries(const fs::path& path) {
  const fs::path dir = directory_of(path);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!is_temporary_of(path, e->d_name)) continue;
    const fs::path stale = dir / e->d_name;
    struct stat st {};
    if (::lstat(stale.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(stale.c_str());
  }
  ::closedir(d);
}

void sync_directory(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void discard(Staged& s) {
  if (!s.temp.empty()) ::unlink(s.temp.c_str());
  s.temp.clear();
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
  struct stat old {};
  bool has_old = false;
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
  }
  if (fd < 0) {
    const int err = errno;
    s.temp.clear();
    if (has_old && (err == EACCES || err == EPERM)) {
      s.in_place = true;
      return r;
    }
    return fail(errno_text(err));
  }
  if (has_old) {
    // Owner first: a change of owner may clear set-id bits that the mode restores.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
  }
  int err = write_all(fd, data);
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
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
    int fd = ::open(s.path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      r.ok = false;
      r.reason = "it is not a regular file";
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
  sync_directory(directory_of(s.path));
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
