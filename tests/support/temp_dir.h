#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

void write_bytes(const std::filesystem::path& p, std::string_view data);
std::string read_bytes(const std::filesystem::path& p);

// Runs a command line through the shell, capturing standard output; returns the exit status.
int run_capture(const std::string& command, std::string& out);

#ifndef _WIN32
// Starts a command line through the shell without waiting; its process id
// (for a kill at a chosen moment). `exec` in front makes it the command's own.
int spawn_shell(const std::string& command);
// Waits for a process of spawn_shell: its exit status, or 128 + the signal.
int wait_exit(int pid);
#endif

}  // namespace testing_support
