#include "shell/console_output.h"

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#endif

namespace shell {

void attach_parent_console() {
#ifdef _WIN32
  // A redirected output (a pipe, a file) is already there: keep it.
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) return;
  if (!::AttachConsole(ATTACH_PARENT_PROCESS)) return;
  std::FILE* f = nullptr;
  ::freopen_s(&f, "CONOUT$", "w", stdout);
  ::freopen_s(&f, "CONOUT$", "w", stderr);
#endif
}

}  // namespace shell
