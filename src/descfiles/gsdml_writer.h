#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "descfiles/desc_outcome.h"

namespace descfiles {

// The project data a GSDML file describes.
struct GsdmlInputs {
  std::string station_name = "SERIAL";
  struct Module {
    int input_length = 0;
    int output_length = 0;
  };
  std::vector<Module> modules;  // at most 10
};

inline constexpr const char* kGsdmlFixedPart1 = "GSDML-V2.31-Velmor-GW40810";

// "-" + YYYYMMDD + ".xml" of the given day.
std::string gsdml_fixed_part2(const std::tm& day);
// A user part with a character a file name cannot hold (see
// bad_file_name_char) is refused with this entry, followed by the character.
inline constexpr int kEntryGsdmlBadUserPart = 1197;

// The composed file name: the first fixed part, the user part (joined by "_" unless it
// starts with one; left out when it is blank), the second fixed part.
std::string compose_gsdml_name(const std::string& user_part, const std::string& fixed_part2);

// Read_GSDML_Inputs: ParGen.xml and EtherNetIP_Master_Rules.xml of the project.
// False (with `out` set to NotXml) when one of them is not well-formed.
bool read_gsdml_inputs(const std::filesystem::path& project_dir, GsdmlInputs& in, Outcome& out);

// The lines of the file (UTF-8, before encoding).
std::vector<std::string> gsdml_lines(const GsdmlInputs& in);

// Whether `name` has the shape of a composed GSDML file name, of any user
// part and date.
bool is_gsdml_name(std::string_view name);

// Write_GSDML_File: reads the inputs and writes the file to `path`.
Outcome write_gsdml_file(const std::filesystem::path& project_dir,
                         const std::filesystem::path& path);

}  // namespace descfiles
