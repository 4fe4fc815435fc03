/*
 * Lists the serial devices present on a POSIX system. Every /dev name in the ttyS, ttyUSB or
 * ttyACM families is collected with its family index and number, then sorted. Each is then judged
 * by its sysfs entry, and the device node is opened only when no such entry exists.
 * SerialProbeDirs supplies both directories.
 */
#include "update/serial_ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <system_error>

#include "common/file_io.h"
#include "common/int_conv.h"
#include "common/text.h"

namespace update {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};

struct Candidate {
  int family;
  long number;
  std::string name;
};

// Family index and number of a name like "ttyUSB12"; false for other names.
bool classify(const std::string& name, int& family, long& number) {
  for (int f = 0; f < static_cast<int>(std::size(kFamilies)); ++f) {
    std::string_view prefix = kFamilies[f];
    if (!common::starts_with(name, prefix)) continue;
    std::string_view digits = std::string_view(name).substr(prefix.size());
    // An empty suffix, or one longer than six digits, rejects the name, so "ttyS" and
    // "ttyUSB1234567" are skipped.
    if (digits.empty() || digits.size() > 6) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return false;
    family = f;
    number = common::to_int_def(digits, 0);
    return true;
  }
  return false;
}

enum class SysfsVerdict { NoEntry, Real, NotReal };

SysfsVerdict sysfs_verdict(const fs::path& entry) {
  std::error_code ec;
  if (!fs::exists(entry, ec)) return SysfsVerdict::NoEntry;
  if (!fs::exists(entry / "device", ec)) return SysfsVerdict::NotReal;
  // Serial-core ports report their UART type; 0 means no UART was found.
  common::ReadResult type = common::read_file(entry / "type", 64);
  // A missing or unreadable type file leaves the port Real; only a type that reads as 0 rejects
  // it.
  if (type.ok() && common::to_int_def(common::trim(type.data), -1) == 0)
    return SysfsVerdict::NotReal;
  return SysfsVerdict::Real;
}

bool opens(const fs::path& device) {
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  // EACCES, EBUSY and EPERM mean the node exists but cannot be used by this process, so it still
  // counts; any other error means absent.
  return errno == EACCES || errno == EBUSY || errno == EPERM;
}

}  // namespace

std::vector<SerialPort> list_serial_ports(const SerialProbeDirs& dirs) {
  std::vector<Candidate> candidates;
  std::error_code ec;
  // The error_code overloads are used, so a missing or unreadable /dev yields no candidates
  // instead of throwing.
  for (fs::directory_iterator it(dirs.dev, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    Candidate c{0, 0, name};
    if (classify(name, c.family, c.number)) candidates.push_back(std::move(c));
  }
  // Sorting by the parsed number puts ttyS2 before ttyS10.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    if (a.family != b.family) return a.family < b.family;
    return a.number < b.number;
  });

  std::vector<SerialPort> ports;
  for (const Candidate& c : candidates) {
    const fs::path device = dirs.dev / c.name;
    bool present = false;
    switch (sysfs_verdict(dirs.sys_class_tty / c.name)) {
      case SysfsVerdict::Real:
        present = true;
        break;
      case SysfsVerdict::NotReal:
        present = false;
        break;
      case SysfsVerdict::NoEntry:
        present = opens(device);
        break;
    }
    if (present) ports.push_back({c.name, device.string()});
  }
  return ports;
}

}  // namespace update
