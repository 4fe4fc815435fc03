#include "rules/TFEtherNetIP_Master_Access.h"

#include "rules/TFEtherNEtIP_EDS.h"

namespace ui {

namespace {

constexpr int kClientWidth = 1180;
constexpr int kClientHeight = 337;
constexpr const char* kEdsFilter = "EtherNet/IP EDS (*.eds)|*.eds";
constexpr int kMsgProjectNotValid = 18;

const QKeySequence kKeyDelRow(Qt::CTRL | Qt::SHIFT | Qt::Key_D);
const QKeySequence kKeyInsRow(Qt::CTRL | Qt::SHIFT | Qt::Key_I);
const QKeySequence kKeyCopyRow(Qt::CTRL | Qt::SHIFT | Qt::Key_C);
const QKeySequence kKeyPasteRow(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
const QKeySequence kKeyImportEds(Qt::CTRL | Qt::SHIFT | Qt::Key_E);

// A row button's hint ends with its key, so the keyboard way is visible.
QString hint_with_key(const QString& hint, const QKeySequence& key) {
  const QString k = key.toString(QKeySequence::NativeText);
  if (hint.trimmed().isEmpty()) return k;
  return hint + QStringLiteral(" (") + k + QLatin1Char(')');
}

}  // namespace

TFEtherNetIP_Master_Access::TFEtherNetIP_Master_Access(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFEtherNetIP_Master_Access", parent, Build::OnFirstShow) {
  resize(kClientWidth, kClientHeight);
  setMinimumSize(700, 250);
  model_ = new RuleTableModel(rules_.table(), ctx_.state.Lang_Table, this);
  Set_Lang();  // the caption and column titles; the rest once built
}

void TFEtherNetIP_Master_Access::build_ui() {
  setSizeGripEnabled(true);
  ACG_EtherNetIP_Master = new RuleTableView(this);
  ACG_EtherNetIP_Master->setObjectName("ACG_EtherNetIP_Master");
  ACG_EtherNetIP_Master->set_rule_model(model_);
  ACG_EtherNetIP_Master->set_enter_walk(
      [this] { return ctx_.state.Conf_Settings.enable_jump_field_tables; });
  ACG_EtherNetIP_Master->set_auto_size(
      [this] { return ctx_.state.Conf_Settings.Double_Click_Auto_Size; });
  Btn_DelRow = make_row_button(this, "Btn_DelRow");
  Btn_InsRow = make_row_button(this, "Btn_InsRow");
  Btn_CopyRow = make_row_button(this, "Btn_CopyRow");
  Btn_PasteRow = make_row_button(this, "Btn_PasteRow");
  Btn_Import_EDS = make_row_button(this, "Btn_Import_EDS");
  Btn_OK = make_row_button(this, "Btn_OK");
  Btn_Cancel = make_row_button(this, "Btn_Cancel");
  connect(Btn_OK, &QPushButton::clicked, this, &TFEtherNetIP_Master_Access::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(Btn_DelRow, &QPushButton::clicked, this, &TFEtherNetIP_Master_Access::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &TFEtherNetIP_Master_Access::Btn_InsRowClick);
  connect(Btn_CopyRow, &QPushButton::clicked, this, &TFEtherNetIP_Master_Access::Btn_CopyRowClick);
  connect(Btn_PasteRow, &QPushButton::clicked, this,
          &TFEtherNetIP_Master_Access::Btn_PasteRowClick);
  connect(Btn_Import_EDS, &QPushButton::clicked, this,
          &TFEtherNetIP_Master_Access::Btn_Import_EDSClick);
  // After a row button the keyboard goes on in the table, on the cell the
  // operation left current (connected last, so it runs after the operation).
  for (QPushButton* b : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_Import_EDS})
    connect(b, &QPushButton::clicked, this,
            [this] { ACG_EtherNetIP_Master->setFocus(Qt::OtherFocusReason); });
}

TFEtherNetIP_Master_Access::~TFEtherNetIP_Master_Access() = default;

void TFEtherNetIP_Master_Access::Set_Lang() {
  setWindowTitle(tr_entry(800));
  // Column titles; the header hints are read from the language table when shown.
  rules_.table().apply_language(lang());
  model_->refresh();
  if (own_eds_) own_eds_->Set_Lang();
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(801));
  set_caption(Btn_OK, tr_entry(802));
  set_hint(Btn_OK, tr_entry(808));
  set_caption(Btn_Cancel, tr_entry(803));
  set_hint(Btn_Cancel, tr_entry(809));
  set_caption(Btn_DelRow, tr_entry(804));
  Btn_DelRow->setShortcut(kKeyDelRow);  // after the caption, which would set its own
  set_hint(Btn_DelRow, hint_with_key(tr_entry(810), kKeyDelRow));
  set_caption(Btn_InsRow, tr_entry(805));
  Btn_InsRow->setShortcut(kKeyInsRow);  // after the caption, which would set its own
  set_hint(Btn_InsRow, hint_with_key(tr_entry(811), kKeyInsRow));
  set_caption(Btn_CopyRow, tr_entry(806));
  Btn_CopyRow->setShortcut(kKeyCopyRow);  // after the caption, which would set its own
  set_hint(Btn_CopyRow, hint_with_key(tr_entry(812), kKeyCopyRow));
  set_caption(Btn_PasteRow, tr_entry(807));
  Btn_PasteRow->setShortcut(kKeyPasteRow);  // after the caption, which would set its own
  set_hint(Btn_PasteRow, hint_with_key(tr_entry(813), kKeyPasteRow));
  set_caption(Btn_Import_EDS, tr_entry(859));
  Btn_Import_EDS->setShortcut(kKeyImportEds);  // after the caption, which would set its own
  set_hint(Btn_Import_EDS, hint_with_key(tr_entry(860), kKeyImportEds));
  ACG_EtherNetIP_Master->setAccessibleName(tr_entry(801).trimmed());
}

void TFEtherNetIP_Master_Access::resizeEvent(QResizeEvent* event) {
  if (!is_built()) return CfDialog::resizeEvent(event);
  const int w = width(), h = height();
  constexpr int kButtonW = 100, kGap = 6, kButtonH = 28;
  // Row buttons beside the title, OK and Cancel under the grid, both flush right.
  QPushButton* row_buttons[] = {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_Import_EDS};
  int x = w - 16 - 5 * kButtonW - 4 * kGap;
  for (QPushButton* b : row_buttons) {
    b->setGeometry(x, 20, kButtonW, kButtonH);
    x += kButtonW + kGap;
  }
  ACG_EtherNetIP_Master->setGeometry(16, 60, w - 32, h - 60 - 42);
  Btn_OK->setGeometry(w - 16 - 2 * kButtonW - kGap, h - 36, kButtonW, kButtonH);
  Btn_Cancel->setGeometry(w - 16 - kButtonW, h - 36, kButtonW, kButtonH);
  CfDialog::resizeEvent(event);
}

int TFEtherNetIP_Master_Access::exec() {
  if (!FormShow()) return QDialog::Rejected;
  return CfDialog::exec();
}

bool TFEtherNetIP_Master_Access::FormShow() {
  ensure_built();
  if (!ctx_.state.has_project()) {
    // Without a project the file path would be relative to whatever the
    // current directory is.
    show_error(kMsgProjectNotValid);
    return false;
  }
  const common::XmlLoad load = rules_.FormShow(ctx_.state.files.EtherNetIP_Master_Rules);
  model_->refresh();
  if (load.status == common::XmlLoad::Status::Malformed ||
      load.status == common::XmlLoad::Status::Unreadable) {
    // Never open on a file that a save would overwrite with less.
    ctx_.messenger.error(rules::file_error_text(load, lang()));
    return false;
  }
  ACG_EtherNetIP_Master->go_to(1, rules::kColEnable);
  ACG_EtherNetIP_Master->setFocus();
  return true;
}

void TFEtherNetIP_Master_Access::table_changed() {
  model_->refresh();
  const rules::RuleTable& t = rules_.table();
  ACG_EtherNetIP_Master->go_to(t.current_row(), t.current_col());
}

void TFEtherNetIP_Master_Access::Btn_OKClick() {
  ensure_built();
  ACG_EtherNetIP_Master->commit_open_editor();
  const rules::OkResult result =
      rules_.Btn_OKClick(ctx_.state.files.EtherNetIP_Master_Rules, ctx_.messenger, lang());
  if (result == rules::OkResult::Saved) accept();
  if (const auto failure = rules_.Controllo_dati();
      result == rules::OkResult::Invalid && failure && failure->row > 0)
    ACG_EtherNetIP_Master->focus_cell(failure->row, failure->col);
}

void TFEtherNetIP_Master_Access::Btn_DelRowClick() {
  ensure_built();
  ACG_EtherNetIP_Master->commit_open_editor();
  rules_.Btn_DelRowClick(ctx_.messenger, lang());
  table_changed();
}

void TFEtherNetIP_Master_Access::Btn_InsRowClick() {
  ensure_built();
  ACG_EtherNetIP_Master->commit_open_editor();
  rules_.Btn_InsRowClick(ctx_.messenger, lang());
  table_changed();
}

void TFEtherNetIP_Master_Access::Btn_CopyRowClick() {
  ensure_built();
  ACG_EtherNetIP_Master->commit_open_editor();
  rules_.Btn_CopyRowClick(ctx_.state.row_copy_buffer);
}

void TFEtherNetIP_Master_Access::Btn_PasteRowClick() {
  ensure_built();
  ACG_EtherNetIP_Master->commit_open_editor();
  rules_.Btn_PasteRowClick(ctx_.state.row_copy_buffer, ctx_.messenger, lang());
  table_changed();
}

void TFEtherNetIP_Master_Access::Btn_Import_EDSClick() {
  ensure_built();
  ACG_EtherNetIP_Master->commit_open_editor();
  // No row could take the connection: say so before the user picks a file.
  if (!rules::ethernetip_first_free_row(rules_.table())) {
    ctx_.messenger.error(ctx_.state.text(rules::kEtherNetIPNoFreeRowEntry));
    return;
  }
  const std::string start_dir =
      last_eds_dir_.empty() ? ctx_.state.Dir_Program.string() : last_eds_dir_;
  const std::optional<std::string> file =
      ctx_.file_dialogs.open_file(ctx_.state.text(859), start_dir, kEdsFilter);
  if (!file || file->empty()) return;
  last_eds_dir_ = std::filesystem::path(*file).parent_path().string();
  if (!eds_) {
    own_eds_ = std::make_unique<TFEtherNEtIP_EDS>(ctx_, this);
    eds_ = own_eds_.get();
  }
  const std::optional<rules::EdsConnectionTexts> connection = eds_->choose(*file);
  if (!connection) return;
  const std::optional<int> row = rules::import_eds_connection(rules_.table(), *connection);
  if (!row) return;  // every row is taken: nothing happens
  model_->refresh_rows(*row, *row);
  // The address, areas and poll time are left for the user: start there.
  ACG_EtherNetIP_Master->go_to(*row, rules::kColIPAddress);
}

}  // namespace ui
