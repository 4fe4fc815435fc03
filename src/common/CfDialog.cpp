/*
 * Gives every modal dialog the same frame: the constructor sets the title-bar buttons, modality
 * and window style, then adds the title panel, and make_ok_cancel adds the standard button pair.
 */
#include "common/CfDialog.h"

namespace ui {

CfDialog::CfDialog(AppContext& ctx, const char* class_name, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QString::fromLatin1(class_name));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  install_double_click_guard();
  // Styling comes first because the title panel's labels copy the font set here.
  apply_window_style(this);
  title_ = make_title_panel(this);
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
