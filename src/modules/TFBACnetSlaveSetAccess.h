#pragma once
// BACnet slave access: the module frame with the engineering-unit picker on
// the "Eng. Unit" cells and the default length of a type picked in the write table.
#include "modules/ModuleDialog.h"
#include "modules/TFBACnet_Eng_Unit.h"

namespace ui {

class TFBACnetSlaveSetAccess : public ModuleDialog {
  Q_OBJECT
 public:
  explicit TFBACnetSlaveSetAccess(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Built at its first use, so that start-up stays cheap.
  TFBACnet_Eng_Unit* eng_unit();

 protected:
  bool cell_double_clicked(int t, int row, int col) override;
  void cell_edited(int t, int row, int col) override;

 private:
  TFBACnet_Eng_Unit* picker_ = nullptr;
};

}  // namespace ui
