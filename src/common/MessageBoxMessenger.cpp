/*
 * Shows the messenger's messages and questions as modal Qt message boxes. Every method goes
 * through show_box, which parents the box to the dialog or window in front and maps the chosen
 * button back to Yes, No or Cancel.
 */
#include "common/MessageBoxMessenger.h"

#include <QApplication>
#include <QMessageBox>

namespace ui {

namespace {
QWidget* parent_window() {
  // A modal dialog is preferred so the box stacks above it; with no active window at all the box
  // has no parent.
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  return QApplication::activeWindow();
}

// A modal message box whose text is shown literally: messages carry file
// names, configuration names and language texts.
QMessageBox::StandardButton show_box(QMessageBox::Icon icon, const std::string& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton default_button) {
  QMessageBox box(icon, QApplication::applicationDisplayName(), QString(), buttons,
                  parent_window());
  box.setObjectName(QStringLiteral("MessageBox"));
  // Plain text keeps characters such as < or & in file names from being read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  box.setDefaultButton(default_button);
  // Closing the box (Escape, close box) answers Cancel where there is one, else No or OK.
  if (buttons & QMessageBox::Cancel)
    box.setEscapeButton(QMessageBox::Cancel);
  else if (buttons & QMessageBox::No)
    box.setEscapeButton(QMessageBox::No);
  const int r = box.exec();
  // With standard buttons, exec returns the chosen button's value.
  return static_cast<QMessageBox::StandardButton>(r);
}
}  // namespace

void MessageBoxMessenger::error(const std::string& text) {
  show_box(QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}
void MessageBoxMessenger::warning(const std::string& text) {
  show_box(QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::Ok);
}
void MessageBoxMessenger::information(const std::string& text) {
  show_box(QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}
common::Messenger::Answer MessageBoxMessenger::ask_yes_no(const std::string& text) {
  auto r =
      show_box(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
  // Enter picks No, the default; any result but Yes, closing included, counts as No.
  return r == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
common::Messenger::Answer MessageBoxMessenger::ask_yes_no_cancel(const std::string& text) {
  auto r = show_box(QMessageBox::Question, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
  if (r == QMessageBox::Yes) return Answer::Yes;
  // Anything but Yes or No, such as Escape, is Cancel.
  return r == QMessageBox::No ? Answer::No : Answer::Cancel;
}

}  // namespace ui
