/*
 * Implements TempDir, which creates a new directory under the system temporary directory when
 * constructed and removes it, contents included, when destroyed. It also provides byte-exact file
 * read and write helpers and ways to run shell command lines. On Windows a name is built from the
 * process id, the tick count and a counter, and retried while it already exists; elsewhere mkdtemp
 * picks the name. run_capture reads a command's standard output to the end before returning its
 * exit status, and on Windows the command line is first rewritten for cmd.exe.
 */
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testing_support {

TempDir::TempDir() {
#ifdef _WIN32
  // No mkdtemp: try names until one is new.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::wstring name = L"cf40710-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                              std::to_wstring(::GetTickCount()) + L"-" + std::to_wstring(counter++);
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    if (::CreateDirectoryW(p.c_str(), nullptr)) {
      path_ = p;
      return;
    }
    // Up to 1000 names are tried, but only a name clash is retried. Any other error stops the loop
    // and throws.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("could not create a temporary directory");
#else
  std::string tmpl = (std::filesystem::temp_directory_path() / "cf40710-test-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
  path_ = buf.data();
#endif
}

TempDir::~TempDir() {
  // Errors collect in ec rather than being thrown, because the destructor must not throw.
  std::error_code ec;
  // Make everything writable again so removal succeeds after read-only tests.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The iterator does not visit the root itself, so the root's permissions are restored separately
  // before remove_all.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void write_bytes(const std::filesystem::path& p, std::string_view data) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::string read_bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  // If the file can't be opened, nothing is read and the result is an empty string.
  s << f.rdbuf();
  return s.str();
}

#ifdef _WIN32
namespace {
// The tests write POSIX shell command lines: 'quoted' words and /dev/null.
// cmd.exe knows the same redirections, with double quotes and NUL.
std::string for_cmd(const std::string& command) {
  std::string out;
  for (std::size_t i = 0; i < command.size(); ++i) {
    // "/dev/null" is 9 characters: i moves on 8 here and 1 more in the loop.
    if (command.compare(i, 9, "/dev/null") == 0) {
      out += "NUL";
      i += 8;
    } else {
      out += command[i] == '\'' ? '"' : command[i];
    }
  }
  // cmd.exe /c drops the first and the last quote of a line that starts with one.
  return "\"" + out + "\"";
}
}  // namespace

int run_capture(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = ::_popen(for_cmd(command).c_str(), "rb");
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  return ::_pclose(p);
}
#else
int run_capture(const std::string& command, std::string& out) {
  out.clear();
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = ::pclose(p);
  // pclose returns a wait status. A command ended by a signal gives -1 here, unlike wait_exit.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int spawn_shell(const std::string& command) {
  // In the child, execl replaces the process with /bin/sh -c command. If exec fails, the child
  // exits with 127.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

int wait_exit(int pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  // A process killed by a signal reports 128 + the signal, so SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

}  // namespace testing_support
