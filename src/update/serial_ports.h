#pragma once
// The serial ports present on this computer, for the update dialog's serial mode.

#include <filesystem>
#include <string>
#include <vector>

namespace update {

struct SerialPort {
  std::string name;    // "ttyS0", "ttyUSB0", "ttyACM0"; "COM3" on Windows
  std::string device;  // "/dev/ttyS0"; "\\.\COM3" on Windows
};

// Where to look; tests point these at temporary directories.
struct SerialProbeDirs {
  std::filesystem::path dev = "/dev";
  std::filesystem::path sys_class_tty = "/sys/class/tty";
};

// `update_ComPort`: the serial devices ttyS<n>, ttyUSB<n> and ttyACM<n> that
// are present, ordered by family (ttyS, ttyUSB, ttyACM) and then by number.
// A device is present when its sysfs entry says so (it has a "device" link and,
// for serial-core ports, a "type" other than 0, the unknown UART). Only a
// device without any sysfs entry is opened (non-blocking, no controlling
// terminal) and counts when the open succeeds or is refused as busy or not
// permitted, i.e. the port exists but is in use or protected.
// On Windows: COM1 to COM256 in order, each present when it opens or is
// refused as in use or not permitted; `dirs` is not used there.
std::vector<SerialPort> list_serial_ports(const SerialProbeDirs& dirs = {});

}  // namespace update
