// Serial ports on Windows: COM1 to COM256, probed by name.
#include <windows.h>

#include <string>

#include "update/serial_ports.h"

namespace update {

std::vector<SerialPort> list_serial_ports(const SerialProbeDirs& /*dirs*/) {
  std::vector<SerialPort> ports;
  for (int n = 1; n <= 256; ++n) {
    const std::string name = "COM" + std::to_string(n);
    const std::wstring device = L"\\\\.\\COM" + std::to_wstring(n);
    HANDLE h = ::CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    bool present = false;
    if (h != INVALID_HANDLE_VALUE) {
      ::CloseHandle(h);
      present = true;
    } else {
      // In use by another program, or not ours to open: the port is there.
      DWORD err = ::GetLastError();
      present = err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_BUSY;
    }
    if (present) ports.push_back({name, "\\\\.\\" + name});
  }
  return ports;
}

}  // namespace update
