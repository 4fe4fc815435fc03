#include "common/file_io.h"

// POSIX; the Windows implementation is file_io_win.cpp.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace common {

ReadResult read_file(const fs::path& path, std::size_t max_size) {
  ReadResult r;
  std::error_code ec;
  auto st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    r.status = ReadResult::Status::Missing;
    return r;
  }
  if (fs::is_directory(st)) {
    r.status = ReadResult::Status::Unreadable;
    r.reason = "it is a directory";
    return r;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.status = ReadResult::Status::Unreadable;
    r.reason = std::strerror(errno);
    return r;
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.status = ReadResult::Status::Unreadable;
      r.reason = std::strerror(errno);
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    if (data.size() + static_cast<std::size_t>(n) > max_size) {
      r.status = ReadResult::Status::TooLarge;
      r.reason = "the file is larger than " + std::to_string(max_size / (1024 * 1024)) + " MB";
      ::close(fd);
      return r;
    }
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  r.status = ReadResult::Status::Ok;
  r.data = std::move(data);
  return r;
}

WriteResult write_file_atomic(const fs::path& path, std::string_view data) {
  WriteResult r;
  r.file = path.string();
  auto fail = [&](int err) {
    r.ok = false;
    r.reason = std::strerror(err);
    return r;
  };
  fs::path dir = path.parent_path();
  if (dir.empty()) dir = ".";
  std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(errno);
  // Keep the permissions of the file being replaced; new files get the usual 0644.
  struct stat old {};
  ::fchmod(fd, ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      ::unlink(name.data());
      return fail(err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(name.data());
    return fail(err);
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(name.data());
    return fail(err);
  }
  if (::rename(name.data(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(name.data());
    return fail(err);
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

#endif  // _WIN32
