#include "common/QtFileDialogs.h"

#include <QApplication>
#include <QFile>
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

#ifdef _WIN32
namespace {

// Qt's dialog reads its state when it is made and writes it when it is
// destroyed, in the group "FileDialog" of the user-scope "QtProject"
// settings, in the native format: on Windows the registry.
using Values = QList<QPair<QString, QVariant>>;

Values read_group(QSettings& s) {
  Values values;
  s.beginGroup("FileDialog");
  for (const QString& key : s.allKeys()) values.append({key, s.value(key)});
  s.endGroup();
  return values;
}

Values take_group(QSettings& s) {
  Values values = read_group(s);
  s.remove("FileDialog");
  return values;
}

void put_group(QSettings& s, const Values& values) {
  s.beginGroup("FileDialog");
  for (const auto& [key, value] : values) s.setValue(key, value);
  s.endGroup();
  s.sync();
}

}  // namespace

// No path moves the registry: for the dialog's lifetime the registry holds
// the state kept in the program folder's QtProject.ini; afterwards the state
// goes back into that file and the registry gets back what it held before
// (another Qt program's state).
QtFileDialogs::StateInProgramFolder::StateInProgramFolder(const std::filesystem::path& dir)
    : ini_path_(QString::fromStdWString((dir / "QtProject.ini").wstring())) {
  QSettings registry(QSettings::UserScope, "QtProject");
  before_ = take_group(registry);
  QSettings ini(ini_path_, QSettings::IniFormat);
  put_group(registry, read_group(ini));
}

QtFileDialogs::StateInProgramFolder::~StateInProgramFolder() {
  QSettings registry(QSettings::UserScope, "QtProject");
  const Values state = take_group(registry);
  put_group(registry, before_);
  QSettings ini(ini_path_, QSettings::IniFormat);
  ini.remove("FileDialog");
  put_group(ini, state);
}
#else
// The user-scope settings are files: the dialogs' one is put into the
// program folder.
QtFileDialogs::StateInProgramFolder::StateInProgramFolder(const std::filesystem::path& dir) {
  const QString path = QFile::decodeName(QByteArray::fromStdString(dir.string()));
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
}

QtFileDialogs::StateInProgramFolder::~StateInProgramFolder() = default;
#endif

std::optional<std::string> QtFileDialogs::open_file(const std::string& title,
                                                    const std::string& start_dir,
                                                    const std::string& filter) {
  const StateInProgramFolder state(state_dir_);
  QString f = QFileDialog::getOpenFileName(parent_window(), QString::fromStdString(title),
                                           QString::fromStdString(start_dir), qt_filter(filter));
  if (f.isEmpty()) return std::nullopt;
  return f.toStdString();
}

std::optional<std::string> QtFileDialogs::save_file(const std::string& title,
                                                    const std::string& start_dir,
                                                    const std::string& filter,
                                                    const std::string& default_ext) {
  const StateInProgramFolder state(state_dir_);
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
