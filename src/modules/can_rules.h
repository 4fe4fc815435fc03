#pragma once
// CAN receive and transmit frames: the two tables that map CAN frame bytes to
// and from the converter's data area.
#include "modules/module_frame.h"

namespace modules {

inline constexpr int kCanMaxByte = 1500;  // MAX_Byte: byte positions 0..1499
inline constexpr const char* kCanStandardType = "2.0A (11 bits)";
inline constexpr const char* kCanExtendedType = "2.0B (29 bits)";

// Columns of the receive table.
enum CanReceiveColumn : int {
  kRxEnable = 1,
  kRxCobId = 2,
  kRxType = 3,
  kRxDim = 4,
  kRxTimeOut = 5,
  kRxByte1 = 6,
  kRxMnemonic = 14,
};
// Columns of the transmit table.
enum CanTransmitColumn : int {
  kTxEnable = 1,
  kTxCobId = 2,
  kTxType = 3,
  kTxDim = 4,
  kTxOnChange = 5,
  kTxOnCmd = 6,
  kTxOnTimer = 7,
  kTxTime = 8,
  kTxByte1 = 9,
  kTxMnemonic = 17,
};

const ModuleDesc& can_receive_module();   // TFReceiveCAN
const ModuleDesc& can_transmit_module();  // TFTransmitCAN

}  // namespace modules
