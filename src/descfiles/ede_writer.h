#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "descfiles/desc_outcome.h"

namespace descfiles {

// One exported BACnet object: the seven fields of an EDE line.
struct TBACnet_EDE_Obj {
  std::string Keyname, DevObjInstance, ObjectName, ObjectType, ObjectInstance, Description,
      UnitCode;
};

struct EdeInputs {
  std::string device_instance;
  bool long_names = false;
  std::vector<TBACnet_EDE_Obj> objects;
  std::vector<std::string> rows;  // per object its table and row, for messages
};

// EDE_Object_Type: the data type text (trimmed, a-z folded) to its object type.
int EDE_Object_Type(const std::string& data_type);

// The chosen name with ".csv" added unless its last four characters are
// ".CSV" in any letter case.
std::string ede_target_name(const std::string& chosen);

// Read_EDE_Device and Read_EDE_Objects. False with NotXml in `out` for a file
// that is not well-formed.
bool read_ede_inputs(const std::filesystem::path& project_dir, EdeInputs& in, Outcome& out);

// Readers find an object by its key name and a device's objects must have
// distinct names, so two objects may share neither as written. False with
// BadRule and this entry, followed by both rows and the name.
inline constexpr int kEntryEdeSameName = 1198;
bool check_ede_names(const EdeInputs& in, Outcome& out);

std::vector<std::string> ede_lines(const EdeInputs& in, const std::string& project_name,
                                   const std::tm& now);

// Create_EDE_File.
Outcome write_ede_file(const std::filesystem::path& project_dir, const std::string& project_name,
                       const std::filesystem::path& path);

}  // namespace descfiles
