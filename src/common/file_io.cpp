/*
 * Names the temporaries of atomic writes, with a random suffix and a matching test for leftover
 * ones, and sequences set writes through the platform's detail functions. write_set stages every
 * file first, then holds the optional marker, then commits in input order, filling one result per
 * file.
 */
#include "common/file_io.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>

#include "common/file_io_stage.h"

// What both platforms share; file_io_posix.cpp and file_io_win.cpp read,
// stage and commit.
namespace common {

namespace detail {

std::string random_suffix() {
  // The generator is seeded once per thread from the random device, the steady clock and the
  // process id, so writers started together draw different suffixes.
  thread_local std::mt19937_64 gen([] {
    std::random_device rd;
    const auto t =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#ifdef _WIN32
    const auto pid = static_cast<std::uint64_t>(::GetCurrentProcessId());
#else
    const auto pid = static_cast<std::uint64_t>(::getpid());
#endif
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd() ^ t ^ pid;
  }());
  std::string s(kTempSuffixLength, 'A');
  // The divisor leaves the alphabet's terminating null out of the draw.
  for (char& c : s) c = kTempAlphabet[gen() % (sizeof kTempAlphabet - 1)];
  return s;
}

}  // namespace detail

using detail::kTempAlphabet;
using detail::kTempSuffixLength;

bool is_temporary_of(const fs::path& path, std::string_view entry_name) {
  const std::string prefix = "." + path.filename().string() + ".";
  // For "a.txt" the name must be ".a.txt." followed by exactly kTempSuffixLength alphabet
  // characters.
  if (entry_name.size() != prefix.size() + kTempSuffixLength ||
      entry_name.substr(0, prefix.size()) != prefix)
    return false;
  for (char c : entry_name.substr(prefix.size()))
    if (!std::strchr(kTempAlphabet, c) || c == '\0') return false;
  return true;
}

WriteResult write_file_atomic(const fs::path& path, std::string_view data) {
  return write_files_atomic({{path, data}}).front();
}

namespace {

std::vector<WriteResult> write_set(const std::vector<std::pair<fs::path, std::string_view>>& files,
                                   const fs::path* marker_path) {
  using detail::discard;
  std::vector<WriteResult> results(files.size());
  std::vector<detail::Staged> staged(files.size());
  // Fails every file from `from` on, naming the file that stopped the set.
  auto not_written = [&](std::size_t from, const std::string& because) {
    for (std::size_t j = from; j < files.size(); ++j) {
      discard(staged[j]);
      results[j] = {false, files[j].first.string(),
                    "not written, because " + because + " could not be written"};
    }
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The first staging failure discards every staged temporary and fails the whole set before
    // anything is replaced.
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
  // The marker exists from before the first replace until after the last;
  // it names the files of the set.
  // A folder that takes no new file has no room for the marker either: its
  // files are rewritten in place, which no marker makes safe.
  detail::Marker marker;
  bool marked = marker_path != nullptr;
  if (marked) {
    marker.path = *marker_path;
    std::string names;
    for (const auto& f : files) names += f.first.filename().string() + "\n";
    const WriteResult m = detail::hold_marker(marker, names);
    const bool in_place = std::any_of(staged.begin(), staged.end(),
                                      [](const detail::Staged& s) { return s.in_place; });
    if (!m.ok && in_place) {
      marked = false;
    } else if (!m.ok) {
      // With no marker and no in-place file, nothing is replaced and every file fails with the
      // marker's reason.
      for (std::size_t j = 0; j < files.size(); ++j) {
        discard(staged[j]);
        results[j] = {false, files[j].first.string(),
                      "not written, because " + m.file + " could not be written: " + m.reason};
      }
      return results;
    }
  }
  bool all = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    results[i] = detail::commit(staged[i]);
    // Commits stop at the first failure: with three files where the second fails, the first stays
    // replaced and the third is discarded. Only a failure at the first commit counts as leaving
    // the set whole.
    if (!results[i].ok) {
      not_written(i + 1, files[i].first.string());
      // Files before this one are replaced already: the marker stays, so the
      // set is known to be mixed.
      all = i == 0;
      break;
    }
  }
  // Only a marker this call holds is released, and the release is told whether the set ended
  // whole.
  if (marked) detail::release_marker(marker, all);
  return results;
}

}  // namespace

std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files) {
  return write_set(files, nullptr);
}

std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files, const fs::path& marker) {
  return write_set(files, &marker);
}

SetState file_set_state(const fs::path& marker, bool wait) {
  return detail::marker_state(marker, wait);
}

bool is_directory(const fs::path& path) {
  std::error_code ec;
  // The error_code overload turns a failure such as a permission error into false instead of an
  // exception.
  return fs::is_directory(path, ec);
}

bool exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace common
