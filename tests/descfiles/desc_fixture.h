#pragma once
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

#ifdef _WIN32
// The C runtime's environment under the POSIX names.
inline int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
inline std::time_t timegm(std::tm* t) { return ::_mkgmtime(t); }
#endif

namespace desctest {

namespace fs = std::filesystem;

// 15 January 2024, 15:07:09 in UTC, the moment the fixtures were written for.
inline constexpr const char* kEpoch = "1705331229";

// Every writer run in these tests is stamped with kEpoch in UTC.
struct FixedClock {
  FixedClock() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    ::setenv("SOURCE_DATE_EPOCH", kEpoch, 1);
  }
  ~FixedClock() { ::unsetenv("SOURCE_DATE_EPOCH"); }
};

inline std::string fixture(const std::string& name) {
  return testing_support::read_bytes(fs::path(CF_TEST_DATA_DIR) / name);
}

inline std::string script(const std::string& name) {
  return (fs::path(CF_TEST_DATA_DIR).parent_path() / name).string();
}

inline std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs one of the Python readers beside the tests on a file; its exit status,
// its output in `out`.
inline int run_reader(const std::string& reader, const fs::path& file, std::string& out) {
  return testing_support::run_capture(
      "/usr/bin/python3 " + desctest::quoted(script(reader)) + " " + desctest::quoted(file), out);
}

// A project directory "Plant" in a temporary directory.
struct Project {
  testing_support::TempDir tmp;
  fs::path dir = tmp / "Plant";
  Project() { fs::create_directories(dir); }
  void put(const std::string& file, const std::string& text) const {
    testing_support::write_bytes(dir / file, text);
  }
  fs::path out(const std::string& name) const { return tmp / name; }
};

}  // namespace desctest
