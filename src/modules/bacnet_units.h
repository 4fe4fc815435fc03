#pragma once
// BACnet engineering units: the name of each unit code, and the units grouped
// by physical quantity ("type") as the unit picker offers them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace modules {

struct BacnetUnitType {
  const char* name;
  std::span<const int> codes;  // in list order
};

// The name of a unit code; "unknown" for codes without one (negative, 207,
// above 236).
std::string Desc_Unit(std::int64_t code);

// The 23 types in list order.
std::span<const BacnetUnitType> bacnet_unit_types();
// The label a unit has in the picker's list: its name, except four codes.
std::string bacnet_unit_label(int code);
// The labels of a type's units, in list order (empty for an unknown type).
std::vector<std::string> bacnet_unit_labels(std::size_t type);
// The code of a type's unit at a list position.
std::optional<int> bacnet_unit_code(std::size_t type, std::size_t unit);

}  // namespace modules
