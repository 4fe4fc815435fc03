#pragma once
// One update at a time per program folder: the update path (compile, the
// updater's parameter file, the updater run) holds an exclusive lock on a
// lock file beside the program, so that two updates never read each other's
// Ethernet_Update.xml. The system drops the lock when its holder ends,
// however it ends.

#include <filesystem>
#include <functional>
#include <string>

#include "common/file_io.h"
#include "common/messages.h"
#include "lang/lang_table.h"

namespace update {

inline constexpr const char* kUpdateLockFileName = ".Ethernet_Update.lock";
// Warning shown before an update waits for another one of the same folder.
inline constexpr int kEntryUpdateWaits = 1038;
// Error: another update holds the folder and this one does not wait; followed by the folder.
inline constexpr int kEntryUpdateRunning = 1039;
// Error: the bank pair was left mixed by an interrupted compile; followed by the bin folder.
inline constexpr int kEntryBanksInterrupted = 1025;

std::filesystem::path update_lock_path(const std::filesystem::path& dir_program);

enum class FolderLock { Locked, Busy, Failed };

// Takes the update lock of `dir_program` into `lock`. When another update
// holds it: Busy without `wait`; with `wait`, `on_wait` runs once and the
// call returns when the other update has ended. Failed when the lock file
// cannot be made (`failure` then names it and the reason): the program
// folder takes no file, so the parameter file's write fails and is reported.
FolderLock lock_program_folder(common::FileLock& lock, const std::filesystem::path& dir_program,
                               bool wait, const std::function<void()>& on_wait,
                               common::WriteResult& failure);

// The windows' way: entry 1038 as a warning, then the wait. Failed is left
// to the caller (`failure` names the lock file and the reason).
FolderLock lock_program_folder_waiting(common::FileLock& lock,
                                       const std::filesystem::path& dir_program,
                                       common::Messenger& messenger, const lang::LangTable& lang,
                                       common::WriteResult& failure);

}  // namespace update
