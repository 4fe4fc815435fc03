#pragma once
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "descfiles/desc_outcome.h"

namespace descfiles {

struct CanopenPdo {
  std::uint32_t cob_id = 0;
  int dimension = 8;  // data bytes
};

struct SDO_Sub_Type {
  std::uint8_t Sub = 0;
  int Quantity = 0;
  bool Readonly = false;
  std::string Mnemonic;
};

struct SDO_Index {
  std::uint16_t Index = 0;
  std::vector<SDO_Sub_Type> Sub_Indexs;
};

struct CanopenInputs {
  std::vector<CanopenPdo> receive;   // at most 30
  std::vector<CanopenPdo> transmit;  // at most 30
  std::vector<SDO_Index> sdos;
};

// Read_EDS_PDOs, Read_EDS_SDOs and Sort_SDO_Subindices. False with NotXml in
// `out` for a file that is not well-formed.
bool read_canopen_inputs(const std::filesystem::path& project_dir, CanopenInputs& in, Outcome& out);

// The SDO server tables may not give an object twice (the same index and
// sub-index) or an index the file already holds (the fixed and the PDO
// objects): either would write one section twice. Such a table is refused
// with this entry, followed by the object.
inline constexpr int kEntryEdsDuplicateObject = 1143;
bool check_canopen_objects(const CanopenInputs& in, Outcome& out);

// "MM-DD-YYYY" and "hh:mmAM"/"hh:mmPM" of the stamp.
std::string eds_date(const std::tm& t);
std::string eds_time(const std::tm& t);

std::vector<std::string> canopen_eds_lines(const CanopenInputs& in, const std::tm& now);

// The chosen name with the extension "eds" added when it has none.
std::string eds_target_name(const std::string& chosen);

// Write_EDS_File.
Outcome write_canopen_eds_file(const std::filesystem::path& project_dir,
                               const std::filesystem::path& path);

}  // namespace descfiles
