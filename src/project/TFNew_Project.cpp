#include "project/TFNew_Project.h"

#include "project/project_store.h"

namespace ui {

TFNew_Project::TFNew_Project(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFNew_Project", parent, Build::OnFirstShow) {
  setFixedSize(331, 162);
  Set_Lang();  // the caption; the rest once built
}

void TFNew_Project::build_ui() {
  L_Name_ = place_label(this, "L_New_Proj", 16, 72);
  E_New_Proj = new QLineEdit(this);
  E_New_Proj->setObjectName("E_New_Proj");
  E_New_Proj->setGeometry(16, 90, 299, 22);
  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  Btn_OK->setGeometry(150, 124, 80, 28);
  Btn_Cancel->setGeometry(236, 124, 80, 28);
  connect(Btn_OK, &QPushButton::clicked, this, &TFNew_Project::Btn_OKClick);
}

void TFNew_Project::Set_Lang() {
  setWindowTitle(tr_entry(100));
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(101));
  set_label_text(L_Name_, tr_entry(102));
  set_caption(Btn_OK, tr_entry(103));
  set_hint(Btn_OK, tr_entry(109));
  set_caption(Btn_Cancel, tr_entry(104));
  set_hint(Btn_Cancel, tr_entry(110));
  set_hint(E_New_Proj, tr_entry(108));
  E_New_Proj->setAccessibleName(tr_entry(102).trimmed());
}

void TFNew_Project::showEvent(QShowEvent* e) {
  E_New_Proj->clear();
  E_New_Proj->setFocus();
  CfDialog::showEvent(e);
}

void TFNew_Project::Btn_OKClick() {
  const std::string name = ss(E_New_Proj->text());
  project::CreateResult r = project::create_project(ctx_.state.Dir_Projects, name);
  if (r != project::CreateResult::Ok) {
    show_error(static_cast<int>(r));
    return;
  }
  ctx_.state.set_active_project(name);
  accept();
}

}  // namespace ui
