/*
 * Sets up each modal dialog: its class name becomes the Qt object name, then come the title-bar
 * flags, modality, window style and title panel.
 */
#include "shell/CfDialog.h"

namespace ui {

CfDialog::CfDialog(AppContext& ctx, const char* class_name, QWidget* parent) : QDialog(parent), ctx_(ctx) {
  setObjectName(QString::fromLatin1(class_name));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setModal(true);
  apply_window_style(this);
  title_ = make_title_panel(this);
}

}  // namespace ui
