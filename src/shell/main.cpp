#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <cstdio>
#include <cstring>

#include "common/MessageBoxMessenger.h"
#include "common/QtFileDialogs.h"
#include "shell/AppWindows.h"
#include "shell/console_output.h"
#include "common/product.h"
#include "shell/program_folder.h"
#include "shell/TFZozevorideeFirmWare.h"
#include "app/UiKit.h"

int main(int argc, char** argv) {
  // "--version": what cf40710-cli --version prints, without a window.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    shell::attach_parent_console();
    std::printf("%s %s\n", product::kConfiguratorCode, product::kVersion);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("CF40710");
  // No display name: the platform would append it to every window caption.
  ui::install_application_style(app);
  // Everything lives beside the program, never in the current directory.
  // Taken as UTF-16: on Windows a path made from a narrow string loses every
  // character beyond ASCII (a user folder named "Jürgen").
  const std::filesystem::path dir_program = QCoreApplication::applicationDirPath().toStdU16String();

  app::AppState state;
  ui::MessageBoxMessenger messenger;
  ui::QtFileDialogs file_dialogs(dir_program);
  ui::AppContext ctx{state, messenger, file_dialogs, [](const std::string& url) {
                       QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
                     }};
  ui::AppWindows windows(ctx, dir_program);
  windows.main->show();
  // Settings and configurations live beside the program: say so at once when
  // they cannot be written, instead of failing later step by step.
  if (!shell::is_writable_folder(dir_program))
    messenger.error(state.text(shell::kMsgFolderNotWritable) + dir_program.string());
  return app.exec();
}
