/*
 * Runs the updater in its own folder and builds the error texts the update session shows.
 * reporting_start_updater wraps any launcher into the session's start_updater callback, which
 * shows the not-started text when the launch reports nothing started.
 */
#include "update/updater_launch.h"

#include <utility>

namespace update {

common::LaunchResult launch_updater(const std::filesystem::path& program) {
  // The updater reads Ethernet_Update.xml from its current directory: it runs
  // in the program directory, wherever the configurator was started from.
  return common::Start_Program(program.string(), std::string(), false,
                               program.parent_path().string());
}

std::string updater_not_started_text(const lang::LangTable& lang,
                                     const std::filesystem::path& program) {
  return lang.text(kEntryUpdaterNotStarted) + program.string();
}

std::string missing_files_text(const lang::LangTable& lang,
                               const std::vector<std::filesystem::path>& missing) {
  // Newlines go only between entries, so an empty list gives an empty string and there is no
  // trailing newline.
  std::string text;
  for (const auto& f : missing) {
    if (!text.empty()) text += "\n";
    text += lang.text(kEntryUpdateFileMissing) + f.string();
  }
  return text;
}

std::function<void(const std::filesystem::path&)> reporting_start_updater(
    LaunchUpdater launch, common::Messenger& messenger, const lang::LangTable& lang,
    common::LaunchResult* last) {
  // The launcher is moved into the lambda, but messenger and lang are captured by reference and
  // must outlive the returned function.
  return
      [launch = std::move(launch), &messenger, &lang, last](const std::filesystem::path& program) {
        // With no launch function, a default-constructed LaunchResult takes its place.
        common::LaunchResult r = launch ? launch(program) : common::LaunchResult{};
        // last is filled before any message is shown, so the caller gets the result whether or not
        // the error appears.
        if (last) *last = r;
        if (!r.started) messenger.error(updater_not_started_text(lang, program));
      };
}

}  // namespace update
