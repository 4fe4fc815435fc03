#pragma once
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <string>

#include "app/CfDialog.h"

namespace ui {

// Composes the GSDML file name: a fixed first part, the user's part and a
// fixed last part holding the date the dialog was created.
class TFProfinetFileName : public CfDialog {
  Q_OBJECT
 public:
  explicit TFProfinetFileName(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  // The composed name, set when the dialog ends with OK.
  std::string Name_File_XML;

 protected:
  void build_ui() override;

 private:
  void Btn_OKClick();
  const QString fixed_part2_;
  QLabel *L_Select = nullptr, *L_Fix1_Caption = nullptr, *L_User_Caption = nullptr,
         *L_Fix2_Caption = nullptr;
  QLabel *L_XML_Fix1 = nullptr, *L_XML_Fix2 = nullptr;
  QLineEdit* E_XML_User = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace ui
