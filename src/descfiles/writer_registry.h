#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "descfiles/desc_outcome.h"
#include "project/project_store.h"

namespace descfiles {

// Entries of the questions and messages.
inline constexpr int kEntryEdeOverwrite = 70;
inline constexpr int kEntryGsdmlOverwrite = 911;
inline constexpr int kEntryGsdOverwrite = 1103;
inline constexpr int kEntryGsdNoParameters = 1104;
inline constexpr int kEntryMibOverwrite = 1105;

// A name the user completes: the writer composes the whole file name from the
// user's part, and the save dialog or the command line only chooses the
// directory.
struct ComposedName {
  // Today's file name for a user part.
  std::string (*compose)(const std::string& user_part);
  // A user part with a character a file name cannot hold is refused with this
  // entry, followed by the character.
  int bad_user_part_entry;
};

// One description file: what it reads, what it checks before anything is
// asked, how its file is named and written. The main window's save action and
// the command line's command are both made from it.
struct DescWriter {
  const char* name;   // command name
  const char* title;  // "PROFIBUS GSD file": what the help says is written
  // The project files it reads.
  std::vector<std::filesystem::path project::ProjectFiles::*> inputs;
  // A project without this file is refused with `missing_required_entry`
  // before a target is chosen (nullptr: nothing is required).
  std::filesystem::path project::ProjectFiles::*required = nullptr;
  int missing_required_entry = 0;
  // The target from the name chosen in the save dialog or given as OUT; nullptr
  // when the name is composed.
  std::string (*target_name)(const std::string& chosen) = nullptr;
  const ComposedName* composed = nullptr;
  // The save dialog's filter and default extension. For a composed name the
  // filter is followed by the name.
  const char* filter;
  const char* default_ext;
  // The question before an existing file is replaced (0: replaced unasked),
  // and whether it offers Cancel as well.
  int overwrite_entry = 0;
  bool overwrite_with_cancel = false;
  // Reads the project, checks it and writes `target`.
  Outcome (*write)(const std::filesystem::path& project_dir, const std::string& project_name,
                   const std::filesystem::path& target);
  // The rest of the help text, after what is written and from which files.
  const char* help;
  int help_order;  // position in the command line's help
};

// Every description file, in the order of the help.
const std::vector<DescWriter>& desc_writers();
// The writer of that command name; the registry holds each name it is asked for.
const DescWriter& desc_writer(std::string_view name);

// The file name of a project file the writer reads ("ParGen.xml").
std::string input_file_name(std::filesystem::path project::ProjectFiles::*file);

}  // namespace descfiles
