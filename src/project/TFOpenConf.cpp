/*
 * Dialog that lists the configuration directories under the projects directory and stores the
 * chosen name in Name_Conf for the caller. The list is refilled on every show, with the active
 * project preselected. OK or a double-click accepts the dialog. The widgets are positioned by hand
 * on each resize.
 */
#include "project/TFOpenConf.h"

#include "project/project_store.h"

namespace ui {

TFOpenConf::TFOpenConf(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFOpenConf", parent, Build::OnFirstShow) {
  resize(377, 351);
  setMinimumSize(260, 220);
  Set_Lang();  // the caption; the rest once built
}

void TFOpenConf::build_ui() {
  setSizeGripEnabled(true);
  L_List_ = place_label(this, "L_List", 16, 72);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
    // The real name comes from the item data rather than the shown text, because blank names are
    // displayed quoted.
    if (row >= 0) Name_Conf = ss(ListBox1->item(row)->data(Qt::UserRole).toString());
  });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFOpenConf::Set_Lang() {
  setWindowTitle(tr_entry(200));
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(201));
  set_label_text(L_List_, tr_entry(202));
  set_hint(ListBox1, tr_entry(205));
  ListBox1->setAccessibleName(tr_entry(202).trimmed());
  set_caption(Btn_OK, tr_entry(203));
  set_hint(Btn_OK, tr_entry(206));
  set_caption(Btn_Cancel, tr_entry(204));
  set_hint(Btn_Cancel, tr_entry(207));
}

void TFOpenConf::resizeEvent(QResizeEvent* e) {
  // Until build_ui has run the widget pointers are null, so only the base handling runs.
  if (!is_built()) return CfDialog::resizeEvent(e);
  const int w = width(), h = height();
  ListBox1->setGeometry(16, 90, w - 32, h - 90 - 48);
  // The buttons sit 16 px from the right edge with 6 px between them; at width 377, OK starts at x
  // 195 and Cancel at x 281.
  Btn_OK->setGeometry(w - 16 - 80 - 6 - 80, h - 40, 80, 28);
  Btn_Cancel->setGeometry(w - 16 - 80, h - 40, 80, 28);
  CfDialog::resizeEvent(e);
}

void TFOpenConf::showEvent(QShowEvent* e) {
  fill_list();
  CfDialog::showEvent(e);
}

void TFOpenConf::fill_list() {
  const auto& st = ctx_.state;
  const std::vector<std::string> names = project::list_projects(st.Dir_Projects);
  // Signals are blocked so that clearing and refilling do not fire currentRowChanged; Name_Conf is
  // set once afterwards from the preselected row.
  ListBox1->blockSignals(true);
  ListBox1->clear();
  for (const auto& n : names) {
    // A name of blanks only would look like an empty line: show it quoted.
    const bool blank = n.find_first_not_of(" \t") == std::string::npos;
    auto* item = new QListWidgetItem(blank ? QStringLiteral("\"%1\"").arg(qs(n)) : qs(n));
    item->setData(Qt::UserRole, qs(n));
    ListBox1->addItem(item);
  }
  // The current name is the active directory below PROJECTS.
  std::string current;
  if (!st.Active_Project_Dir.empty())
    current = st.Active_Project_Dir.lexically_relative(st.Dir_Projects).string();
  const int row = project::preselect_project(names, current);
  ListBox1->setCurrentRow(row);
  ListBox1->blockSignals(false);
  Name_Conf = row >= 0 ? names[static_cast<std::size_t>(row)] : std::string();
  ListBox1->setFocus();
}

}  // namespace ui
