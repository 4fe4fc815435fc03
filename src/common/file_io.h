#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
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
// writable, the file is rewritten in place (not atomic: an interruption leaves
// it torn); a symbolic link, or a file with further hard links, is then
// refused, never written through. Temporaries left by an interrupted earlier
// save of the same file are removed first; a temporary that a live writer
// still holds is left alone.
WriteResult write_file_atomic(const fs::path& path, std::string_view data);

// Writes several files as one set: every new content is written to its
// temporary before any old file is replaced, so a failure while writing
// leaves all old files as they were. One result per file, in order.
std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files);

// State of a set of files written with a marker (below).
enum class SetState {
  Complete,     // no marker: the last write of the set ran to its end
  Writing,      // a live writer is replacing the files right now
  Interrupted,  // a marker was left: the files may come from two writes
};

// Writes the set as above, and keeps the file `marker` on disk from before the
// first old file is replaced until after the last one is: a marker left
// behind (a kill, a power cut, a replace that failed) tells that the files may
// not belong together. Writers of one set take turns at replacing. The next
// write of the set removes the marker again.
std::vector<WriteResult> write_files_atomic(
    const std::vector<std::pair<fs::path, std::string_view>>& files, const fs::path& marker);

// The state of a set written with `marker`; with `wait`, a write in progress
// is waited for and the state after it is returned.
SetState file_set_state(const fs::path& marker, bool wait = true);

// Removes from `dir` the temporaries that interrupted saves left for files
// whose name `is_target` accepts: for names that change from one save to the
// next (dated names), whose temporaries the next save would not find. A
// temporary that a live writer holds is left alone.
void remove_stale_temporaries(const fs::path& dir,
                              const std::function<bool(std::string_view)>& is_target);

// An exclusive lock on a lock file, held until release or destruction (and
// released by the system when the process ends, however it ends).
class FileLock {
 public:
  enum class Outcome { Locked, Busy, Failed };
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Creates `file` if needed and takes the lock; Busy when another holds it
  // and `wait` is false. Failed with `reason()` when the file cannot be made.
  Outcome acquire(const fs::path& file, bool wait);
  void release();
  bool held() const { return fd_ >= 0 || handle_ != nullptr; }
  const std::string& reason() const { return reason_; }

 private:
  int fd_ = -1;
  void* handle_ = nullptr;
  std::string reason_;
};

// Name prefix and suffix length of the temporaries of `path`: "." + name + ".XXXXXX".
bool is_temporary_of(const fs::path& path, std::string_view entry_name);

bool is_directory(const fs::path& path);
bool exists(const fs::path& path);

}  // namespace common
