#pragma once
// Inside the file layer only: the platform's half of a save. write_files_atomic
// (file_io.cpp) stages every file, then commits them; file_io_posix.cpp and
// file_io_win.cpp say how.
#include <string>
#include <string_view>

#include "common/file_io.h"

namespace common::detail {

inline constexpr std::size_t kTempSuffixLength = 6;
inline constexpr char kTempAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// kTempSuffixLength characters of kTempAlphabet, different at each call.
std::string random_suffix();

// One file of a set being written: its new content sits in `temp` (or, when
// the directory takes no new entry, is written over the file at commit).
struct Staged {
  fs::path path;
  std::string_view data;
  std::string temp;  // UTF-8
  bool in_place = false;
};

// Checks the target and writes the new content to a fresh temporary.
WriteResult stage(const fs::path& path, std::string_view data, Staged& s);
// Replaces the old file with the staged content.
WriteResult commit(Staged& s);
// Removes the temporary, if any.
void discard(Staged& s);

}  // namespace common::detail
