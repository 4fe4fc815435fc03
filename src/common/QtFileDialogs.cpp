#include "common/QtFileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QSettings>
#include <QStringList>

namespace ui {

namespace {
// "A (*.a)|*.a|B|*.b" -> "A (*.a);;B (*.b)"
QString qt_filter(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i];
    if (!desc.contains('(')) desc += " (" + parts[i + 1].split(';').join(' ') + ")";
    out << desc;
  }
  return out.join(";;");
}
QWidget* parent_window() {
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  return QApplication::activeWindow();
}
}  // namespace

void QtFileDialogs::keep_state_in_program_folder() const {
  // The dialog reads and writes its state through the user-scope "QtProject"
  // settings; point that scope at the program folder before each dialog.
  const QString dir = QString::fromStdWString(state_dir_.wstring());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir);
#ifdef _WIN32
  // Windows' native settings are the registry, which no path moves: an INI
  // file in the program folder instead.
  QSettings::setDefaultFormat(QSettings::IniFormat);
#endif
}

std::optional<std::string> QtFileDialogs::open_file(const std::string& title,
                                                    const std::string& start_dir,
                                                    const std::string& filter) {
  keep_state_in_program_folder();
  QString f = QFileDialog::getOpenFileName(parent_window(), QString::fromStdString(title),
                                           QString::fromStdString(start_dir), qt_filter(filter));
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::optional<std::string> QtFileDialogs::save_file(const std::string& title,
                                                    const std::string& start_dir,
                                                    const std::string& filter,
                                                    const std::string& default_ext) {
  keep_state_in_program_folder();
  QFileDialog d(parent_window(), QString::fromStdString(title), QString::fromStdString(start_dir),
                qt_filter(filter));
  d.setAcceptMode(QFileDialog::AcceptSave);
  QString ext = QString::fromStdString(default_ext);
  ext.remove("*.");
  if (!ext.isEmpty()) d.setDefaultSuffix(ext);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  return d.selectedFiles().first().toStdString();
}

}  // namespace ui
