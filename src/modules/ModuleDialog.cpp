/*
 * Implements a generic rule-editing dialog whose tables, grids, row buttons and texts all come
 * from one module description. Construction only sizes the window and sets the caption.
 * ensure_tables creates the rule state and one model per table lazily, and build_ui and
 * build_grids create the widgets. exec runs FormShow, which loads the module file from the project
 * directory and refuses to open over a file that exists but cannot be loaded. Row buttons and OK
 * first commit any open cell editor, then delegate to the rules object, then refresh the model and
 * move the grid to the cell the rules left current.
 */
#include "modules/ModuleDialog.h"

#include <QEvent>
#include <QKeySequence>
#include <iterator>

#include "lang/file_messages.h"
#include "modules/can_rules.h"
#include "modules/knx_rules.h"
#include "modules/snmp_rules.h"

namespace ui {

namespace {

// Message number for the error shown when no project is open.
constexpr int kMsgProjectNotValid = 18;
// The keys of Delete, Insert, Copy and Paste Row, with Ctrl+Shift.
constexpr char kRowButtonKeys[] = {'D', 'I', 'C', 'V'};

// Ctrl+Shift plus the letter; an uppercase ASCII letter has the same value as its Qt::Key code.
QKeySequence row_key(char key) {
  return QKeySequence(Qt::CTRL | Qt::SHIFT | static_cast<Qt::Key>(key));
}

// A row button's hint ends with its key, so the keyboard way is visible.
QString hint_with_key(const QString& hint, const QKeySequence& key) {
  const QString k = key.toString(QKeySequence::NativeText);
  // A blank hint becomes just the key text, without parentheses.
  if (hint.trimmed().isEmpty()) return k;
  return hint + QStringLiteral(" (") + k + QLatin1Char(')');
}

void label_row_button(QPushButton* b, const QString& caption, const QString& hint, char key) {
  set_caption(b, caption);
  b->setShortcut(row_key(key));  // after the caption, which would set its own
  // The hint is built from the same sequence, so it always names the shortcut actually set.
  set_hint(b, hint_with_key(hint, row_key(key)));
}

}  // namespace

ModuleDialog::ModuleDialog(AppContext& ctx, const modules::ModuleDesc& desc, QWidget* parent)
    : CfDialog(ctx, desc.dialog_class.c_str(), parent, Build::OnFirstShow), desc_(desc) {
  // The initial size comes from the description; the minimum height is fixed at 250, while the
  // minimum width starts at min_client_width until fit_minimum_size widens it.
  resize(desc.client_width, desc.client_height);
  setMinimumSize(desc.min_client_width, 250);
  Set_Lang();  // the caption; the rest once the tables and widgets exist
}

// Creates the rules state once; later calls return it. One model is made per table and pushed in
// table order, so models_[t] matches the t captured by the lambdas.
modules::ModuleRules& ModuleDialog::ensure_tables() {
  if (state_) return *state_;
  state_ = make_rules();
  for (int t = 0; t < state_->table_count(); ++t) {
    auto* model = new RuleTableModel(state_->table(t), ctx_.state.Lang_Table, this);
    // With renumber_on_check, toggling column 1's check box renumbers that table; renumbering_
    // makes toggles raised during the renumber and refresh be ignored.
    if (desc_.renumber_on_check)
      connect(model, &RuleTableModel::check_box_toggled, this, [this, t](int, int col) {
        if (col != 1 || renumbering_) return;
        renumbering_ = true;
        state_->renumber(t);
        models_[static_cast<std::size_t>(t)]->refresh();
        renumbering_ = false;
      });
    connect(model, &RuleTableModel::cell_edited, this,
            [this, t](int row, int col) { cell_edited(t, row, col); });
    models_.push_back(model);
  }
  // Column titles in the language of the moment.
  for (int t = 0; t < state_->table_count(); ++t) {
    state_->table(t).apply_language(lang());
    models_[static_cast<std::size_t>(t)]->refresh();
  }
  return *state_;
}

// Builds the rules state from desc_ alone; ensure_tables calls it when no state exists yet.
std::unique_ptr<modules::ModuleRules> ModuleDialog::make_rules() const {
  return std::make_unique<modules::ModuleRules>(desc_);
}

// Row buttons are kept in creation order, which Set_Lang and lay_out rely on: the four standard
// buttons first, then the extras in description order.
QPushButton* ModuleDialog::add_row_button(const char* object_name) {
  QPushButton* b = make_row_button(this, object_name);
  row_buttons_.push_back(b);
  return b;
}

void ModuleDialog::build_ui() {
  setSizeGripEnabled(true);
  Btn_DelRow = add_row_button("Btn_DelRow");
  Btn_InsRow = add_row_button("Btn_InsRow");
  Btn_CopyRow = add_row_button("Btn_CopyRow");
  Btn_PasteRow = add_row_button("Btn_PasteRow");
  connect(Btn_DelRow, &QPushButton::clicked, this, &ModuleDialog::Btn_DelRowClick);
  connect(Btn_InsRow, &QPushButton::clicked, this, &ModuleDialog::Btn_InsRowClick);
  connect(Btn_CopyRow, &QPushButton::clicked, this, &ModuleDialog::Btn_CopyRowClick);
  connect(Btn_PasteRow, &QPushButton::clicked, this, &ModuleDialog::Btn_PasteRowClick);
  // Each extra button reports its index in extra_row_buttons to row_button_clicked.
  for (std::size_t i = 0; i < desc_.extra_row_buttons.size(); ++i)
    connect(add_row_button(desc_.extra_row_buttons[i].object_name.c_str()), &QPushButton::clicked,
            this, [this, i] { row_button_clicked(static_cast<int>(i)); });
  // After a row button the keyboard goes on in the table, on the cell the
  // operation left current (connected last, so it runs after the operation).
  for (QPushButton* b : row_buttons_)
    connect(b, &QPushButton::clicked, this,
            [this] { grid(active_table())->setFocus(Qt::OtherFocusReason); });
  // OK and Cancel are created like row buttons but are not added to row_buttons_, so they get no
  // shortcut or focus hand-off and are laid out under the grid.
  Btn_OK = make_row_button(this, "Btn_OK");
  Btn_Cancel = make_row_button(this, "Btn_Cancel");
  connect(Btn_OK, &QPushButton::clicked, this, &ModuleDialog::Btn_OKClick);
  connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
  build_grids();
}

// Each call runs ensure_built first; after the first full run, grids_built_ makes later calls from
// grid() and pages() return at once.
void ModuleDialog::build_grids() {
  ensure_built();
  if (grids_built_) return;
  grids_built_ = true;
  const modules::ModuleDesc& desc = rules().desc();
  // A tab widget is made only for more than one table; with a single table the grid sits directly
  // on the dialog, and PageControl1 is tested for that case in active_table, lay_out and Set_Lang.
  if (rules().table_count() > 1) {
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
  }
  for (int t = 0; t < rules().table_count(); ++t) {
    const modules::TableDesc& td = desc.tables[static_cast<std::size_t>(t)];
    QWidget* page = nullptr;
    if (PageControl1) {
      page = new QWidget(PageControl1);
      page->setObjectName(QString::fromStdString(td.page_name));
      PageControl1->addTab(page, tr_entry(td.page_caption_entry));
    }
    auto* grid = new RuleTableView(page ? page : static_cast<QWidget*>(this));
    grid->setObjectName(QString::fromStdString(td.object_name));
    // eventFilter then re-places the grid whenever this page is resized, inset by 2 pixels.
    if (page) page->installEventFilter(this);  // the grid follows its page's size
    grid->set_rule_model(models_[static_cast<std::size_t>(t)]);
    // The settings are read through lambdas on each use, so later changes take effect without
    // rebuilding.
    grid->set_enter_walk([this] { return ctx_.state.Conf_Settings.enable_jump_field_tables; });
    grid->set_auto_size([this] { return ctx_.state.Conf_Settings.Double_Click_Auto_Size; });
    grid->set_number_click_selects_row(td.select_row_on_n_click);
    grid->set_cell_double_click(
        [this, t](int row, int col) { return cell_double_clicked(t, row, col); });
    grid->setAccessibleName(PageControl1 ? tr_entry(td.page_caption_entry)
                                         : tr_entry(desc.description_entry).trimmed());
    grids_.push_back(grid);
    // Holds null for a single table, keeping page_widgets_ parallel to grids_ and models_ at index
    // t.
    page_widgets_.push_back(page);
  }
  lay_out();
}

RuleTableView* ModuleDialog::grid(int t) {
  build_grids();
  return grids_[static_cast<std::size_t>(t)];
}

QTabWidget* ModuleDialog::pages() {
  build_grids();
  return PageControl1;
}

// Callable at any stage, as the constructor does: state_ guards the tables, and is_built() guards
// the widgets.
void ModuleDialog::Set_Lang() {
  const modules::ModuleDesc& d = desc_;
  setWindowTitle(tr_entry(d.caption_entry));
  for (int t = 0; state_ && t < state_->table_count(); ++t) {
    state_->table(t).apply_language(lang());
    models_[static_cast<std::size_t>(t)]->refresh();
  }
  if (!is_built()) return;
  set_label_text(title_.L_SW_Desc, tr_entry(d.description_entry));
  set_caption(Btn_OK, tr_entry(d.button_caption_entries[0]));
  set_hint(Btn_OK, tr_entry(d.button_hint_entries[0]));
  set_caption(Btn_Cancel, tr_entry(d.button_caption_entries[1]));
  set_hint(Btn_Cancel, tr_entry(d.button_hint_entries[1]));
  // Caption and hint entries: index 0 is OK, 1 is Cancel, and 2 to 5 are the four row buttons in
  // kRowButtonKeys order.
  for (std::size_t i = 0; i < std::size(kRowButtonKeys); ++i)
    label_row_button(row_buttons_[i], tr_entry(d.button_caption_entries[i + 2]),
                     tr_entry(d.button_hint_entries[i + 2]), kRowButtonKeys[i]);
  for (std::size_t i = 0; i < d.extra_row_buttons.size(); ++i) {
    const modules::RowButtonDesc& extra = d.extra_row_buttons[i];
    label_row_button(row_buttons_[std::size(kRowButtonKeys) + i], tr_entry(extra.caption_entry),
                     tr_entry(extra.hint_entry), extra.key);
  }
  for (int t = 0; t < rules().table_count(); ++t) {
    // When the grids do not exist yet, only the tab texts and accessible names are skipped.
    if (!grids_built_) continue;
    const int page_caption = d.tables[static_cast<std::size_t>(t)].page_caption_entry;
    if (PageControl1) PageControl1->setTabText(t, tr_entry(page_caption));
    grids_[static_cast<std::size_t>(t)]->setAccessibleName(
        PageControl1 ? tr_entry(page_caption) : tr_entry(d.description_entry).trimmed());
  }
  // Recomputed here because the title widths change with the language.
  fit_minimum_size();
}

void ModuleDialog::resizeEvent(QResizeEvent* event) {
  if (is_built()) lay_out();
  CfDialog::resizeEvent(event);
}

void ModuleDialog::lay_out() {
  const int w = width(), h = height();
  constexpr int kButtonW = 100, kGap = 6, kButtonH = 28;
  // Row buttons beside the title, OK and Cancel under the grid, both flush right.
  const int n = static_cast<int>(row_buttons_.size());
  // With four row buttons on a 600-pixel-wide window, x starts at 600-16-400-18=166; the buttons
  // sit at 166, 272, 378 and 484, and the last ends at 584, 16 pixels from the right edge.
  int x = w - 16 - n * kButtonW - (n - 1) * kGap;
  for (QPushButton* b : row_buttons_) {
    b->setGeometry(x, 20, kButtonW, kButtonH);
    x += kButtonW + kGap;
  }
  // The grid area has 16-pixel side margins and runs from y 60 down to 42 pixels above the bottom,
  // where OK and Cancel sit at h-36.
  const QRect area(16, 60, w - 32, h - 60 - 42);
  if (PageControl1)
    PageControl1->setGeometry(area);
  else if (!grids_.empty())
    grids_[0]->place_in(area);
  Btn_OK->setGeometry(w - 16 - 2 * kButtonW - kGap, h - 36, kButtonW, kButtonH);
  Btn_Cancel->setGeometry(w - 16 - kButtonW, h - 36, kButtonW, kButtonH);
}

bool ModuleDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only resize events of the page widgets are acted on; every event is still passed on to
  // CfDialog.
  if (event->type() == QEvent::Resize)
    for (std::size_t t = 0; t < page_widgets_.size(); ++t)
      if (page_widgets_[t] == watched)
        grids_[t]->place_in(page_widgets_[t]->rect().adjusted(2, 2, -2, -2));
  return CfDialog::eventFilter(watched, event);
}

void ModuleDialog::fit_minimum_size() {
  // The row buttons stand right of the title: the window is never so narrow
  // that they cover it, in any language.
  constexpr int kButtonW = 100, kGap = 6, kTitleGap = 12;
  const int n = static_cast<int>(row_buttons_.size());
  const int title =
      std::max(title_.L_SW_Code->sizeHint().width(), title_.L_SW_Desc->sizeHint().width());
  // For example, a 200-pixel title with four buttons needs 16+200+12+400+18+16 = 662 pixels;
  // std::max keeps the gap term at zero when there are no buttons.
  const int needed = 16 + title + kTitleGap + n * kButtonW + std::max(0, n - 1) * kGap + 16;
  setMinimumSize(std::max(desc_.min_client_width, needed), 250);
}

int ModuleDialog::active_table() const {
  if (!PageControl1) return 0;
  // currentIndex is -1 for a tab widget without tabs, so it is clamped to 0.
  return std::max(0, PageControl1->currentIndex());
}

int ModuleDialog::exec() {
  // FormShow runs before the modal loop; if it fails, the dialog is never shown and Rejected is
  // returned.
  if (!FormShow()) return QDialog::Rejected;
  return CfDialog::exec();
}

bool ModuleDialog::FormShow() {
  if (!ctx_.state.has_project()) {
    show_error(kMsgProjectNotValid);
    return false;
  }
  build_grids();
  BusyCursor busy;  // a module file may hold thousands of rules
  const common::XmlLoad load = rules().FormShow(project_dir());
  // The models refresh even after a failed load, so the grids match whatever the rules now hold.
  for (std::size_t t = 0; t < models_.size(); ++t) {
    models_[t]->refresh();
    grids_[t]->apply_columns();
  }
  // Released before any message box, so the error is not shown under a busy cursor.
  busy.release();
  // A missing module file is not an error; the dialog opens with the rules as FormShow left them.
  if (!load.ok() && !load.missing()) {
    // Never open over a file that OK would overwrite with less.
    ctx_.messenger.error(lang::file_error_text(load, lang()));
    return false;
  }
  if (PageControl1 && rules().desc().first_page_on_show) PageControl1->setCurrentIndex(0);
  if (rules().desc().focus_table_on_show) {
    RuleTableView* g = grids_[static_cast<std::size_t>(active_table())];
    g->open_untouched(1, 1);
    g->setFocus();
  }
  return true;
}

void ModuleDialog::write_cell(int t, int row, int col, const QString& text) {
  RuleTableModel* m = models_[static_cast<std::size_t>(t)];
  // Goes through setData with EditRole, the same path a cell edit in the view takes.
  m->setData(m->cell_index(row, col), text, Qt::EditRole);
}

void ModuleDialog::commit_editors() {
  // Pushes any half-typed cell into its model, so the operation that follows sees the text.
  for (RuleTableView* g : grids_) g->commit_open_editor();
}

void ModuleDialog::table_changed(int t) {
  // Redraws the table after a row operation and moves to the cell the rules left current.
  models_[static_cast<std::size_t>(t)]->refresh();
  const rules::RuleTable& table = rules().table(t);
  grid(t)->go_to(table.current_row(), table.current_col());
}

void ModuleDialog::Btn_OKClick() {
  commit_editors();
  const modules::OkResult result = rules().Btn_OKClick(project_dir(), ctx_.messenger, lang());
  // Only Saved closes the dialog; Invalid leads to the failing cell, and any other result leaves
  // the dialog as it is.
  if (result == modules::OkResult::Saved) {
    accept();
    return;
  }
  if (result != modules::OkResult::Invalid) return;
  // The failing cell's page first, then the cell itself.
  const auto failure = rules().Controllo_dati();
  if (!failure || failure->table < 0) return;
  if (PageControl1) PageControl1->setCurrentIndex(failure->table);
  // With a row of zero or less, only the page is switched.
  if (failure->failure.row > 0)
    grid(failure->table)->focus_cell(failure->failure.row, failure->failure.col);
}

void ModuleDialog::Btn_DelRowClick() {
  commit_editors();
  const int t = active_table();
  rules().Btn_DelRowClick(t, ctx_.messenger, lang());
  table_changed(t);
}

void ModuleDialog::Btn_InsRowClick() {
  commit_editors();
  const int t = active_table();
  rules().Btn_InsRowClick(t, ctx_.messenger, lang());
  table_changed(t);
}

void ModuleDialog::Btn_CopyRowClick() {
  commit_editors();
  // Copying changes no rows, so no refresh follows; the buffer is kept in ctx_.state rather than
  // in the dialog.
  rules().Btn_CopyRowClick(active_table(), ctx_.state.row_copy_buffer);
}

void ModuleDialog::Btn_PasteRowClick() {
  commit_editors();
  const int t = active_table();
  rules().Btn_PasteRowClick(t, ctx_.state.row_copy_buffer, ctx_.messenger, lang());
  table_changed(t);
}

// The CAN receive and transmit, SNMP and KNX dialogs are the same frame bound to their module
// descriptions.
TFReceiveCAN::TFReceiveCAN(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::can_receive_module(), parent) {}
TFTransmitCAN::TFTransmitCAN(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::can_transmit_module(), parent) {}
TFSNMP_Trap_Access::TFSNMP_Trap_Access(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::snmp_module(), parent) {}
TFKNXAccess::TFKNXAccess(AppContext& ctx, QWidget* parent)
    : ModuleDialog(ctx, modules::knx_module(), parent) {}

}  // namespace ui
