#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "common/file_io.h"

namespace ui {

class TFZozevorideeFirmWare;
class TFNew_Project;
class TFOpenConf;
class TFParGen;
class TFAbout;
class TFSoftOptions;
class TFBoot;
class TFEtherNetIP_Master_Access;
class TFEtherNEtIP_EDS;
class ModuleDialog;

// All windows of the program, created once in their fixed order with the main
// window first, living until the program ends.
class AppWindows {
 public:
  AppWindows(AppContext& ctx, const std::filesystem::path& dir_program);
  ~AppWindows();

  // The windows in the order Change_Language re-labels them.
  std::vector<LangWindow*> language_order() const;

  // Actions of the main window's buttons whose dialogs live here.
  void run_about();
  bool run_options();  // true when the options dialog ends with OK
  void run_step(const std::string& button);
  // `unwritten_banks`: the bank files that could not be written, which keep
  // the dialog from transferring the configuration.
  void run_boot(int form_type, std::vector<common::WriteResult> unwritten_banks = {});

  std::unique_ptr<TFZozevorideeFirmWare> main;
  std::unique_ptr<TFNew_Project> new_project;
  std::unique_ptr<TFOpenConf> open_conf;
  std::unique_ptr<TFAbout> about;
  std::unique_ptr<TFSoftOptions> soft_options;
  std::unique_ptr<TFParGen> par_gen;
  std::unique_ptr<TFEtherNetIP_Master_Access> ethernetip_access;
  std::unique_ptr<TFBoot> boot;
  std::unique_ptr<TFEtherNEtIP_EDS> eds_chooser;
  // The rule-table modules, in the module table's order, each with the
  // main-window button that opens it.
  struct Module {
    std::string button;
    std::unique_ptr<ModuleDialog> dialog;
  };
  std::vector<Module> modules;
  ModuleDialog* module_dialog(const std::string& dialog_class) const;

 private:
  AppContext& ctx_;
};

}  // namespace ui
