/*
 * Builds every program window once, the main window first, and hands each dialog the context and
 * the main window. It then gives the main window a pointer back to this set so its buttons can
 * reach the dialogs. The rule-table module dialogs are kept together with the object name of the
 * main-window button that opens them, and run_step matches a clicked button's name against two
 * fixed names and that list. language_order gives the main window followed by the other windows,
 * modules last, and the destructor releases every dialog before the main window.
 */
#include "shell/AppWindows.h"

#include "project/TFNew_Project.h"
#include "options/TFAbout.h"
#include "options/TFSoftOptions.h"
#include "params/TFParGen.h"
#include "project/TFOpenConf.h"
#include "modules/CanopenDialogs.h"
#include "modules/ModuleDialog.h"
#include "modules/TFBACnetSlaveSetAccess.h"
#include "modules/TFMQTT_Set_Topic.h"
#include "rules/TFEtherNEtIP_EDS.h"
#include "modules/TFEtherNetIP_Master_Access.h"
#include "update/TFBoot.h"
#include "shell/TFZozevorideeFirmWare.h"

namespace ui {

AppWindows::AppWindows(AppContext& ctx, const std::filesystem::path& dir_program) : ctx_(ctx) {
  main = std::make_unique<TFZozevorideeFirmWare>(ctx, dir_program);
  new_project = std::make_unique<TFNew_Project>(ctx, main.get());
  open_conf = std::make_unique<TFOpenConf>(ctx, main.get());
  about = std::make_unique<TFAbout>(ctx, main.get());
  // The options dialog gets a callback that re-labels every window through the main window's
  // Change_Language.
  soft_options =
      std::make_unique<TFSoftOptions>(ctx, main.get(), [m = main.get()] { m->Change_Language(); });
  par_gen = std::make_unique<TFParGen>(ctx, main.get());
  ethernetip_access = std::make_unique<TFEtherNetIP_Master_Access>(ctx, main.get());
  boot = std::make_unique<TFBoot>(ctx, main.get());
  eds_chooser = std::make_unique<TFEtherNEtIP_EDS>(ctx, main.get());
  // The access dialog is told which EDS chooser to use, so this comes only after the chooser is
  // built.
  ethernetip_access->set_eds_chooser(eds_chooser.get());
  modules.push_back({"Btn_CAN_Rec_Frame", std::make_unique<TFReceiveCAN>(ctx, main.get())});
  modules.push_back({"Btn_CAN_Send_Frame", std::make_unique<TFTransmitCAN>(ctx, main.get())});
  modules.push_back({"Btn_SNMP_Trap", std::make_unique<TFSNMP_Trap_Access>(ctx, main.get())});
  modules.push_back(
      {"Btn_BACnet_SetAccess", std::make_unique<TFBACnetSlaveSetAccess>(ctx, main.get())});
  modules.push_back({"Btn_KNX_Access", std::make_unique<TFKNXAccess>(ctx, main.get())});
  modules.push_back({"Btn_MQTT_Set_Topic", std::make_unique<TFMQTT_Set_Topic>(ctx, main.get())});
  modules.push_back({"Btn_PDO_CANopen", std::make_unique<TFSet_PDO_Access>(ctx, main.get())});
  modules.push_back(
      {"Btn_SDO_Client_CANopen", std::make_unique<TFSet_SDO_Client_Access>(ctx, main.get())});
  modules.push_back(
      {"Btn_SDO_Server_CANopen", std::make_unique<TFSet_SDO_Server_Access>(ctx, main.get())});
  // This comes last, so the main window gets its back pointer only once every dialog it can open
  // exists.
  main->set_windows(this);
}

AppWindows::~AppWindows() {
  // Dialogs are children of the main window in Qt's sense; release them first.
  modules.clear();
  eds_chooser.reset();
  boot.reset();
  ethernetip_access.reset();
  par_gen.reset();
  soft_options.reset();
  about.reset();
  open_conf.reset();
  new_project.reset();
  main.reset();
}

std::vector<LangWindow*> AppWindows::language_order() const {
  std::vector<LangWindow*> order = {
      main.get(), new_project.get(), open_conf.get(),         soft_options.get(),
      boot.get(), par_gen.get(),     ethernetip_access.get(), eds_chooser.get()};
  for (const Module& m : modules) order.push_back(m.dialog.get());
  return order;
}

ModuleDialog* AppWindows::module_dialog(const std::string& dialog_class) const {
  for (const Module& m : modules)
    if (m.dialog->objectName().toStdString() == dialog_class) return m.dialog.get();
  return nullptr;
}

void AppWindows::run_about() { about->run(); }

bool AppWindows::run_options() { return soft_options->run() == QDialog::Accepted; }

void AppWindows::run_step(const std::string& button) {
  // The checks are independent: a name matching none of them opens nothing.
  if (button == "Btn_Prm_Gen") par_gen->run();
  if (button == "Btn_EtherNetIP_Access") ethernetip_access->run();
  for (const Module& m : modules)
    if (button == m.button) m.dialog->run();
}

void AppWindows::run_boot(int form_type, std::vector<common::WriteResult> unwritten_banks) {
  // The form type and the unwritten banks are handed over before run, which shows the dialog.
  boot->Form_Type = form_type;
  boot->set_unwritten_banks(std::move(unwritten_banks));
  boot->run();
}

}  // namespace ui
