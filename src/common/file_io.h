#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Reads a whole regular file. Only "no such file" counts as Missing: a link
// loop, a path component that may not be entered, a missing read permission
// and anything that is not a regular file (directory, FIFO, device, socket)
// is Unreadable with the reason. Never blocks on a FIFO or a device.
ReadResult read_file(const fs::path& path, std::size_t max_size = kMaxInputFileSize);

struct WriteResult {
  bool ok = true;
  std::string file;    // the file that could not be written
  std::string reason;  // the system's reason
};

// Replaces `path` atomically: writes a temporary file in the same directory,
// flushes it to disk and renames it over the old file. On any failure the old
// file is left as it was and the temporary file is removed.
// A new file gets the mode the umask gives; a replaced file keeps its mode and,
// where allowed, its owner and group. A file without any write permission is
// not replaced. When the directory refuses a new entry but the file itself is
// writable, the file is rewritten in place. Temporaries left by an interrupted
// earlier save of the same file are removed first.
WriteResult write_file_atomic(const fs::path& path, std::string_view data);

// Writes several files as one set: every new content is written to its
// temporary before any old file is replaced, so a failure while writing
// leaves all old files as they were. One result per file, in order.
std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files);

// Name prefix and suffix length of the temporaries of `path`: "." + name + ".XXXXXX".
bool is_temporary_of(const fs::path& path, std::string_view entry_name);

bool is_directory(const fs::path& path);
bool exists(const fs::path& path);

}  // namespace common
