/*
 * Sets the AppState's directory paths from the program's directory and restores where a run
 * starts. start_up needs set_program_dir first, because the directory loop uses those paths. It
 * then reads the settings, loads the language and takes back the last active configuration only
 * while its directory still exists. set_active_project keeps Active_Project, Active_Project_Dir
 * and the file paths in step.
 */
#include "app/app_state.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "common/file_io.h"

namespace app {

void AppState::set_program_dir(const fs::path& dir_program) {
  Dir_Program = dir_program;
  Dir_Master = dir_program / "MASTER";
  Dir_Projects = dir_program / "PROJECTS";
  Dir_Language = dir_program / "LANGUAGE";
}

void AppState::set_active_project(const std::string& name) {
  Active_Project = name;
  // An empty name gives an empty directory, which has_project reads as no active configuration;
  // Set_Files then builds the file paths from that directory.
  Active_Project_Dir = name.empty() ? fs::path() : common::project_dir(Dir_Projects, name);
  Set_Files();
}

void start_up(AppState& s, const fs::path& dir_program) {
  s.set_program_dir(dir_program);
  for (const fs::path& d : {s.Dir_Master, s.Dir_Projects, s.Dir_Language})
#ifdef _WIN32
    if (!common::exists(d))
      ::CreateDirectoryW(d.c_str(), nullptr);  // one level; a failure shows later
#else
    if (!common::exists(d)) ::mkdir(d.c_str(), 0777);  // one level; a failure shows later
#endif
  s.Active_Project.clear();
  s.update_read_back = true;
  // A missing or unreadable settings file gives the defaults here, so start-up goes on.
  s.Conf_Settings = read_settings(s.Dir_Program);
  s.Active_Project = s.Conf_Settings.Active_Project;
  lang::load_language(s.Lang_Table, s.Dir_Language, s.Conf_Settings.language);
  // The saved name may name a deleted directory; clearing both then leaves has_project false
  // instead of pointing at nothing.
  if (!s.Active_Project.empty() &&
      common::is_directory(common::project_dir(s.Dir_Projects, s.Active_Project)))
    s.Active_Project_Dir = common::project_dir(s.Dir_Projects, s.Active_Project);
  else
    s.Active_Project.clear(), s.Active_Project_Dir.clear();
}

}  // namespace app
