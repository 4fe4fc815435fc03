#pragma once
#include <string>

namespace rules {

// A connection picked in the EDS dialog, as that dialog's table shows it
// (numbers in decimal, header formats "Default" or a number). The fields are
// in the order of that table's columns 3..8, so a chooser row r converts as
// EdsConnectionTexts{r[3], r[4], r[5], r[6], r[7], r[8]}.
struct EdsConnectionTexts {
  std::string instance_ot;
  std::string conn_point_ot;
  std::string instance_to;
  std::string conn_point_to;
  std::string header_ot;
  std::string header_to;
};

}  // namespace rules
