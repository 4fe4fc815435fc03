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

// Creates the configuration directory `dir_projects`/name and its `bin`.
// Checks in order: empty name, an existing directory of that name, then the
// creation. Names that would not make one new directory right below
// `dir_projects` (a path separator) are refused like a name the file system
// rejects.
CreateResult create_project(const fs::path& dir_projects, const std::string& name);

// Directories of `dir_projects` in the order the file system lists them,
// leaving out hidden ones; empty when the directory is missing or unreadable.
std::vector<std::string> list_projects(const fs::path& dir_projects);

// The line the Open dialog preselects for the current name (a-z folded), the
// first line when there is no match, -1 for an empty list.
int preselect_project(const std::vector<std::string>& list, const std::string& current);

}  // namespace project
