#pragma once
// Inside the file layer only: the platform's half of a save. write_files_atomic
// (file_io.cpp) stages every file, then commits them; file_io_posix.cpp and
// file_io_win.cpp say how.
#include <string>
#include <string_view>

#include "common/file_io.h"

namespace common::detail {

inline constexpr std::size_t kTempSuffixLength = 6;
inline constexpr char kTempAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// kTempSuffixLength characters of kTempAlphabet, different at each call.
std::string random_suffix();

// One file of a set being written: its new content sits in `temp` (or, when
// the directory takes no new entry, is written over the file at commit).
struct Staged {
  fs::path path;
  std::string_view data;
  std::string temp;  // UTF-8
  bool in_place = false;
  // The open temporary, held (and on POSIX locked) until commit or discard:
  // while it is held, no other writer takes the temporary for a stale one.
  int fd = -1;             // POSIX
  void* handle = nullptr;  // Windows
};

// A marker file held open and locked while a set of files is replaced.
struct Marker {
  fs::path path;
  int fd = -1;             // POSIX
  void* handle = nullptr;  // Windows
};

// Creates `m.path` (or opens the one another writer holds), waits for its
// exclusive lock, and writes `content` into it, flushed to disk. The marker
// is empty until it is locked, so an empty marker never means an interrupted
// set: nothing is replaced before the content is on disk.
WriteResult hold_marker(Marker& m, std::string_view content);
// Removes the marker file (when `remove`) and releases the lock.
void release_marker(Marker& m, bool remove);
// Whether the marker exists, and whether a live writer holds it.
SetState marker_state(const fs::path& marker, bool wait);

// Checks the target and writes the new content to a fresh temporary.
WriteResult stage(const fs::path& path, std::string_view data, Staged& s);
// Replaces the old file with the staged content.
WriteResult commit(Staged& s);
// Removes the temporary, if any.
void discard(Staged& s);

}  // namespace common::detail
