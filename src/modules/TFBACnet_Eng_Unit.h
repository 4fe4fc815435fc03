#pragma once
// The BACnet engineering-unit picker: shows the code of a cell with its
// unit's name and turns a choice of type and unit into a code.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <optional>

#include "app/CfDialog.h"

namespace ui {

class TFBACnet_Eng_Unit : public CfDialog {
  Q_OBJECT
 public:
  explicit TFBACnet_Eng_Unit(AppContext& ctx, QWidget* parent = nullptr);
  void Set_Lang() override;

  // Opens on a cell's text; the text of E_Selected_EU after OK, nullopt after Cancel.
  std::optional<QString> pick(const QString& cell_text);

  // "-> " and the name of the unit the text stands for.
  static QString description_line(const QString& text);

  void FormShow();
  void CB_Select_TypeSelect();
  void Btn_Select_Eng_UnitClick();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLineEdit* E_Selected_EU = nullptr;
  QComboBox* CB_Select_Type = nullptr;
  QComboBox* CB_Select_Unit = nullptr;
  QPushButton* Btn_Select_Eng_Unit = nullptr;
  QPushButton* Btn_OK = nullptr;
  QPushButton* Btn_Cancel = nullptr;
};

}  // namespace ui
