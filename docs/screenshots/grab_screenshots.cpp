// Grabs the README's screenshots from the real windows in a scratch program
// folder. Run on an X display (a virtual one will do):
//   cmake --build build/default --target grab_screenshots
//   xvfb-run -a -s '-screen 0 1280x800x24' build/default/grab_screenshots docs/screenshots
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "app/AppContext.h"
#include "common/MessageBoxMessenger.h"
#include "common/QtFileDialogs.h"
#include "app/UiKit.h"
#include "options/TFAbout.h"
#include "options/TFSoftOptions.h"
#include "params/TFParGen.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "rules/TFEtherNEtIP_EDS.h"
#include "modules/TFEtherNetIP_Master_Access.h"
#include "descfiles/TFProfinetFileName.h"
#include "modules/ModuleDialog.h"
#include "modules/TFBACnetSlaveSetAccess.h"
#include "modules/TFMQTT_Set_Topic.h"
#include "shell/AppWindows.h"
#include "shell/TFZozevorideeFirmWare.h"

namespace fs = std::filesystem;

namespace {

QString out_dir;

// Runs a local event loop for 150 ms so that pending show, layout and paint events are handled
// before a window is grabbed.
void settle() {
  QEventLoop loop;
  QTimer::singleShot(150, &loop, &QEventLoop::quit);
  loop.exec();
}

void save(QWidget* w, const char* name) {
  settle();
  const QString file = out_dir + "/" + name + ".png";
  // A failed write is reported on stderr, but the path is still printed on stdout, so the printed
  // list names every shot that was tried.
  if (!w->grab().save(file)) std::cerr << "could not write " << file.toStdString() << "\n";
  std::cout << file.toStdString() << "\n";
}

// Grabs the next modal dialog once it is shown, after `prepare`, and closes it.
void grab_modal(const char* name, std::function<void(QWidget*)> prepare = {}) {
  // The timer has no parent. It deletes itself only once a visible modal widget turns up; until
  // then it polls every 20 ms.
  auto* t = new QTimer;
  t->setInterval(20);
  QObject::connect(t, &QTimer::timeout, [t, name, prepare] {
    QWidget* m = QApplication::activeModalWidget();
    // A modal widget that is not shown yet is skipped and tried again on the next tick.
    if (!m || !m->isVisible()) return;
    t->stop();
    t->deleteLater();
    if (prepare) prepare(m);
    save(m, name);
    // Closing the dialog ends its exec(), so the run() call that opened it returns and main goes
    // on.
    m->close();
  });
  t->start();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("CF40710");
  ui::install_application_style(app);
  // Shots go to the folder in the first argument, or to the current directory when there is none.
  out_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  // The scratch folder is removed when `scratch` is destroyed at the end of main.
  QTemporaryDir scratch;
  const fs::path dir = scratch.path().toStdString();
  fs::create_directories(dir / "LANGUAGE");
  // The language files the bundle ships, as the user finds them.
  for (const auto& lng : fs::directory_iterator(fs::path(CF_PACKAGING_DIR) / "LANGUAGE"))
    fs::copy_file(lng.path(), dir / "LANGUAGE" / lng.path().filename());
  // Two project folders, each with an empty bin folder, give the project dialogs existing
  // configurations.
  fs::create_directories(dir / "PROJECTS" / "Line7_Press" / "bin");
  fs::create_directories(dir / "PROJECTS" / "Line8_Paint" / "bin");

  app::AppState state;
  ui::MessageBoxMessenger messenger;
  ui::QtFileDialogs file_dialogs(dir);
  // The browser callback does nothing, so no link can open a browser during the run.
  ui::AppContext ctx{state, messenger, file_dialogs, [](const std::string&) {}};
  ui::AppWindows windows(ctx, dir);
  auto& main = *windows.main;
  main.show();
  save(&main, "main_window_none");

  // Each grab is armed before its run(), because run() blocks in exec() until the timer closes the
  // dialog.
  grab_modal("new_configuration", [](QWidget* m) {
    if (auto* e = m->findChild<QLineEdit*>()) e->setText("Line9_Weld");
  });
  windows.new_project->run();

  grab_modal("open_configuration");
  // The active project is set before the open dialog runs. Set_Lang is then called on the main
  // window before it is grabbed again.
  state.set_active_project("Line7_Press");
  windows.open_conf->run();
  main.Set_Lang();
  save(&main, "main_window_open");

  grab_modal("set_communication");
  windows.par_gen->run();

  // Each row holds 14 cells. Column 0 is ticked through CheckStateRole and the rest are set as
  // text. cell_index is offset by one, so rows[0][0] goes to cell (1, 1).
  const std::vector<std::vector<std::string>> rows = {
      {"Y", "192.168.1.21", "0", "32", "0", "32", "20", "1", "101", "1", "100", "Default",
       "Default", "Main_Drive"},
      {"Y", "192.168.1.22", "32", "16", "32", "8", "50", "1", "103", "1", "102", "Default",
       "Default", "IO_Block_Safety"},
      {"Y", "192.168.1.23", "48", "8", "40", "4", "20", "102", "100", "102", "101", "Default",
       "Default", "Valve_Terminal"}};
  grab_modal("ethernetip_access", [&](QWidget*) {
    auto* model = windows.ethernetip_access->grid_model();
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c) {
        const QModelIndex i = model->cell_index(static_cast<int>(r) + 1, static_cast<int>(c) + 1);
        if (c == 0)
          model->setData(i, Qt::Checked, Qt::CheckStateRole);
        else
          model->setData(i, QString::fromStdString(rows[r][c]));
      }
  });
  windows.ethernetip_access->run();

  grab_modal("eds_chooser");
  // The EDS file comes from the second argument, or otherwise from a path relative to the current
  // directory.
  const char* eds = argc > 2 ? argv[2] : "tests/ui/data/valve_terminal.eds";
  windows.eds_chooser->choose(eds);

  grab_modal("update_device");
  main.findChild<QPushButton*>("Btn_CreateBin")->click();

  // What Execute says while the maker's files are not in place: the message
  // is grabbed, then the update window closed.
  auto* press_execute = new QTimer;
  // This second poller waits only for the modal named TFBoot, so that the message box opened from
  // it is not mistaken for it.
  press_execute->setInterval(20);
  QObject::connect(press_execute, &QTimer::timeout, [press_execute] {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || m->objectName() != "TFBoot" || !m->isVisible()) return;
    press_execute->stop();
    press_execute->deleteLater();
    // This is armed before the click because the click blocks while the message box is open. The
    // box is grabbed and closed within that nested loop.
    grab_modal("update_missing_files");  // the message box the click opens
    m->findChild<QPushButton*>("Btn_Update")->click();
    // TFBoot is closed only after the message box has been closed and the click has returned.
    m->close();
  });
  press_execute->start();
  main.findChild<QPushButton*>("Btn_CreateBin")->click();

  grab_modal("software_options", [](QWidget* m) {
    if (auto* tabs = m->findChild<QTabWidget*>("PC_Options")) tabs->setCurrentIndex(0);
  });
  windows.soft_options->run();
  // The same page where no language file is installed.
  for (const auto& lng : fs::directory_iterator(dir / "LANGUAGE")) fs::remove(lng.path());
  // The languages page is grabbed again once every copied language file has been deleted.
  grab_modal("software_options_no_languages", [](QWidget* m) {
    if (auto* tabs = m->findChild<QTabWidget*>("PC_Options")) tabs->setCurrentIndex(0);
  });
  windows.soft_options->run();

  grab_modal("about");
  windows.about->run();

  // The sibling products' rule-table dialogs (hidden in this build).
  for (const auto& m : windows.modules) {
    // Each module dialog's shot is named after its objectName, for example
    // module_TFMQTT_Set_Topic.
    const std::string name = "module_" + m.dialog->objectName().toStdString();
    grab_modal(name.c_str());
    m.dialog->run();
  }
  // Their helpers: the engineering-unit picker, the topic-template editor and
  // the GSDML file name.
  auto* bacnet =
      static_cast<ui::TFBACnetSlaveSetAccess*>(windows.module_dialog("TFBACnetSlaveSetAccess"));
  grab_modal("module_TFBACnet_Eng_Unit");
  bacnet->eng_unit()->pick("62");
  auto* mqtt = static_cast<ui::TFMQTT_Set_Topic*>(windows.module_dialog("TFMQTT_Set_Topic"));
  // TopicTemplate is set on the editor before edit() is called.
  mqtt->topic_template()->TopicTemplate = true;
  grab_modal("module_TFTopicTemplate");
  mqtt->topic_template()->edit("plant/$Device$/$Mnemonic$");
  grab_modal("descfile_TFProfinetFileName");
  main.profinet_file_name()->run();
  // Every window has already been run and closed modally, so main returns without entering
  // app.exec().
  return 0;
}
