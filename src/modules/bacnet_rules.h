#pragma once
// BACnet slave access: the objects a BACnet client reads from the internal
// data area and those it writes into it, each with its type, engineering unit
// code, area position and length.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/module_frame.h"

namespace modules {

inline constexpr int kBacnetAreaSize = 1550;    // NByte_IN = NByte_OUT: positions 0..1549
inline constexpr int kBacnetRowsWide = 2000;    // table size mode 0
inline constexpr int kBacnetRowsNarrow = 1000;  // table size mode 1

enum BacnetColumn : int {
  kBnDataType = 1,
  kBnEngUnit = 2,
  kBnPosition = 3,
  kBnStartBit = 4,
  kBnLength = 5,
  kBnSwap = 6,
  kBnMnemonic = 7,
};

// The object types of each table, in list order.
const std::vector<std::string>& bacnet_read_types();
const std::vector<std::string>& bacnet_write_types();

// Desc_Lenght: 1 when the project's ParGen.xml has a BACnet_Desc_Chars_Limit
// child of its first top-level node whose text is exactly "1"; 0 otherwise,
// whatever went wrong reading it.
int bacnet_desc_length_mode(const std::filesystem::path& project_dir);

// The Length a pick of `type` in the write table sets; nullopt leaves it.
std::optional<std::string> bacnet_default_length(std::string_view type);

const ModuleDesc& bacnet_module();  // TFBACnetSlaveSetAccess

}  // namespace modules
