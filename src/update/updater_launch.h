#pragma once
// Starting the updater program from the update dialog, and telling the user
// when it could not be started at all.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/messages.h"
#include "lang/lang_table.h"
#include "common/program_launcher.h"

namespace update {

// Error: followed by the updater's path.
inline constexpr int kEntryUpdaterNotStarted = 1041;

// Error: a file the update needs is missing; followed by the path where it belongs.
inline constexpr int kEntryUpdateFileMissing = 1042;

// Runs the updater and waits for it.
using LaunchUpdater = std::function<common::LaunchResult(const std::filesystem::path& program)>;

// The shell's program launcher: no parameters, normal window, run in the
// directory that holds the program.
common::LaunchResult launch_updater(const std::filesystem::path& program);

// Entry 1041 followed by the program path.
std::string updater_not_started_text(const lang::LangTable& lang,
                                     const std::filesystem::path& program);

// Entry 1042 followed by the path, one line per missing file.
std::string missing_files_text(const lang::LangTable& lang,
                               const std::vector<std::filesystem::path>& missing);

// The update session's `start_updater`: runs `launch` and, when nothing could
// be started, shows updater_not_started_text as an error. How a started
// updater ends is not evaluated. `last` (optional) receives the launch result.
std::function<void(const std::filesystem::path&)> reporting_start_updater(
    LaunchUpdater launch, common::Messenger& messenger, const lang::LangTable& lang,
    common::LaunchResult* last = nullptr);

}  // namespace update
