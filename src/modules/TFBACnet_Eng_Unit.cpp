/*
 * Engineering-unit picker: pick() loads a cell's code and its description into the dialog,
 * refreshes the unit list for the chosen type and runs the dialog modally. Choosing a type refills
 * CB_Select_Unit. Btn_Select_Eng_Unit turns the type and unit indices into a code and writes it
 * back into E_Selected_EU. OK returns the field's text, whether the user typed it or picked it.
 */
#include "modules/TFBACnet_Eng_Unit.h"

#include "common/int_conv.h"
#include "modules/bacnet_units.h"

namespace ui {

TFBACnet_Eng_Unit::TFBACnet_Eng_Unit(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFBACnet_Eng_Unit", parent) {
  resize(548, 306);
  Label1 = place_label(this, "Label1", 24, 64);
  E_Selected_EU = new QLineEdit(this);
  E_Selected_EU->setObjectName("E_Selected_EU");
  E_Selected_EU->setGeometry(24, 84, 120, 24);
  Label5 = place_label(this, "Label5", 156, 88);
  Label2 = place_label(this, "Label2", 24, 124);
  Label3 = place_label(this, "Label3", 24, 150);
  CB_Select_Type = new QComboBox(this);
  CB_Select_Type->setObjectName("CB_Select_Type");
  CB_Select_Type->setGeometry(24, 170, 200, 24);
  // The order of the types here fixes the index that CB_Select_TypeSelect and bacnet_unit_code
  // receive.
  for (const modules::BacnetUnitType& t : modules::bacnet_unit_types())
    CB_Select_Type->addItem(QString::fromLatin1(t.name));
  CB_Select_Type->setCurrentIndex(0);
  Label4 = place_label(this, "Label4", 240, 150);
  CB_Select_Unit = new QComboBox(this);
  CB_Select_Unit->setObjectName("CB_Select_Unit");
  CB_Select_Unit->setGeometry(240, 170, 284, 24);
  Btn_Select_Eng_Unit = new QPushButton(this);
  Btn_Select_Eng_Unit->setObjectName("Btn_Select_Eng_Unit");
  // Not auto-default, so giving it focus does not make Enter press it.
  Btn_Select_Eng_Unit->setAutoDefault(false);
  Btn_Select_Eng_Unit->setGeometry(24, 210, 200, 28);
  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  Btn_OK->setGeometry(318, 264, 100, 28);
  Btn_Cancel->setGeometry(424, 264, 100, 28);
  // Language texts and unit names are shown as they are, never as markup.
  for (QLabel* l : {Label1, Label2, Label3, Label4, Label5}) l->setTextFormat(Qt::PlainText);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  // activated fires only on a user's choice, not on setCurrentIndex, so FormShow refills the unit
  // list itself.
  connect(CB_Select_Type, &QComboBox::activated, this, [this] { CB_Select_TypeSelect(); });
  connect(Btn_Select_Eng_Unit, &QPushButton::clicked, this,
          &TFBACnet_Eng_Unit::Btn_Select_Eng_UnitClick);
  // The texts are set once here; later language changes arrive through Set_Lang calls from the
  // owning dialog.
  Set_Lang();
}

void TFBACnet_Eng_Unit::Set_Lang() {
  setWindowTitle(tr_entry(1600));
  set_label_text(title_.L_SW_Desc, tr_entry(1601));
  set_caption(Btn_OK, tr_entry(1602));
  set_caption(Btn_Cancel, tr_entry(1603));
  set_label_text(Label1, tr_entry(1604));
  set_label_text(Label2, tr_entry(1605));
  set_label_text(Label3, tr_entry(1606));
  set_label_text(Label4, tr_entry(1607));
  set_caption(Btn_Select_Eng_Unit, tr_entry(1608));
}

QString TFBACnet_Eng_Unit::description_line(const QString& text) {
  // Text that is not a number becomes -1 before the lookup: "12" asks for unit 12, "abc" asks for
  // -1.
  return "-> " +
         QString::fromStdString(modules::Desc_Unit(common::to_int_def(text.toStdString(), -1)));
}

std::optional<QString> TFBACnet_Eng_Unit::pick(const QString& cell_text) {
  E_Selected_EU->setText(cell_text);
  set_label_text(Label5, description_line(cell_text));
  // Refills the unit list for the type still selected from the last opening; the type combo is
  // never reset.
  FormShow();
  // After Cancel the cell stays as it was, whatever was typed or picked.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return E_Selected_EU->text();
}

void TFBACnet_Eng_Unit::FormShow() { CB_Select_TypeSelect(); }

void TFBACnet_Eng_Unit::CB_Select_TypeSelect() {
  CB_Select_Unit->clear();
  for (const std::string& label :
       modules::bacnet_unit_labels(static_cast<std::size_t>(CB_Select_Type->currentIndex())))
    CB_Select_Unit->addItem(QString::fromStdString(label));
  CB_Select_Unit->setCurrentIndex(0);
}

void TFBACnet_Eng_Unit::Btn_Select_Eng_UnitClick() {
  const auto code =
      modules::bacnet_unit_code(static_cast<std::size_t>(CB_Select_Type->currentIndex()),
                                static_cast<std::size_t>(CB_Select_Unit->currentIndex()));
  // No code for this pair of indices: the field and its description stay as they were.
  if (!code) return;
  E_Selected_EU->setText(QString::number(*code));
  set_label_text(Label5, description_line(E_Selected_EU->text()));
}

}  // namespace ui
