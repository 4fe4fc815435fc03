#include "app/CfDialog.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace ui {

CfDialog::CfDialog(AppContext& ctx, const char* class_name, QWidget* parent, Build build)
    : QDialog(parent), ctx_(ctx), built_(build == Build::Now) {
  setObjectName(QString::fromLatin1(class_name));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setModal(true);
  install_double_click_guard();
  apply_window_style(this);
  if (built_) title_ = make_title_panel(this);
}

void CfDialog::ensure_built() {
  if (built_) return;
  built_ = true;
  title_ = make_title_panel(this);
  build_ui();
  Set_Lang();
  // The window may have had its size event before its controls existed;
  // lay them out over the current size now.
  QResizeEvent resized(size(), size());
  QCoreApplication::sendEvent(this, &resized);
}

void CfDialog::setVisible(bool visible) {
  // exec(), open() and show() all pass through here.
  if (visible) {
    ensure_built();
    // Where the user left it: the window's own rectangle, set before it is
    // shown, so no window frame is counted twice and Qt does not centre it anew.
    if (left_at_.isValid() && !isVisible()) setGeometry(left_at_);
  } else if (isVisible()) {
    left_at_ = geometry();
  }
  QDialog::setVisible(visible);
}

std::pair<QPushButton*, QPushButton*> CfDialog::make_ok_cancel(QWidget* parent) {
  QWidget* p = parent ? parent : this;
  auto* ok = new QPushButton(p);
  ok->setObjectName("Btn_OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(p);
  cancel->setObjectName("Btn_Cancel");
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return {ok, cancel};
}

}  // namespace ui
