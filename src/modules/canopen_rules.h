#pragma once
// CANopen PDO and SDO rules: which internal data area bytes each process data
// object and each service data object request carries.
#include "modules/module_frame.h"

namespace modules {

inline constexpr int kCanopenAreaSize = 1440;  // PROFINET_NByte_IN = _OUT: positions 0..1439

enum PdoReceiveColumn : int {
  kPrCobId = 1,
  kPrDimension = 2,
  kPrAddB1 = 3,
  kPrTimeOut = 11,
  kPrMnemonic = 12,
};
enum PdoTransmitColumn : int {
  kPtCobId = 1,
  kPtDimension = 2,
  kPtAddB1 = 3,
  kPtSendTime = 11,
  kPtOnChange = 12,
  kPtMnemonic = 13,
};
// SDO client: read and write tables share columns 1..5; the write table has
// On Change at 6, so its address cells start one column later.
enum SdoClientColumn : int {
  kScDevice = 1,
  kScIndex = 2,
  kScSubIndex = 3,
  kScNByte = 4,
  kScPollTime = 5,
  kScReadAddB1 = 6,
  kScWriteOnChange = 6,
  kScWriteAddB1 = 7,
};
enum SdoServerColumn : int {
  kSsIndex = 1,
  kSsSubIndex = 2,
  kSsNByte = 3,
  kSsAddB1 = 4,
  kSsMnemonic = 8,
};

const ModuleDesc& pdo_module();         // TFSet_PDO_Access
const ModuleDesc& sdo_client_module();  // TFSet_SDO_Client_Access
const ModuleDesc& sdo_server_module();  // TFSet_SDO_Server_Access

}  // namespace modules
