#include "update/serial_ports.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdlib>

#include "support/temp_dir.h"

using testing_support::TempDir;
using testing_support::write_bytes;

namespace fs = std::filesystem;

namespace {

#ifndef _WIN32
// A sysfs tty entry: with a "device" link when real hardware stands behind it,
// and a "type" file for serial-core ports.
void sys_entry(const fs::path& sys, const std::string& name, bool device, const char* type) {
  fs::create_directories(sys / name);
  if (device) fs::create_directory_symlink(sys, sys / name / "device");
  if (type) write_bytes(sys / name / "type", type);
}

TEST(SerialPorts, ListsPresentPortsInOrder) {
  TempDir tmp;
  const fs::path dev = tmp / "dev";
  const fs::path sys = tmp / "sys";
  fs::create_directories(dev);
  fs::create_directories(sys);
  // Device nodes stand in as regular files, which open.
  for (const char* n : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyS4", "ttyUSB0", "ttyACM1",
                        "ttyACM0", "ttyS3x", "ttyUSB", "tty0", "console", "ttyAMA0"})
    write_bytes(dev / n, "");
  fs::create_symlink(tmp / "nowhere", dev / "ttyS6");  // no sysfs entry, open fails
  fs::create_directory(dev / "ttyS7");                 // no sysfs entry, not a device

  sys_entry(sys, "ttyS0", true, "4\n");     // 16550A found
  sys_entry(sys, "ttyS1", true, "0\n");     // no UART behind the legacy port: not opened
  sys_entry(sys, "ttyS2", false, nullptr);  // virtual
  sys_entry(sys, "ttyS10", true, "4\n");
  sys_entry(sys, "ttyUSB0", true, nullptr);  // USB adapters have no type
  sys_entry(sys, "ttyACM0", true, nullptr);
  sys_entry(sys, "ttyACM1", true, nullptr);
  // ttyS4, ttyS6 and ttyS7 have no sysfs entry: they count when they open.

  std::vector<update::SerialPort> ports = update::list_serial_ports({dev, sys});
  std::vector<std::string> names;
  for (const auto& p : ports) {
    names.push_back(p.name);
    EXPECT_EQ(p.device, (dev / p.name).string());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ttyS0", "ttyS4", "ttyS10", "ttyUSB0", "ttyACM0",
                                             "ttyACM1"}));
}

TEST(SerialPorts, MissingDirectoriesGiveAnEmptyList) {
  TempDir tmp;
  EXPECT_TRUE(update::list_serial_ports({tmp / "no_dev", tmp / "no_sys"}).empty());
}

TEST(SerialPorts, ThisSystemsPortsAreCharacterDevices) {
  for (const auto& p : update::list_serial_ports()) {
    struct stat st {};
    ASSERT_EQ(::stat(p.device.c_str(), &st), 0) << p.device;
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << p.device;
  }
}

#else
TEST(SerialPorts, PosixProbe) {
  GTEST_SKIP() << "/dev and sysfs do not exist on Windows; COM ports are probed by name";
}

// Under Wine the test run maps COM ports to Unix devices (see scripts/test):
// CF_TEST_COM_PRESENT names one that opens, CF_TEST_COM_BUSY one that another
// handle holds open here.
TEST(SerialPorts, ComPortsProbedByName) {
  const char* present = std::getenv("CF_TEST_COM_PRESENT");
  if (!present) GTEST_SKIP() << "no COM port mapped for the test (CF_TEST_COM_PRESENT)";
  const std::string busy_name =
      std::getenv("CF_TEST_COM_BUSY") ? std::getenv("CF_TEST_COM_BUSY") : "";
  HANDLE busy = INVALID_HANDLE_VALUE;
  if (!busy_name.empty()) {
    const std::wstring dev = L"\\\\.\\" + std::wstring(busy_name.begin(), busy_name.end());
    busy = ::CreateFileW(dev.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                         nullptr);
    ASSERT_NE(busy, INVALID_HANDLE_VALUE) << busy_name;
  }
  const auto ports = update::list_serial_ports();
  if (busy != INVALID_HANDLE_VALUE) ::CloseHandle(busy);
  std::vector<std::string> names;
  for (const auto& p : ports) {
    names.push_back(p.name);
    EXPECT_EQ(p.device, "\\\\.\\" + p.name);
  }
  EXPECT_NE(std::find(names.begin(), names.end(), present), names.end()) << present;
  if (!busy_name.empty()) {
    EXPECT_NE(std::find(names.begin(), names.end(), busy_name), names.end()) << busy_name;
  }
  // In number order, COM2 before COM10.
  for (std::size_t i = 1; i < ports.size(); ++i)
    EXPECT_LT(std::stoi(ports[i - 1].name.substr(3)), std::stoi(ports[i].name.substr(3)));
}
#endif  // _WIN32

}  // namespace
