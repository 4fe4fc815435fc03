#pragma once
#include <QDialog>
#include <QPushButton>
#include <tuple>
#include <utility>

#include "common/AppContext.h"
#include "common/UiKit.h"

namespace ui {

// Base of the program's modal dialogs: the window style, the title panel and
// access to the language table.
class CfDialog : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  CfDialog(AppContext& ctx, const char* class_name, QWidget* parent = nullptr);
  int run() { return exec(); }

  // The dialog's button pair: Btn_OK, the default button (Enter), and
  // Btn_Cancel, which closes with the Cancel result.
  std::pair<QPushButton*, QPushButton*> make_ok_cancel(QWidget* parent = nullptr);

 protected:
  QString tr_entry(int entry) const { return qs(ctx_.state.text(entry)); }
  void show_error(int entry) { ctx_.messenger.error(ctx_.state.text(entry)); }
  AppContext& ctx_;
  TitlePanel title_;
};

}  // namespace ui
