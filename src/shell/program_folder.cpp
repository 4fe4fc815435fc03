#include "shell/program_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace shell {

bool is_writable_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return false;
  const std::filesystem::path probe = dir / (".cf40710-write-probe-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  std::filesystem::remove(probe, ec);
  return true;
}

}  // namespace shell
