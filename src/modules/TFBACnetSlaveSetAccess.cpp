/*
 * BACnet slave access dialog: the module frame over the read and write tables, where a
 * double-click on a rule's Eng. Unit cell opens a unit picker built on first use, and a type
 * edited in the write table fills in its default Length.
 */
#include "modules/TFBACnetSlaveSetAccess.h"

#include "modules/bacnet_rules.h"

namespace ui {

TFBACnetSlaveSetAccess::TFBACnetSlaveSetAccess(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::bacnet_module(), parent) {}

TFBACnet_Eng_Unit* TFBACnetSlaveSetAccess::eng_unit() {
  // Parented to this dialog, so Qt deletes it along with the dialog.
  if (!picker_) picker_ = new TFBACnet_Eng_Unit(ctx_, this);
  return picker_;
}

void TFBACnetSlaveSetAccess::Set_Lang() {
  ModuleDialog::Set_Lang();
  if (picker_) picker_->Set_Lang();
}

// Rule cells only: the header is not a cell of the grid, so it never gets a unit.
bool TFBACnetSlaveSetAccess::cell_double_clicked(int t, int row, int col) {
  if (col != modules::kBnEngUnit || !rules().table(t).is_rule_row(row)) return false;
  if (const auto unit = eng_unit()->pick(QString::fromStdString(rules().table(t).cell(row, col))))
    write_cell(t, row, col, *unit);
  // True even after Cancel, so the frame opens no cell editor on a unit cell.
  return true;
}

void TFBACnetSlaveSetAccess::cell_edited(int t, int row, int col) {
  if (t != 1 || col != modules::kBnDataType) return;
  if (const auto length = modules::bacnet_default_length(rules().table(t).cell(row, col)))
    write_cell(t, row, modules::kBnLength, QString::fromStdString(*length));
}

}  // namespace ui
