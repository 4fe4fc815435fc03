// Starting programs on Windows: CreateProcessW, no shell, no inherited handles,
// in the given working directory or the caller's.
#include <windows.h>

#include <filesystem>

#include "common/win_text.h"
#include "common/program_launcher.h"

namespace common {

namespace {

class WinProcess : public StartedProcess {
 public:
  WinProcess(HANDLE process, DWORD id) : process_(process), id_(id) {}
  ~WinProcess() override { ::CloseHandle(process_); }
  WinProcess(const WinProcess&) = delete;
  WinProcess& operator=(const WinProcess&) = delete;

  bool has_ended() override {
    if (ended_) return true;
    DWORD w = ::WaitForSingleObject(process_, 0);
    if (w == WAIT_TIMEOUT) return false;
    ended_ = true;
    DWORD code = 0;
    if (w == WAIT_OBJECT_0 && ::GetExitCodeProcess(process_, &code))
      exit_code_ = static_cast<int>(code);
    return true;
  }
  std::optional<int> exit_code() const override { return exit_code_; }
  std::int64_t id() const override { return id_; }

 private:
  HANDLE process_;
  DWORD id_;
  bool ended_ = false;
  std::optional<int> exit_code_;
};

}  // namespace

std::unique_ptr<StartedProcess> WinProcessPlatform::start(const std::string& program,
                                                          const std::vector<std::string>& arguments,
                                                          bool hidden,
                                                          const std::string& working_dir) {
  if (program.empty() || program.find('\0') != std::string::npos ||
      program.find('"') != std::string::npos || working_dir.find('\0') != std::string::npos)
    return nullptr;
  try {
    for (const std::string& a : arguments)
      if (a.find('\0') != std::string::npos) return nullptr;
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::absolute(common::win::widen(program), ec);
    if (ec) return nullptr;
    // A directory that is not there starts nothing (CreateProcessW refuses it).
    const std::wstring dir = working_dir.empty() ? std::wstring() : common::win::widen(working_dir);
    std::wstring command = common::win::widen(build_command_line(program, arguments));

    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (hidden) {
      si.dwFlags = STARTF_USESHOWWINDOW;
      si.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION pi{};
    // The application name is given, so the system neither searches PATH nor
    // reads the program name out of the command line.
    if (!::CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          dir.empty() ? nullptr : dir.c_str(), &si, &pi))
      return nullptr;
    ::CloseHandle(pi.hThread);
    return std::make_unique<WinProcess>(pi.hProcess, pi.dwProcessId);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace common
