/*
 * Dialog that asks for a new configuration name and builds its widgets on first show. On OK it
 * hands the name to project::create_project. Success makes that name the active project and closes
 * the dialog. A refusal shows the entry text plus its reason and keeps the dialog open with the
 * name selected for correction.
 */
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
  // Before build_ui has run the widget pointers are still null, so only the caption can be set.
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
  // Clearing on each show means a reopened dialog never offers the previous name.
  E_New_Proj->clear();
  E_New_Proj->setFocus();
  CfDialog::showEvent(e);
}

namespace {

// The entry's text followed by the reason of the refusal.
std::string refusal_text(const app::AppState& st, project::CreateResult r,
                         const project::CreateRefusal& why) {
  using Reason = project::CreateRefusal::Reason;
  // The CreateResult value is itself the language entry; for example, Exists gives entry 106.
  std::string text = st.text(static_cast<int>(r));
  switch (why.reason) {
    case Reason::None:
      break;
    case Reason::Empty:
      text += st.text(111);
      break;
    case Reason::Character:
      // A single character is wrapped in quotes, while a longer detail such as "0x09" for a
      // control character is shown bare.
      text += st.text(112) + (why.detail.size() == 1 ? "\"" + why.detail + "\"" : why.detail);
      break;
    case Reason::TooLong:
      text += st.text(113) + std::to_string(why.limit) + st.text(114);
      break;
    case Reason::Taken:
      text += st.text(115) + "\"" + why.detail + "\"";
      break;
    case Reason::System:
      // An empty system message adds nothing, leaving only the entry text.
      if (!why.detail.empty()) text += st.text(116) + why.detail;
      break;
  }
  return text;
}

}  // namespace

void TFNew_Project::Btn_OKClick() {
  const std::string name = ss(E_New_Proj->text());
  project::CreateRefusal why;
  project::CreateResult r = project::create_project(ctx_.state.Dir_Projects, name, &why);
  if (r != project::CreateResult::Ok) {
    ctx_.messenger.error(refusal_text(ctx_.state, r, why));
    E_New_Proj->setFocus();
    E_New_Proj->selectAll();
    return;
  }
  ctx_.state.set_active_project(name);
  accept();
}

}  // namespace ui
