#pragma once
#include <QLineEdit>
#include <QPushButton>

#include "app/CfDialog.h"

namespace ui {

// New configuration: asks for a name, creates the directory and makes it active.
class TFNew_Project : public CfDialog {
  Q_OBJECT
 public:
  explicit TFNew_Project(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

 protected:
  void build_ui() override;
  void showEvent(QShowEvent* e) override;

 private:
  void Btn_OKClick();
  QLabel* L_Name_ = nullptr;
  QLineEdit* E_New_Proj = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace ui
