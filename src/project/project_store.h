#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/project_files.h"

namespace project {

namespace fs = std::filesystem;

// The file set lives in the ground floor, where the application state reads it.
using common::make_files;
using common::project_dir;
using common::ProjectFiles;

// Outcome of the New dialog's checks, in their order; the value is the
// language entry of the message, 0 on success.
enum class CreateResult { Ok = 0, EmptyName = 107, Exists = 106, Failed = 105 };

// Why a name was refused, for the message after the entry's text.
struct CreateRefusal {
  enum class Reason { None, Empty, Character, TooLong, Taken, System };
  Reason reason = Reason::None;
  // Character: the character as shown ("/", or "0x09" for a control
  // character); Taken: the configuration that holds the name; System: the
  // file system's own message.
  std::string detail;
  int limit = 0;  // TooLong: the longest name the file system takes
};

// Creates the configuration directory `dir_projects`/name and its `bin`.
// Checks in order: a name that is empty or only blanks, an existing directory
// of that name or of the same name in other letter case (the two would be one
// folder on Windows and other case-insensitive file systems), a character no
// name may hold (path separators, control characters, and on Windows the
// characters it refuses), a name longer than the file system takes, then the
// creation. `why`, when given, receives the reason of a refusal.
CreateResult create_project(const fs::path& dir_projects, const std::string& name,
                            CreateRefusal* why = nullptr);

// Directories of `dir_projects` in the order the file system lists them,
// leaving out hidden ones; empty when the directory is missing or unreadable.
std::vector<std::string> list_projects(const fs::path& dir_projects);

// The line the Open dialog preselects for the current name: the line of that
// exact name, else the first one equal to it with a-z folded (a folder whose
// letter case changed), else the first line; -1 for an empty list.
int preselect_project(const std::vector<std::string>& list, const std::string& current);

}  // namespace project
