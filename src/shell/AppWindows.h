#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/AppContext.h"

namespace ui {

class TFZozevorideeFirmWare;
class TFNew_Project;
class TFOpenConf;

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
  void run_boot(int form_type);

  std::unique_ptr<TFZozevorideeFirmWare> main;
  std::unique_ptr<TFNew_Project> new_project;
  std::unique_ptr<TFOpenConf> open_conf;

 private:
  AppContext& ctx_;
};

}  // namespace ui
