/*
 * Holds the table of the five description-file writers and the lookups on it. make_registry fills
 * one DescWriter per file kind with its input files, how its target is named (a composed name or a
 * target_name function), dialog filter and default extension, overwrite question, write function
 * and command-line help. desc_writers builds that table once, and desc_writer finds an entry by
 * name for save_description_file and its actions.
 */
#include "descfiles/writer_registry.h"

#include <cstdlib>

#include "descfiles/canopen_eds_writer.h"
#include "descfiles/ede_writer.h"
#include "descfiles/gsd_writer.h"
#include "descfiles/gsdml_writer.h"
#include "descfiles/mib_writer.h"

namespace descfiles {

namespace fs = std::filesystem;
using project::ProjectFiles;

namespace {

// A writer whose file does not name the project.
template <Outcome (*write)(const fs::path&, const fs::path&)>
Outcome without_project_name(const fs::path& project_dir, const std::string&,
                             const fs::path& target) {
  // Fits a two-argument writer into the three-argument write slot by dropping the project name.
  return write(project_dir, target);
}

// The date part comes from stamp_time on every call, not once at start-up, so the name carries the
// day it is composed. A user part that cannot be in a file name is refused with
// kEntryGsdmlBadUserPart.
const ComposedName kGsdmlName{[](const std::string& user_part) {
                                return compose_gsdml_name(user_part,
                                                          gsdml_fixed_part2(stamp_time()));
                              },
                              kEntryGsdmlBadUserPart};

// Entries are listed in help_order. gsdml has a composed name instead of a target_name, and its
// filter ends in | because choose_target appends the composed name as the pattern. ede passes
// write_ede_file directly because it uses the project name, and it sets overwrite_with_cancel.
// Only gsd names a required file, and canopen-eds sets no overwrite question entry.
std::vector<DescWriter> make_registry() {
  return {
      {.name = "gsdml",
       .title = "PROFINET GSDML file",
       .inputs = {&ProjectFiles::ParGen, &ProjectFiles::EtherNetIP_Master_Rules},
       .composed = &kGsdmlName,
       .filter = "PROFINET XML (*.xml)|",
       .default_ext = "",
       .overwrite_entry = kEntryGsdmlOverwrite,
       .write = without_project_name<write_gsdml_file>,
       .help = " into DIR (default PROJECT_DIR) under the composed name "
               "GSDML-V2.31-Velmor-GW40810[_TEXT]-YYYYMMDD.xml and prints its path. A TEXT "
               "holding a character that a file name cannot hold (/ \\ : * ? \" < > | or a "
               "control character) fails with exit status 1 and names it.",
       .help_order = 59},  // the table command is 60: equal orders would list in link order
      {.name = "gsd",
       .title = "PROFIBUS GSD file",
       .inputs = {&ProjectFiles::ParGen},
       .required = &ProjectFiles::ParGen,
       .missing_required_entry = kEntryGsdNoParameters,
       .target_name = gsd_target_name,
       .filter = "Generic Station Description (*.gsd)|*.gsd",
       .default_ext = "",
       .overwrite_entry = kEntryGsdOverwrite,
       .write = without_project_name<write_gsd_file>,
       .help = " to OUT (\".gsd\" appended unless OUT ends in it) and prints its path. Without "
               "ParGen.xml, with a length that is not a number of 0 or more, or with lengths "
               "that need more than 255 modules, it fails with exit status 1.",
       .help_order = 61},
      {.name = "mib",
       .title = "SNMP MIB",
       .inputs = {&ProjectFiles::SNMP_Trap},
       .target_name = mib_target_name,
       .filter = "Management Information Base (*.mib)|*.mib",
       .default_ext = "mib",
       .overwrite_entry = kEntryMibOverwrite,
       .write = without_project_name<write_mib_file>,
       .help = " to OUT (\".mib\" added when OUT has no extension) and prints its path. A rule "
               "whose description cannot name an object (a lower-case letter, then letters and "
               "digits, at most 64 characters) or names one the MIB already holds fails with "
               "exit status 1. Without SNMP_Trap.xml the MIB holds the fixed objects only, and "
               "a note on standard error names the missing file.",
       .help_order = 62},
      {.name = "ede",
       .title = "BACnet EDE file",
       .inputs = {&ProjectFiles::ParGen, &ProjectFiles::BACnet_Slave_SetAccess},
       .target_name = ede_target_name,
       .filter = "CSV (MS-DOS) (*.csv)|*.csv",
       .default_ext = "",
       .overwrite_entry = kEntryEdeOverwrite,
       .overwrite_with_cancel = true,
       .write = write_ede_file,
       .help = " to OUT (\".csv\" appended unless OUT ends in it) and prints its path; the "
               "project name is the name of PROJECT_DIR. In every field \";\" becomes \",\", a "
               "line break a blank and '\"' \"'\"; a key name that begins with \"#\" gets \"_\" "
               "in front. Two rows whose objects share a key name or an object name fail with "
               "exit status 1. Without BACnet_Slave_SetAccess.xml the file holds no objects, "
               "and a note on standard error names the missing file.",
       .help_order = 63},
      {.name = "canopen-eds",
       .title = "CANopen EDS",
       .inputs = {&ProjectFiles::PDO_CANopen, &ProjectFiles::SDO_Server_CANopen},
       .target_name = eds_target_name,
       .filter = "Electronic Data Sheet (*.eds)|*.eds",
       .default_ext = "eds",
       .write = without_project_name<write_canopen_eds_file>,
       .help = " to OUT (\".eds\" added when OUT has no extension) and prints its path. SDO "
               "server tables that give an object twice fail with exit status 1. A missing "
               "PDO_CANopen.xml or SDO_Server_CANopen.xml is read as empty, with a note on "
               "standard error that names it.",
       .help_order = 64},
  };
}

}  // namespace

const std::vector<DescWriter>& desc_writers() {
  // Built on the first call and kept for the rest of the program, so callers may hold references
  // into it.
  static const std::vector<DescWriter> registry = make_registry();
  return registry;
}

const DescWriter& desc_writer(std::string_view name) {
  // Linear search by exact name over the registered entries.
  for (const DescWriter& w : desc_writers())
    if (name == w.name) return w;
  std::abort();  // a caller names a writer that is not registered: a programming error
}

std::string input_file_name(fs::path ProjectFiles::*file) {
  // Uses the files of an empty project directory, so the result is only the file name of the given
  // member and does not depend on any project.
  return (project::make_files(fs::path()).*file).filename().string();
}

}  // namespace descfiles
