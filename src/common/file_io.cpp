#include "common/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

namespace common {

namespace {

constexpr std::size_t kTempSuffixLength = 6;
constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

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

std::string random_suffix() {
  thread_local std::mt19937_64 gen([] {
    std::random_device rd;
    const auto t = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ t ^ static_cast<std::uint64_t>(::getpid());
  }());
  std::string s(kTempSuffixLength, 'A');
  for (char& c : s) c = kTempAlphabet[gen() % (sizeof kTempAlphabet - 1)];
  return s;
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

// One file of a set being written: its new content sits in `temp` (or, when
// the directory takes no new entry, is written over the file at commit).
struct Staged {
  fs::path path;
  std::string_view data;
  std::string temp;
  bool in_place = false;
};

void discard(Staged& s) {
  if (!s.temp.empty()) ::unlink(s.temp.c_str());
  s.temp.clear();
}

// Checks the target and writes the new content to a fresh temporary.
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

// Replaces the old file with the staged content.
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

}  // namespace

bool is_temporary_of(const fs::path& path, std::string_view entry_name) {
  const std::string prefix = "." + path.filename().string() + ".";
  if (entry_name.size() != prefix.size() + kTempSuffixLength || entry_name.substr(0, prefix.size()) != prefix)
    return false;
  for (char c : entry_name.substr(prefix.size()))
    if (!std::strchr(kTempAlphabet, c) || c == '\0') return false;
  return true;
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
    return unreadable(errno_text(err));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    return unreadable(errno_text(err));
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
      return unreadable(errno_text(err));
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

WriteResult write_file_atomic(const fs::path& path, std::string_view data) {
  return write_files_atomic({{path, data}}).front();
}

std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files) {
  std::vector<WriteResult> results(files.size());
  std::vector<Staged> staged(files.size());
  auto not_written = [&](std::size_t from, const std::string& because) {
    for (std::size_t j = from; j < files.size(); ++j) {
      discard(staged[j]);
      results[j] = {false, files[j].first.string(), "not written, because " + because + " could not be written"};
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    results[i] = stage(files[i].first, files[i].second, staged[i]);
    if (!results[i].ok) {
      for (std::size_t j = 0; j < i; ++j) {
        discard(staged[j]);
        results[j] = {false, files[j].first.string(),
                      "not written, because " + files[i].first.string() + " could not be written"};
      }
      not_written(i + 1, files[i].first.string());
      return results;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    results[i] = commit(staged[i]);
    if (!results[i].ok) {
      not_written(i + 1, files[i].first.string());
      break;
    }
  }
  return results;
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
