/*
 * Each dialog is the shared module frame bound to one module description; the classes add nothing
 * beyond their constructors.
 */
#include "modules/CanopenDialogs.h"

#include "modules/canopen_rules.h"

namespace ui {

TFSet_PDO_Access::TFSet_PDO_Access(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::pdo_module(), parent) {}
TFSet_SDO_Client_Access::TFSet_SDO_Client_Access(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::sdo_client_module(), parent) {}
TFSet_SDO_Server_Access::TFSet_SDO_Server_Access(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::sdo_server_module(), parent) {}

}  // namespace ui
