// Windows only: a child program for the process launcher's tests.
//   test_child report FILE CODE ARGS...  writes its working directory and ARGS
//                                        (each followed by '|') to FILE, exits CODE
//   test_child sleep MS                  sleeps, exits 0
//   test_child signal VALUE              sets the event VALUE names here, if any; exits 0
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <string>

static std::string utf8(const wchar_t* s) {
  int n = ::WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) ::WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
  return out;
}

int main() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv || argc < 3) return 100;
  const std::wstring mode = argv[1];
  if (mode == L"sleep") {
    ::Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    return 0;
  }
  if (mode == L"signal") {
    HANDLE h =
        reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(std::wcstoull(argv[2], nullptr, 10)));
    ::SetEvent(h);
    return 0;
  }
  if (mode == L"report" && argc >= 4) {
    wchar_t cwd[MAX_PATH * 4];
    ::GetCurrentDirectoryW(MAX_PATH * 4, cwd);
    std::string text = utf8(cwd) + "\n";
    for (int i = 4; i < argc; ++i) text += utf8(argv[i]) + "|";
    FILE* f = ::_wfopen(argv[2], L"wb");
    if (!f) return 101;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return static_cast<int>(std::wcstol(argv[3], nullptr, 10));
  }
  return 102;
}
