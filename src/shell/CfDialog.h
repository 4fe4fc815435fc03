#pragma once
#include <QDialog>

#include "shell/AppContext.h"
#include "shell/UiKit.h"

namespace ui {

// Base of the program's modal dialogs: the window style, the title panel and
// access to the language table.
class CfDialog : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  CfDialog(AppContext& ctx, const char* class_name, QWidget* parent = nullptr);
  int run() { return exec(); }

 protected:
  QString tr_entry(int entry) const { return qs(ctx_.state.text(entry)); }
  void show_error(int entry) { ctx_.messenger.error(ctx_.state.text(entry)); }
  AppContext& ctx_;
  TitlePanel title_;
};

}  // namespace ui
