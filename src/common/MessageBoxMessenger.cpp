#include "common/MessageBoxMessenger.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {

namespace {
QWidget* parent_window() {
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  return QApplication::activeWindow();
}
QString title() { return QApplication::applicationDisplayName(); }
}  // namespace

void MessageBoxMessenger::error(const std::string& text) {
  QMessageBox::critical(parent_window(), title(), QString::fromStdString(text), QMessageBox::Ok);
}
void MessageBoxMessenger::warning(const std::string& text) {
  QMessageBox::warning(parent_window(), title(), QString::fromStdString(text), QMessageBox::Ok);
}
void MessageBoxMessenger::information(const std::string& text) {
  QMessageBox::information(parent_window(), title(), QString::fromStdString(text), QMessageBox::Ok);
}
common::Messenger::Answer MessageBoxMessenger::ask_yes_no(const std::string& text) {
  auto r = QMessageBox::question(parent_window(), title(), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
common::Messenger::Answer MessageBoxMessenger::ask_yes_no_cancel(const std::string& text) {
  auto r = QMessageBox::question(parent_window(), title(), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (r == QMessageBox::Yes) return Answer::Yes;
  return r == QMessageBox::No ? Answer::No : Answer::Cancel;
}

}  // namespace ui
