#include "shell/AppWindows.h"

#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "shell/TFZozevorideeFirmWare.h"

namespace ui {

AppWindows::AppWindows(AppContext& ctx, const std::filesystem::path& dir_program) : ctx_(ctx) {
  main = std::make_unique<TFZozevorideeFirmWare>(ctx, dir_program);
  new_project = std::make_unique<TFNew_Project>(ctx, main.get());
  open_conf = std::make_unique<TFOpenConf>(ctx, main.get());
  main->set_windows(this);
}

AppWindows::~AppWindows() {
  // Dialogs are children of the main window in Qt's sense; release them first.
  open_conf.reset();
  new_project.reset();
  main.reset();
}

std::vector<LangWindow*> AppWindows::language_order() const {
  return {main.get(), new_project.get(), open_conf.get()};
}

void AppWindows::run_about() {}

bool AppWindows::run_options() { return false; }

void AppWindows::run_step(const std::string& button) { (void)button; }

void AppWindows::run_boot(int form_type) { (void)form_type; }

}  // namespace ui
