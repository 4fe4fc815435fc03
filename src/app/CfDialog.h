#pragma once
#include <QDialog>
#include <QPushButton>
#include <QRect>
#include <tuple>
#include <utility>

#include "app/AppContext.h"
#include "app/UiKit.h"

namespace ui {

// Base of the program's modal dialogs: the window style, the title panel and
// access to the language table.
//
// Every dialog exists from start-up, but a dialog created with Build::OnFirstShow
// builds its widgets (title panel included) only when first shown or when
// ensure_built() is called, so that start-up does not grow with the number of
// dialogs. Such a dialog's Set_Lang does nothing until then; ensure_built()
// applies the current language right after building.
class CfDialog : public QDialog, public LangWindow {
  Q_OBJECT
 public:
  enum class Build { Now, OnFirstShow };
  CfDialog(AppContext& ctx, const char* class_name, QWidget* parent = nullptr,
           Build build = Build::Now);
  int run() { return exec(); }

  // Builds the widgets if that has not happened yet.
  void ensure_built();
  bool is_built() const { return built_; }
  void setVisible(bool visible) override;

  // The dialog's button pair: Btn_OK, the default button (Enter), and
  // Btn_Cancel, which closes with the Cancel result.
  std::pair<QPushButton*, QPushButton*> make_ok_cancel(QWidget* parent = nullptr);

 protected:
  // Builds the widgets of a dialog created with Build::OnFirstShow (the title
  // panel exists already); called once, followed by Set_Lang().
  virtual void build_ui() {}
  QString tr_entry(int entry) const { return qs(ctx_.state.text(entry)); }
  void show_error(int entry) { ctx_.messenger.error(ctx_.state.text(entry)); }
  AppContext& ctx_;
  TitlePanel title_;

 private:
  bool built_ = true;
  // The window's rectangle when it was last closed (invalid before).
  QRect left_at_;
};

}  // namespace ui
