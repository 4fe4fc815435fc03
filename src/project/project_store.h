#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace project {

namespace fs = std::filesystem;

// The fixed file set of a configuration, joined to its directory.
struct ProjectFiles {
  fs::path ParGen;
  fs::path EtherNetIP_Master_Rules;
  fs::path SNMP_Trap;
  fs::path CAN_Rec_Frames;
  fs::path CAN_Send_Frames;
  fs::path BACnet_Slave_SetAccess;
  fs::path KNX_SetAccess;
  fs::path MQTT_Set_Topic;
  fs::path SDO_Server_CANopen;
  fs::path SDO_Client_CANopen;
  fs::path PDO_CANopen;
  fs::path Bin_Dir;
  fs::path Bank1;
  fs::path Bank2;
};

// Set_Files: the paths of the file set for a configuration directory (empty
// when none is active; the paths are then never used).
ProjectFiles make_files(const fs::path& active_project_dir);

// The directory of configuration `name`: `dir_projects`, a separator, then the
// name as it stands. Unlike fs::path's operator/, an absolute name cannot
// replace `dir_projects`, so a name always resolves below it.
fs::path project_dir(const fs::path& dir_projects, const std::string& name);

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
