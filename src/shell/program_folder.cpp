/*
 * Checks whether new files can be created in a folder by making a uniquely named probe file there
 * and removing it again. A path that is not a directory, or any failure to create the probe,
 * counts as not writable.
 */
#include "shell/program_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <string>

namespace shell {

bool is_writable_folder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return false;
#ifdef _WIN32
  // Removed by the system when closed.
  const std::filesystem::path probe =
      dir / (L".cf40710-write-probe-" + std::to_wstring(::GetCurrentProcessId()));
  HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  ::CloseHandle(h);
  return true;
#else
  const std::filesystem::path probe = dir / (".cf40710-write-probe-" + std::to_string(::getpid()));
  // O_EXCL makes the create fail when the name already exists. The process id in the name keeps
  // two running copies from colliding.
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  std::filesystem::remove(probe, ec);
  return true;
#endif
}

}  // namespace shell
