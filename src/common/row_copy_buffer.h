#pragma once
#include <string>
#include <vector>

namespace common {

// The program-wide buffer of the last copied table row: cells 1..C-1 of that
// row in column order. Owned by the application state and shared by all tables.
struct RowCopyBuffer {
  std::vector<std::string> cells;
};

}  // namespace common
