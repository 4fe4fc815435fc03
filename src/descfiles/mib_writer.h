#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "descfiles/desc_outcome.h"

namespace descfiles {

// One enabled rule of the SNMP read or write table.
struct MibObject {
  std::string description;
  bool is_int = false;
  int row = 0;  // 1-based row in its section, for messages
};

struct MibInputs {
  std::vector<MibObject> read;   // SNMP_Trap_Read, at most 256
  std::vector<MibObject> write;  // SNMP_Trap_Write, at most 256
};

// Entries telling which rule keeps the MIB from being written; each is
// followed by the table, the row and the description.
inline constexpr int kEntryMibBadName = 1140;
inline constexpr int kEntryMibDuplicateName = 1141;

// Read_SNMP_Objects: both lists from SNMP_Trap.xml (empty when it is missing).
bool read_mib_inputs(const std::filesystem::path& project_dir, MibInputs& in, Outcome& out);

// Checks that every object name is a valid name and names one object only;
// false with BadRule in `out` naming the first rule that fails.
bool check_mib_names(const MibInputs& in, Outcome& out);

std::vector<std::string> mib_lines(const MibInputs& in);

// The chosen name with the extension "mib" added when it has none.
std::string mib_target_name(const std::string& chosen);

// Write_MIB_File.
Outcome write_mib_file(const std::filesystem::path& project_dir, const std::filesystem::path& path);

}  // namespace descfiles
