#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "lang/lang_table.h"
#include "common/project_files.h"
#include "common/row_copy_buffer.h"
#include "app/settings.h"

namespace app {

namespace fs = std::filesystem;

// Application state for the whole run, owned by the main window and read by
// the dialogs.
struct AppState {
  fs::path Dir_Program;
  fs::path Dir_Master;
  fs::path Dir_Projects;
  fs::path Dir_Language;
  std::string Active_Project;
  fs::path Active_Project_Dir;  // empty while no configuration is active
  common::ProjectFiles files;
  ConfSettings Conf_Settings;
  lang::LangTable Lang_Table;
  // Update dialog choices, kept for the run only.
  int update_option = 0;
  bool update_read_back = true;
  // Program-wide buffer of the last copied rule-table row.
  common::RowCopyBuffer row_copy_buffer;

  bool has_project() const { return !Active_Project_Dir.empty(); }
  const std::string& text(int entry) const { return Lang_Table.text(entry); }

  // Sets the directories from the program's directory.
  void set_program_dir(const fs::path& dir_program);
  // Makes `name` the active configuration (none when empty) and sets the file paths.
  void set_active_project(const std::string& name);
  // Set_Files.
  void Set_Files() { files = common::make_files(Active_Project_Dir); }
};

// Start-up steps 3 to 9 that involve no window: directories created beside the
// program, settings read, language loaded, last configuration restored.
void start_up(AppState& s, const fs::path& dir_program);

}  // namespace app
