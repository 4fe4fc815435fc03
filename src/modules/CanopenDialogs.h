#pragma once
// CANopen PDO and SDO rules: the module frame with their modules' data.
#include "modules/ModuleDialog.h"

namespace ui {

class TFSet_PDO_Access : public ModuleDialog {
 public:
  explicit TFSet_PDO_Access(AppContext& ctx, QWidget* parent = nullptr);
};
class TFSet_SDO_Client_Access : public ModuleDialog {
 public:
  explicit TFSet_SDO_Client_Access(AppContext& ctx, QWidget* parent = nullptr);
};
class TFSet_SDO_Server_Access : public ModuleDialog {
 public:
  explicit TFSet_SDO_Server_Access(AppContext& ctx, QWidget* parent = nullptr);
};

}  // namespace ui
