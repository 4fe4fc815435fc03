#include "common/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <random>

#include "common/file_io_stage.h"

// What both platforms share; file_io_posix.cpp and file_io_win.cpp read,
// stage and commit.
namespace common {

namespace detail {

std::string random_suffix() {
  thread_local std::mt19937_64 gen([] {
    std::random_device rd;
    const auto t = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
    const auto pid = static_cast<std::uint64_t>(::GetCurrentProcessId());
#else
    const auto pid = static_cast<std::uint64_t>(::getpid());
#endif
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ t ^ pid;
  }());
  std::string s(kTempSuffixLength, 'A');
  for (char& c : s) c = kTempAlphabet[gen() % (sizeof kTempAlphabet - 1)];
  return s;
}

}  // namespace detail

using detail::kTempAlphabet;
using detail::kTempSuffixLength;

bool is_temporary_of(const fs::path& path, std::string_view entry_name) {
  const std::string prefix = "." + path.filename().string() + ".";
  if (entry_name.size() != prefix.size() + kTempSuffixLength || entry_name.substr(0, prefix.size()) != prefix)
    return false;
  for (char c : entry_name.substr(prefix.size()))
    if (!std::strchr(kTempAlphabet, c) || c == '\0') return false;
  return true;
}

WriteResult write_file_atomic(const fs::path& path, std::string_view data) {
  return write_files_atomic({{path, data}}).front();
}

std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files) {
  using detail::discard;
  std::vector<WriteResult> results(files.size());
  std::vector<detail::Staged> staged(files.size());
  auto not_written = [&](std::size_t from, const std::string& because) {
    for (std::size_t j = from; j < files.size(); ++j) {
      discard(staged[j]);
      results[j] = {false, files[j].first.string(), "not written, because " + because + " could not be written"};
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    results[i] = detail::stage(files[i].first, files[i].second, staged[i]);
    if (!results[i].ok) {
      for (std::size_t j = 0; j < i; ++j) {
        discard(staged[j]);
        results[j] = {false, files[j].first.string(),
                      "not written, because " + files[i].first.string() + " could not be written"};
      }
      not_written(i + 1, files[i].first.string());
      return results;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    results[i] = detail::commit(staged[i]);
    if (!results[i].ok) {
      not_written(i + 1, files[i].first.string());
      break;
    }
  }
  return results;
}

bool is_directory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace common
