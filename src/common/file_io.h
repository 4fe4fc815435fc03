#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace common {

namespace fs = std::filesystem;

struct ReadResult {
  enum class Status { Ok, Missing, Unreadable, TooLarge };
  Status status = Status::Missing;
  std::string data;
  std::string reason;  // for Unreadable / TooLarge
  bool ok() const { return status == Status::Ok; }
};

// Files larger than this are refused rather than read into memory.
inline constexpr std::size_t kMaxInputFileSize = 64u * 1024u * 1024u;

ReadResult read_file(const fs::path& path, std::size_t max_size = kMaxInputFileSize);

struct WriteResult {
  bool ok = true;
  std::string file;    // the file that could not be written
  std::string reason;  // the system's reason
};

// Replaces `path` atomically: writes a temporary file in the same directory,
// flushes it to disk and renames it over the old file. On any failure the old
// file is left as it was and the temporary file is removed.
WriteResult write_file_atomic(const fs::path& path, std::string_view data);

bool is_directory(const fs::path& path);
bool exists(const fs::path& path);

}  // namespace common
