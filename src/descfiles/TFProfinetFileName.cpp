/*
 * Dialog in which the user types the middle part of a GSDML file name, between a fixed prefix and
 * a fixed suffix. On OK it composes the full name into Name_File_XML. The suffix is computed once,
 * in the constructor, from stamp_time, so it stays the same however long the dialog is open.
 * Widgets are built on first show; Set_Lang sets the window title at once and the other texts only
 * after build_ui has run.
 */
#include "descfiles/TFProfinetFileName.h"

#include "descfiles/file_names.h"
#include "descfiles/gsdml_writer.h"
#include "descfiles/text_file.h"

namespace ui {

TFProfinetFileName::TFProfinetFileName(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFProfinetFileName", parent, Build::OnFirstShow),
      // The date is the day the program started.
      fixed_part2_(qs(descfiles::gsdml_fixed_part2(descfiles::stamp_time()))) {
  setFixedSize(540, 205);
  Set_Lang();  // the caption; the rest once built
}

void TFProfinetFileName::build_ui() {
  L_Select = place_label(this, "L_Select", 16, 72);
  L_Fix1_Caption = place_label(this, "L_Fix1_Caption", 16, 100);
  L_User_Caption = place_label(this, "L_User_Caption", 236, 100);
  L_Fix2_Caption = place_label(this, "L_Fix2_Caption", 414, 100);
  L_XML_Fix1 = place_label(this, "L_XML_Fix1", 16, 122);
  // The prefix comes from kGsdmlFixedPart1, read as Latin-1.
  set_label_text(L_XML_Fix1, QString::fromLatin1(descfiles::kGsdmlFixedPart1));
  E_XML_User = new QLineEdit(this);
  E_XML_User->setObjectName("E_XML_User");
  E_XML_User->setGeometry(236, 118, 170, 22);
  L_XML_Fix2 = place_label(this, "L_XML_Fix2", 414, 122);
  set_label_text(L_XML_Fix2, fixed_part2_);
  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  Btn_OK->setGeometry(358, 165, 80, 28);
  Btn_Cancel->setGeometry(444, 165, 80, 28);
  connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OKClick);
}

void TFProfinetFileName::Set_Lang() {
  setWindowTitle(tr_entry(900));
  // Before the first show the widgets are still null, so only the title can be set.
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(901));
  set_caption(Btn_OK, tr_entry(902));
  set_caption(Btn_Cancel, tr_entry(903));
  set_label_text(L_Select, tr_entry(904));
  set_label_text(L_Fix1_Caption, tr_entry(905));
  set_label_text(L_User_Caption, tr_entry(906));
  set_label_text(L_Fix2_Caption, tr_entry(907));
  set_hint(E_XML_User, tr_entry(908));
  // The accessible name reuses the caption text, trimmed of surrounding spaces.
  E_XML_User->setAccessibleName(tr_entry(906).trimmed());
  set_hint(Btn_OK, tr_entry(909));
  set_hint(Btn_Cancel, tr_entry(910));
}

void TFProfinetFileName::Btn_OKClick() {
  const std::string user = ss(E_XML_User->text());
  // A character no file name can hold would only fail later, at the save.
  if (const std::string bad = descfiles::bad_file_name_char(user); !bad.empty()) {
    // The message is the translated entry followed by what bad_file_name_char returned; the dialog
    // stays open.
    ctx_.messenger.error(ctx_.state.text(descfiles::kEntryGsdmlBadUserPart) + bad);
    return;
  }
  // The suffix is read back from the label, which build_ui filled from fixed_part2_.
  Name_File_XML = descfiles::compose_gsdml_name(user, ss(L_XML_Fix2->text()));
  accept();
}

}  // namespace ui
