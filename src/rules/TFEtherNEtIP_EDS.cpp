/*
 * Shows the connections decoded from an EDS file in a read-only grid and returns the one the user
 * picks. choose() stores the path and runs the dialog. exec() first calls FormShow, which decodes
 * the file, keeps the list and fills the table through ShowDatainGrid before the modal loop
 * starts. When nothing usable is found, a single-shot timer rejects the dialog from inside that
 * loop.
 */
#include "rules/TFEtherNEtIP_EDS.h"

#include <QHeaderView>

namespace ui {

namespace {

constexpr int kClientWidth = 1150;
constexpr int kClientHeight = 337;
constexpr int kCloseDelayMs = 10;

// The chooser's grid: a label column and eight data columns, titles from
// entries 2306..2314, nothing editable.
rules::TableSpec eds_table_spec() {
  static constexpr int kWidths[rules::kEdsColumnCount] = {90, 180, 250, 95, 105, 95, 105, 95, 95};
  rules::TableSpec t;
  t.rule_rows = 1;
  for (int c = 0; c < rules::kEdsColumnCount; ++c) {
    rules::ColumnSpec col;
    col.kind = c == 0 ? rules::EditorKind::RowNumber : rules::EditorKind::Text;
    col.title_entry = rules::kEdsFirstColumnEntry + c;
    col.width = kWidths[c];
    t.columns.push_back(col);
  }
  return t;
}

}  // namespace

TFEtherNEtIP_EDS::TFEtherNEtIP_EDS(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFEtherNEtIP_EDS", parent, Build::OnFirstShow), table_(eds_table_spec()) {
  resize(kClientWidth, kClientHeight);
  setMinimumSize(500, 200);
  model_ = new RuleTableModel(table_, ctx_.state.Lang_Table, this);
  model_->set_read_only(true);
  close_timer_.setObjectName("TCloseTimer");
  close_timer_.setSingleShot(true);
  close_timer_.setInterval(kCloseDelayMs);
  connect(&close_timer_, &QTimer::timeout, this, &TFEtherNEtIP_EDS::close_timer_fired);
  Set_Lang();  // the caption and column titles; the rest once built
}

void TFEtherNEtIP_EDS::build_ui() {
  setSizeGripEnabled(true);
  ACG_Conn_ = new RuleTableView(this);
  ACG_Conn_->setObjectName("ACG_EDS_Conn");
  ACG_Conn_->set_rule_model(model_);
  ACG_Conn_->set_whole_row_selection(true);
  ACG_Conn_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  std::tie(Btn_OK, Btn_Cancel) = make_ok_cancel();
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
  // A double click on a connection picks it, as OK does.
  connect(ACG_Conn_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    // An invalid index, or the single placeholder row shown when nothing was decoded, must not
    // accept the dialog.
    if (!index.isValid() || list_conn_.empty()) return;
    ACG_Conn_->selectRow(index.row());
    Btn_OK->click();
  });
}

void TFEtherNEtIP_EDS::Set_Lang() {
  setWindowTitle(tr_entry(2300));
  table_.apply_language(ctx_.state.Lang_Table);
  model_->refresh();
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(2301));
  set_caption(Btn_OK, tr_entry(2302));
  set_hint(Btn_OK, tr_entry(2304));
  set_caption(Btn_Cancel, tr_entry(2303));
  set_hint(Btn_Cancel, tr_entry(2305));
  ACG_Conn_->setAccessibleName(tr_entry(2301).trimmed());
}

void TFEtherNEtIP_EDS::resizeEvent(QResizeEvent* event) {
  if (!is_built()) return CfDialog::resizeEvent(event);
  const int w = width(), h = height();
  // The grid sits below a 60-pixel title band and leaves 42 pixels for the buttons. At 1150 x 337
  // it is 1118 x 235, OK starts at x 928 and Cancel at x 1034.
  ACG_Conn_->place_in(QRect(16, 60, w - 32, h - 60 - 42));
  Btn_OK->setGeometry(w - 16 - 100 - 6 - 100, h - 36, 100, 28);
  Btn_Cancel->setGeometry(w - 16 - 100, h - 36, 100, 28);
  CfDialog::resizeEvent(event);
}

int TFEtherNEtIP_EDS::exec() {
  FormShow();
  return CfDialog::exec();
}

std::optional<rules::EdsConnectionTexts> TFEtherNEtIP_EDS::choose(
    const std::filesystem::path& eds_file) {
  EDS_FileName = eds_file;
  if (run() != QDialog::Accepted) return std::nullopt;
  return selected_connection();
}

void TFEtherNEtIP_EDS::FormShow() {
  ensure_built();
  // A timer left running from an earlier opening would reject this one, and the earlier file's
  // list and reason must not leak into this opening.
  close_timer_.stop();
  list_conn_.clear();
  unreadable_reason_.clear();
  BusyCursor busy;  // an EDS file may be large
  rules::EdsDecodeResult decoded = rules::decode_eds_file(EDS_FileName);
  busy.release();
  // Only Unreadable keeps its reason. A Missing file also carries one but is reported with the
  // plain message.
  if (decoded.status == rules::EdsStatus::Unreadable) unreadable_reason_ = decoded.reason;
  list_conn_ = std::move(decoded.List_Conn);
  ShowDatainGrid(decoded.rows);
}

void TFEtherNEtIP_EDS::ShowDatainGrid(const std::vector<rules::EdsRowTexts>& rows) {
  // One empty row while there is nothing to show.
  table_.set_rule_count(1);
  for (int c = 0; c < table_.column_count(); ++c) table_.set_cell(1, c, "");
  // The timeout can only be delivered once CfDialog::exec runs its event loop, so the error and
  // reject() come after the dialog has appeared.
  if (list_conn_.empty() || rows.empty()) {
    model_->refresh();
    close_timer_.start();
    return;
  }
  // Table rows are 1-based: decoded row k goes to table row k+1, so three connections fill rows
  // 1..3.
  table_.set_rule_count(static_cast<int>(rows.size()));
  for (std::size_t k = 0; k < rows.size(); ++k)
    for (int c = 0; c < rules::kEdsColumnCount; ++c)
      table_.set_cell(static_cast<int>(k) + 1, c, rows[k][static_cast<std::size_t>(c)]);
  model_->refresh();
  ACG_Conn_->go_to(1, 0);
  ACG_Conn_->selectRow(0);
}

void TFEtherNEtIP_EDS::close_timer_fired() {
  close_timer_.stop();
  std::string text = ctx_.state.text(rules::kEdsNoConnectionEntry);
  // A file that exists but cannot be read says why.
  if (!unreadable_reason_.empty()) text += " (" + unreadable_reason_ + ")";
  ctx_.messenger.error(text);
  reject();
}

std::optional<rules::EdsConnectionTexts> TFEtherNEtIP_EDS::selected_connection() const {
  // Gives nothing before build_ui or while only the placeholder row is shown.
  if (list_conn_.empty() || !ACG_Conn_) return std::nullopt;
  const QModelIndexList rows = ACG_Conn_->selectionModel()->selectedRows();
  // A selected row wins. Without one, the view's current row is used.
  const int row =
      rows.isEmpty() ? ACG_Conn_->current_core_row() : RuleTableModel::core_row(rows.first());
  if (row < 1 || row > table_.rule_count()) return std::nullopt;
  // Columns 3..8 hold the OT instance, OT connection point, TO instance, TO connection point and
  // the two header texts, in the struct's field order.
  return rules::EdsConnectionTexts{table_.cell(row, 3), table_.cell(row, 4), table_.cell(row, 5),
                                   table_.cell(row, 6), table_.cell(row, 7), table_.cell(row, 8)};
}

}  // namespace ui
