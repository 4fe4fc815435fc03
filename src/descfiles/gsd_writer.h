#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "descfiles/desc_outcome.h"

namespace descfiles {

struct GsdInputs {
  int input_length = 0;   // PROFINET_NB_OUT: bytes the slave sends
  int output_length = 0;  // PROFINET_NB_IN: bytes the slave receives
};

// A module's number is written as one byte, so a file holds at most 255
// modules; longer data is refused with this entry, followed by the lengths.
inline constexpr int kMaxGsdModules = 255;
inline constexpr int kEntryGsdTooManyModules = 1142;

// ceil(length / 64), 0 for a length of 0 or less.
int gsd_module_count(int length);

// The target name: `chosen` when its lower-case form holds ".gsd" and the
// first occurrence ends the name, else `chosen` + ".gsd".
std::string gsd_target_name(const std::string& chosen);

// A length that is not a number of 0 or more is refused with this entry,
// followed by the element and its text.
inline constexpr int kEntryGsdBadLength = 1199;

// Reads the two lengths from ParGen.xml. False with NotXml in `out` for a
// file that is not well-formed, with BadRule for a refused length.
bool read_gsd_inputs(const std::filesystem::path& project_dir, GsdInputs& in, Outcome& out);

std::vector<std::string> gsd_lines(const GsdInputs& in);

// Write_GSD_File.
Outcome write_gsd_file(const std::filesystem::path& project_dir, const std::filesystem::path& path);

}  // namespace descfiles
