/*
 * Takes the exclusive update lock file beside the program. A non-blocking attempt comes first;
 * only when another holder makes it Busy and the caller waits does the callback run, followed by a
 * blocking attempt. The waiting variant always waits and turns the callback into a warning
 * message.
 */
#include "update/update_lock.h"

namespace update {

std::filesystem::path update_lock_path(const std::filesystem::path& dir_program) {
  return dir_program / kUpdateLockFileName;
}

FolderLock lock_program_folder(common::FileLock& lock, const std::filesystem::path& dir_program,
                               bool wait, const std::function<void()>& on_wait,
                               common::WriteResult& failure) {
  const std::filesystem::path file = update_lock_path(dir_program);
  // The first attempt never blocks, so on_wait can run before a waiting caller stalls; otherwise
  // that caller would block with nothing shown.
  common::FileLock::Outcome o = lock.acquire(file, false);
  if (o == common::FileLock::Outcome::Busy && wait) {
    if (on_wait) on_wait();
    // Whatever this second attempt returns replaces the first outcome and goes through the switch
    // below.
    o = lock.acquire(file, true);
  }
  switch (o) {
    case common::FileLock::Outcome::Locked:
      return FolderLock::Locked;
    case common::FileLock::Outcome::Busy:
      return FolderLock::Busy;
    case common::FileLock::Outcome::Failed:
      break;
  }
  // Only Failed reaches this point. On Locked or Busy, failure is left as the caller passed it.
  failure = {false, file.string(), lock.reason()};
  return FolderLock::Failed;
}

FolderLock lock_program_folder_waiting(common::FileLock& lock,
                                       const std::filesystem::path& dir_program,
                                       common::Messenger& messenger, const lang::LangTable& lang,
                                       common::WriteResult& failure) {
  // The warning text is looked up only when on_wait runs, that is, after a Busy first attempt.
  return lock_program_folder(
      lock, dir_program, true, [&] { messenger.warning(lang.text(kEntryUpdateWaits)); }, failure);
}

}  // namespace update
