#pragma once
// KNX access: telegrams exchanged between the converter's data area and KNX
// addresses.
#include "modules/module_frame.h"

namespace modules {

inline constexpr int kKnxAreaSize = 1560;  // Max_Num_Byte: positions 0..1559

enum KnxColumn : int {
  kKnxEnable = 1,
  kKnxSource = 2,
  kKnxDestination = 3,
  kKnxApci = 4,
  kKnxPriority = 5,
  kKnxFormat = 6,
  kKnxExtended = 7,
  kKnxReTest = 8,
  kKnxOnCmd = 9,
  kKnxOnChange = 10,
  kKnxOnTimer = 11,
  kKnxPollTime = 12,
  kKnxPosition = 13,
  kKnxBitMode = 14,
  kKnxLength = 15,
  kKnxMnemonic = 16,
};

const ModuleDesc& knx_module();  // TFKNXAccess

}  // namespace modules
