#pragma once
// SNMP agent access: the objects a manager reads (and the agent may send as
// traps) and the objects a manager writes, each named by a unique description.
#include <string_view>

#include "modules/module_frame.h"

namespace modules {

inline constexpr int kSnmpAreaSize = 1438;  // NByte_IN = NByte_OUT: positions 0..1437

enum SnmpReadColumn : int {
  kSrEnable = 1,
  kSrCommunity = 2,
  kSrType = 3,
  kSrOnChange = 4,
  kSrOnCmd = 5,
  kSrOnTimer = 6,
  kSrTime = 7,
  kSrPosition = 8,
  kSrStartBit = 9,
  kSrNumBits = 10,
  kSrDescription = 11,
  kSrIpAddress = 12,
  kSrConversion = 13,
  kSrMnemonic = 14,
};
enum SnmpWriteColumn : int {
  kSwEnable = 1,
  kSwCommunity = 2,
  kSwType = 3,
  kSwPosition = 4,
  kSwStartBit = 5,
  kSwNumBits = 6,
  kSwDescription = 7,
  kSwConversion = 8,
  kSwMnemonic = 9,
};

// True when the text is not allowed. Mode 0 (community names): digits and
// ASCII letters only. Mode 1 (descriptions): a lowercase ASCII letter, then
// digits and ASCII letters. The empty text is allowed in both.
bool Check_Error_CommName_Desc(std::string_view text, int mode);

// The "N" column of a table: the index of each row whose Enable cell
// upper-cased is "Y" among those rows, empty for the others.
void Index_Row_Build(rules::RuleTable& table);

const ModuleDesc& snmp_module();  // TFSNMP_Trap_Access

}  // namespace modules
