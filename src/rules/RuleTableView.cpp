/*
 * Shows a core rule table as an editable grid, mapping mouse clicks, keys and pixel widths onto
 * the core's own operations. RuleCellDelegate builds one editor per cell from the column's kind
 * and moves text between that editor and the model. RuleTableView keeps column widths and hidden
 * columns in step with the core table and stretches the last shown column to the right edge. A
 * click on the selected cell opens its editor through a timer. Copy, paste and Delete work on the
 * block of selected cells through write_cell. The view reports every move of its cursor to the
 * core table, and the Enter walk then follows the core's cursor back.
 */
#include "rules/RuleTableView.h"

#include <algorithm>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeaderV2>
#include <QStyle>
#include <QStyleHints>

#include "app/UiKit.h"

namespace ui {

namespace {

// Model and core share column numbers, so the model column indexes the core's columns directly.
// Returns null for a model that is not a RuleTableModel or for a column outside the core's range.
const rules::ColumnSpec* column_of(const QModelIndex& index) {
  const auto* m = qobject_cast<const RuleTableModel*>(index.model());
  if (!m || index.column() < 0 || index.column() >= m->table().column_count()) return nullptr;
  return &m->table().column(index.column());
}

// The main Return key and the keypad Enter key both count.
bool is_enter(const QKeyEvent* e) {
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Runs of one-character words ("T > O") are joined with no-break spaces, so
// that a wrapped title breaks between words only, never inside "T > O".
QString keep_short_words_together(const QString& title) {
  // Splits on single spaces, so a double space yields an empty word of size 0, which is joined
  // with a plain space. Example: "Max T > O" becomes "Max T", no-break space, ">", no-break space,
  // "O".
  const QStringList words = title.split(QLatin1Char(' '));
  QString out;
  for (qsizetype i = 0; i < words.size(); ++i) {
    if (i > 0)
      out += words[i - 1].size() == 1 && words[i].size() == 1 ? QChar(0x00A0) : QLatin1Char(' ');
    out += words[i];
  }
  return out;
}

// The header of the rule tables: draws each title with short words kept
// together, centred in the part of its section that is in view, so a
// section cut by the grid's edge still shows its whole title when it fits.
class TitleHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

  // Section coordinates are viewport coordinates. When no part of the section is in view, the
  // intersection is empty and the whole section is returned instead.
  QRect title_rect(int logical) const {
    const int x = sectionViewportPosition(logical);
    const QRect section(x, 0, sectionSize(logical), height());
    const QRect shown = section.intersected(viewport()->rect());
    return shown.isEmpty() ? section : shown;
  }

 protected:
  // The section background is drawn over the full rect. The label is drawn only over the visible
  // part, so its centre moves with scrolling. The brush origin is moved to the section corner so
  // that patterned backgrounds line up, and it is restored afterwards.
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logical);
    opt.rect = rect;
    opt.text = keep_short_words_together(opt.text);
    opt.textElideMode = Qt::ElideNone;  // wrapped, never cut
    const QPointF origin = painter->brushOrigin();
    painter->setBrushOrigin(opt.rect.topLeft());
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    // The horizontal extent comes from the visible part, and the top and bottom come from the
    // painted rect.
    QRect label = title_rect(logical);
    label.setTop(rect.top());
    label.setBottom(rect.bottom());
    opt.rect = label;
    // The style trims the header margins off the label rect before the text is drawn.
    opt.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    style()->drawControl(QStyle::CE_HeaderLabel, &opt, painter, this);
    painter->setBrushOrigin(origin);
  }
};

}  // namespace

// ---- delegate

RuleCellDelegate::RuleCellDelegate(RuleTableView* view) : QStyledItemDelegate(view), view_(view) {}

// Row number and check box columns return no editor, so nothing opens for them. All three list
// kinds use a combo box, and only EditableList accepts typed text. NoInsert keeps typed text out
// of the item list. The editor is remembered so that commit_open_editor can find it.
QWidget* RuleCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const rules::ColumnSpec* schema = column_of(index);
  if (!schema) return QStyledItemDelegate::createEditor(parent, option, index);
  const auto* m = static_cast<const RuleTableModel*>(index.model());
  QWidget* editor = nullptr;
  switch (schema->kind) {
    case rules::EditorKind::RowNumber:
    case rules::EditorKind::CheckBox:
      return nullptr;
    case rules::EditorKind::FixedList:
    case rules::EditorKind::PositionList:
    case rules::EditorKind::EditableList: {
      auto* combo = new QComboBox(parent);
      const bool editable = schema->kind == rules::EditorKind::EditableList;
      combo->setEditable(editable);
      combo->setInsertPolicy(QComboBox::NoInsert);
      QStringList items;
      // Items come from the core table's list for this column, in that order.
      for (const std::string& item : m->table().column_items(index.column())) items << qs(item);
      combo->addItems(items);
      if (editable) {
        // The default completer matches without letter case and would turn a
        // typed "default" into the item "Default"; the cell keeps what is typed.
        if (QCompleter* completer = combo->completer())
          completer->setCaseSensitivity(Qt::CaseSensitive);
        // A max_length of 0 or less sets no limit.
        if (schema->max_length > 0) combo->lineEdit()->setMaxLength(schema->max_length);
      }
      editor = combo;
      break;
    }
    case rules::EditorKind::Text: {
      auto* line = new QLineEdit(parent);
      line->setFrame(false);
      if (schema->max_length > 0) line->setMaxLength(schema->max_length);
      editor = line;
      break;
    }
  }
  // editor_ is a QPointer, so it reads as null once this editor is deleted.
  editor_ = editor;
  return editor;
}

void RuleCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // findText returns -1 for a text that is not an item, which leaves the combo with no current
    // item. An editable combo still shows the text through setEditText.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (combo->isEditable()) combo->setEditText(text);
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
  } else {
    QStyledItemDelegate::setEditorData(editor, index);
  }
}

void RuleCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    if (combo->isEditable()) {
      // An editable list stores exactly what is typed, even when it is not one of the items.
      model->setData(index, combo->currentText(), Qt::EditRole);
    } else if (combo->currentIndex() >= 0) {
      // A fixed list whose cell held a text that is not an item keeps it
      // until the user picks one.
      model->setData(index, combo->itemText(combo->currentIndex()), Qt::EditRole);
    }
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    model->setData(index, line->text(), Qt::EditRole);
  } else {
    QStyledItemDelegate::setModelData(editor, model, index);
  }
}

void RuleCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
  // The editor covers the cell rect exactly, with no inset.
  editor->setGeometry(option.rect);
}

void RuleCellDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // The pointer is cleared only when this is the editor it tracks.
  if (editor_ == editor) editor_ = nullptr;
  QStyledItemDelegate::destroyEditor(editor, index);
}

void RuleCellDelegate::initStyleOption(QStyleOptionViewItem* option,
                                       const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // Until the user clicks or types, the current cell is drawn without a focus frame.
  if (!view_->touched()) option->state &= ~QStyle::State_HasFocus;
  // A check box the user cannot change is drawn disabled; every other one
  // enabled, ticked or not.
  if ((option->features & QStyleOptionViewItem::HasCheckIndicator) &&
      !(index.flags() & Qt::ItemIsUserCheckable)) {
    option->state &= ~QStyle::State_Enabled;
    option->palette.setCurrentColorGroup(QPalette::Disabled);
  }
}

bool RuleCellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
  // Only tooltip events for cells whose text is cut are handled here. Everything else, including a
  // cell that shows its whole text, goes to the base class.
  if (event && event->type() == QEvent::ToolTip) {
    const QString whole = view_->cut_text(index);
    if (!whole.isEmpty()) {
      QToolTip::showText(event->globalPos(), plain_tooltip(whole), view->viewport(),
                         view->visualRect(index));
      return true;
    }
  }
  return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool RuleCellDelegate::eventFilter(QObject* object, QEvent* event) {
  // The base delegate filters its editors' events, so this handler sees Enter before the editor
  // does. With the walk off, Enter falls through and the base commits and closes the editor in its
  // usual way.
  if (event->type() == QEvent::KeyPress && is_enter(static_cast<QKeyEvent*>(event)) &&
      view_->enter_walk_on()) {
    if (auto* editor = qobject_cast<QWidget*>(object)) {
      emit commitData(editor);
      // NoHint stops Qt from moving the cursor itself; walk_enter does the moving. Returning true
      // keeps the key from also reaching the editor and the view.
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      view_->walk_enter();
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

// ---- view

RuleTableView::RuleTableView(QWidget* parent) : QTableView(parent) {
  // One delegate serves every column; it picks the editor per cell from the column's kind.
  delegate_ = new RuleCellDelegate(this);
  setItemDelegate(delegate_);
  // A block of cells can be selected for the cell clipboard and Delete.
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  // A click on the selected cell edits it too, but through click_edit_timer_:
  // Qt's own delayed edit swallows keys typed while it waits and turns them
  // into a search that moves the cursor to another row.
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  click_edit_timer_.setSingleShot(true);
  connect(&click_edit_timer_, &QTimer::timeout, this, [this] {
    // The persistent index becomes invalid if its row is removed. The edit opens only if that cell
    // is still current and no editor has opened in the meantime, for example from a double click
    // or a typed key.
    if (click_edit_index_.isValid() && click_edit_index_ == currentIndex() && !editing())
      edit(click_edit_index_);
  });
  // Cells keep to one line, and a cut text is shown whole in its tooltip through cut_text.
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Fixed row heights: the view never measures rows, so thousands cost nothing.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // height_for_whole_rows reads this default size as the height of every row.
  verticalHeader()->setDefaultSectionSize(19);
  // Titles longer than their column wrap onto a second line instead of being cut.
  setHorizontalHeader(new TitleHeader(Qt::Horizontal, this));
  horizontalHeader()->setSectionsClickable(true);
  horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  // auto_size_column hands the option check to the core, so a double click on a title does nothing
  // while fitting is off.
  connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
          &RuleTableView::auto_size_column);
  // QTableView fits a column on a double click at its header border whatever
  // the option says; that border belongs to the header too, so it follows
  // the same option and measure as the rest of the header.
  disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
          &RuleTableView::auto_size_column);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int width) {
    // Widths that the code sets itself raise applying_widths_, so only a width dragged by the user
    // is written to the core. Otherwise the stretched last column or a width widened to its title
    // would overwrite the core's width.
    if (applying_widths_) return;
    if (model_) model_->table().set_column_width(col, width);
    // A new width changes how the titles wrap, and it also changes the room left for the last
    // column.
    fit_header_height();
    fill_last_column();
  });
  connect(this, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    // ClearAndSelect with Rows replaces the selection with every cell of the pressed row.
    if (number_click_selects_row_ && index.isValid() && index.column() == 0)
      selectionModel()->select(index,
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
}

void RuleTableView::mousePressEvent(QMouseEvent* event) {
  touched_ = true;
  click_edit_timer_.stop();
  const QModelIndex index = indexAt(event->position().toPoint());
  // This is worked out before the base handler runs, because the base changes the current cell and
  // the selection. Only a left press on the cell that was already current and selected, with no
  // editor open, arms the delayed edit.
  press_on_selected_ = event->button() == Qt::LeftButton && index.isValid() &&
                       index == currentIndex() && selectionModel() &&
                       selectionModel()->isSelected(index) && !editing();
  click_edit_index_ = press_on_selected_ ? QPersistentModelIndex(index) : QPersistentModelIndex();
  QTableView::mousePressEvent(event);
}

void RuleTableView::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  // The release must land on the pressed cell, and that cell must be editable. The wait equals the
  // double-click interval, so a second click arrives first and mouseDoubleClickEvent stops the
  // timer.
  if (press_on_selected_ && event->button() == Qt::LeftButton && index == click_edit_index_ &&
      model_ && (model_->flags(index) & Qt::ItemIsEditable))
    click_edit_timer_.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  press_on_selected_ = false;
}

void RuleTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // The double click opens the editor itself; its release starts no delayed edit.
  click_edit_timer_.stop();
  press_on_selected_ = false;
  const QModelIndex index = indexAt(event->position().toPoint());
  // The handler gets core numbers: model row 4 is passed as core row 5.
  if (cell_double_click_ && model_ && index.isValid() && event->button() == Qt::LeftButton &&
      cell_double_click_(RuleTableModel::core_row(index), index.column())) {
    event->accept();
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void RuleTableView::set_rule_model(RuleTableModel* model) {
  model_ = model;
  setModel(model);
  // New titles can need wider columns and a taller header, so a change of titles reapplies the
  // column layout.
  if (model_)
    connect(model_, &QAbstractItemModel::headerDataChanged, this,
            &RuleTableView::apply_columns);  // new titles may need wider columns
  apply_columns();
}

void RuleTableView::set_whole_row_selection(bool on) {
  // Whole-row mode allows one row at a time. Otherwise a contiguous block of cells can be chosen
  // for the clipboard.
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
  setSelectionMode(on ? QAbstractItemView::SingleSelection
                      : QAbstractItemView::ContiguousSelection);
}

void RuleTableView::apply_columns() {
  if (!model_) return;
  const rules::RuleTable& t = model_->table();
  // The guard keeps sectionResized from writing these widths back to the core. Example: a core
  // width of 40 whose title needs 55 is shown at 55, and the core still holds 40.
  applying_widths_ = true;
  for (int c = 0; c < t.column_count(); ++c) {
    setColumnHidden(c, t.is_hidden(c));
    // Never narrower than the longest word of its title, which would be cut.
    setColumnWidth(c, std::max(t.column_width(c), title_width(c)));
  }
  applying_widths_ = false;
  fit_header_height();
  fill_last_column();
}

int RuleTableView::title_width(int col) const {
  if (!model_) return 0;
  // Words are split on plain spaces and the widest one is measured. Two header margins and 2
  // pixels are added to its advance.
  const QFontMetrics metrics(horizontalHeader()->font());
  int word = 0;
  for (const QString& w :
       model_->headerData(col, Qt::Horizontal).toString().split(QLatin1Char(' ')))
    word = std::max(word, metrics.horizontalAdvance(w));
  return word + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader()) + 2;
}

void RuleTableView::fill_last_column() {
  if (!model_ || filling_) return;
  // Ends with last as the rightmost shown column and others as the summed widths of the shown
  // columns before it.
  int last = -1;
  int others = 0;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    if (last >= 0) others += columnWidth(last);
    last = c;
  }
  if (last < 0) return;
  // Example: a viewport 600 wide, other columns 450, and a core width of 100 give 150. With other
  // columns at 550 the result is 100, and the scroll bar takes over.
  const int want = std::max(model_->table().column_width(last), viewport()->width() - others);
  if (columnWidth(last) == want) return;
  // filling_ keeps a call made while this width is being set from running again. applying_widths_
  // keeps the stretched width out of the core.
  filling_ = true;
  applying_widths_ = true;
  setColumnWidth(last, want);
  applying_widths_ = false;
  filling_ = false;
}

bool RuleTableView::viewportEvent(QEvent* event) {
  // The viewport changes width with the window and when a scroll bar comes or goes.
  const bool result = QTableView::viewportEvent(event);
  if (event->type() == QEvent::Resize) fill_last_column();
  return result;
}

int RuleTableView::height_for_whole_rows(int max_height) const {
  const int row = verticalHeader()->defaultSectionSize();
  // With no model or no row height, the full height is returned unchanged.
  if (!model_ || row <= 0) return max_height;
  const int frame = 2 * frameWidth();
  const int header =
      std::max(horizontalHeader()->sizeHint().height(), horizontalHeader()->minimumHeight());
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Whether the columns need a horizontal scroll bar, and the rows a
  // vertical one, at this height: the columns as shown (widened to their
  // titles, which differ with the system's fonts), the last one at its own
  // width, not at the width it was stretched to.
  int columns = 0;
  int last = -1;
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    if (last >= 0) columns += columnWidth(last);
    last = c;
  }
  if (last >= 0) columns += std::max(model_->table().column_width(last), title_width(last));
  const int rows = model_->rowCount() * row;
  const int inner_width = width() - frame;
  // The two scroll bars depend on each other: a vertical bar narrows the width the columns have,
  // and a horizontal bar lowers the height the rows have.
  bool vertical = rows > max_height - frame - header;
  const bool horizontal = columns > inner_width - (vertical ? bar : 0);
  const int room = max_height - frame - header - (horizontal ? bar : 0);
  // When at most one row fits there is nothing to trim. When every row fits, no row is cut.
  if (room <= row) return max_height;
  if (rows <= room) return max_height;  // every row is shown whole
  // Example: max 300, frame 2 and header 40 leave a room of 258 pixels. 258 % 19 is 11, so 289 is
  // returned and exactly 13 rows of 19 fill the room.
  return max_height - room % row;
}

void RuleTableView::place_in(const QRect& area) {
  // The geometry is set first, because height_for_whole_rows reads width() to decide on a
  // horizontal bar. The top edge stays put and only the height shrinks.
  setGeometry(area);
  const int h = height_for_whole_rows(area.height());
  if (h != area.height()) resize(area.width(), h);
}

QString RuleTableView::cut_text(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  const QString text = index.data(Qt::DisplayRole).toString();
  if (text.isEmpty()) return {};
  QStyleOptionViewItem option;
  // The option is built as the view builds it to paint the cell, so the text rect matches the
  // painted one. A check indicator leaves less room for the text.
  initViewItemOption(&option);
  option.rect = visualRect(index);
  option.index = index;
  option.features |= QStyleOptionViewItem::HasDisplay;
  option.text = text;
  if (index.data(Qt::CheckStateRole).isValid())
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
  const QRect text_rect = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
  // Each side of the text rect loses one focus margin plus 1 pixel before it is compared with the
  // text's advance.
  const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
  const int room = text_rect.width() - 2 * margin;
  return QFontMetrics(font()).horizontalAdvance(text) > room ? text : QString();
}

QRect RuleTableView::title_rect(int col) const {
  return static_cast<const TitleHeader*>(horizontalHeader())->title_rect(col);
}

void RuleTableView::open_untouched(int core_row, int col) {
  // The flag is cleared even without a model, so the grid still opens untouched.
  touched_ = false;
  if (!model_) return;
  const QModelIndex index = model_->cell_index(core_row, col);
  if (!index.isValid() || !selectionModel()) return;
  // Clear sets the current cell and empties the selection, so the keyboard has a starting cell
  // while nothing looks selected.
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::Clear);
  scrollTo(index);
}

void RuleTableView::fit_header_height() {
  if (!model_) return;
  QHeaderView* header = horizontalHeader();
  const QFontMetrics metrics(header->font());
  const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  int text_height = metrics.height();
  for (int c = 0; c < model_->columnCount(); ++c) {
    if (isColumnHidden(c)) continue;
    // The title is measured in the same joined form that paintSection draws. The box is 10000 high
    // so that only the width limits the wrap, and the width is at least 1.
    const QString title =
        keep_short_words_together(model_->headerData(c, Qt::Horizontal).toString());
    const int width = std::max(1, header->sectionSize(c) - 2 * margin);
    const QRect r =
        metrics.boundingRect(QRect(0, 0, width, 10000), Qt::AlignCenter | Qt::TextWordWrap, title);
    text_height = std::max(text_height, r.height());
  }
  // height_for_whole_rows reads this minimum as the header height.
  header->setMinimumHeight(text_height + 2 * margin + 2);
}

void RuleTableView::go_to(int core_row, int col) {
  if (!model_) return;
  const QModelIndex index = model_->cell_index(core_row, col);
  // Core row 0 or a row past the end maps to an invalid index, and the call does nothing.
  if (!index.isValid()) return;
  setCurrentIndex(index);
  scrollTo(index);
}

void RuleTableView::focus_cell(int core_row, int col) {
  if (!model_) return;
  touched_ = true;
  // Column 1 is the first column after the row number column.
  if (col < 0 || col >= model_->columnCount() || isColumnHidden(col)) col = 1;
  go_to(core_row, col);
  const QModelIndex index = model_->cell_index(core_row, col);
  if (index.isValid() && selectionModel())
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
  setFocus(Qt::OtherFocusReason);
}

int RuleTableView::current_core_row() const {
  const QModelIndex index = currentIndex();
  // Core rules start at row 1, so 0 can only mean that there is no current cell.
  return index.isValid() ? RuleTableModel::core_row(index) : 0;
}

void RuleTableView::commit_open_editor() {
  // commitData runs the delegate's setModelData with the editor that is open.
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = delegate_->open_editor()) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

bool RuleTableView::walk_enter() {
  if (!model_) return false;
  rules::RuleTable& t = model_->table();
  const QModelIndex index = currentIndex();
  // The core's cursor is first set to the view's current cell, and the core then computes the next
  // one.
  if (index.isValid()) t.set_current(RuleTableModel::core_row(index), index.column());
  // When the core does not consume Enter, false is returned and keyPressEvent passes the key on to
  // QTableView.
  if (!t.Jump_Next_Cell(rules::kKeyEnter, enter_walk_on())) return false;
  go_to(t.current_row(), t.current_col());
  return true;
}

int RuleTableView::text_padding() const {
  // What a cell and a header section draw around their text, so a fitted
  // column shows its widest text whole.
  const int cell = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
  const int header = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
  // The larger of the two paddings is used, because a fitted width must suit both the cells and
  // the title.
  return std::max(cell, header);
}

void RuleTableView::auto_size_column(int col) {
  if (!model_) return;
  const QFontMetrics cell_metrics(font());
  const QFontMetrics header_metrics(horizontalHeader()->font());
  const int padding = text_padding();
  // Each text the core passes is measured in the wider of the cell font and the header font, plus
  // the padding. When no width comes back, the column keeps its size.
  const auto width = model_->table().Auto_Size_Col(0, col, auto_size_on(), [&](std::string_view t) {
    const QString text = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    return std::max(cell_metrics.horizontalAdvance(text), header_metrics.horizontalAdvance(text)) +
           padding;
  });
  if (!width) return;
  // The guard stops the resize handler from also writing this width to the core.
  applying_widths_ = true;
  setColumnWidth(col, *width);
  applying_widths_ = false;
  fill_last_column();
}

QModelIndexList RuleTableView::chosen_cells() const {
  QModelIndexList cells =
      selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList{};
  // With nothing selected, the current cell stands in as a one-cell selection.
  if (cells.isEmpty() && currentIndex().isValid()) cells.push_back(currentIndex());
  QModelIndexList shown;
  for (const QModelIndex& i : cells)
    if (!isColumnHidden(i.column())) shown.push_back(i);
  // selectedIndexes has no set order, so the cells are sorted row by row and then by column. Copy
  // and paste both rely on this order.
  std::sort(shown.begin(), shown.end(), [](const QModelIndex& a, const QModelIndex& b) {
    return a.row() != b.row() ? a.row() < b.row() : a.column() < b.column();
  });
  return shown;
}

// Example: a 2 by 2 block holding a, b, c and d becomes "a", tab, "b", newline, "c", tab, "d",
// with no trailing newline.
QString RuleTableView::selected_text() const {
  if (!model_) return {};
  const QModelIndexList cells = chosen_cells();
  if (cells.isEmpty()) return {};
  QString out;
  int row = cells.first().row();
  bool first_in_row = true;
  for (const QModelIndex& i : cells) {
    if (i.row() != row) {
      out += QLatin1Char('\n');
      row = i.row();
      first_in_row = true;
    }
    if (!first_in_row) out += QLatin1Char('\t');
    first_in_row = false;
    QString text = i.data(Qt::EditRole).toString();
    // A tab or line break inside a cell would break the block apart.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    out += text;
  }
  return out;
}

void RuleTableView::copy_selection() const {
  const QString text = selected_text();
  // A chosen block of empty cells still replaces the clipboard, with an empty text.
  if (!text.isEmpty() || !chosen_cells().isEmpty()) QGuiApplication::clipboard()->setText(text);
}

bool RuleTableView::write_cell(const QModelIndex& index, const QString& text) {
  if (!model_ || !index.isValid()) return false;
  const Qt::ItemFlags f = model_->flags(index);
  if (f & Qt::ItemIsUserCheckable) {
    const QString t = text.trimmed();
    // Spaces are trimmed first. An empty value or "N" clears the box, "Y" ticks it, and any other
    // value is refused with nothing changed.
    if (t.isEmpty() || t == QLatin1String("N"))
      return model_->setData(index, Qt::Unchecked, Qt::CheckStateRole);
    if (t == QLatin1String("Y")) return model_->setData(index, Qt::Checked, Qt::CheckStateRole);
    return false;  // anything else is not a check box value
  }
  if (!(f & Qt::ItemIsEditable)) return false;
  // A pasted value is held to what the column's editor would accept.
  const rules::ColumnSpec* schema = column_of(index);
  if (schema && schema->max_length > 0 && text.size() > schema->max_length)
    return model_->setData(index, text.left(schema->max_length), Qt::EditRole);
  return model_->setData(index, text, Qt::EditRole);
}

void RuleTableView::paste_text(const QString& text) {
  if (!model_) return;
  // An editor that is still open is committed first, so the paste lands on the typed value and is
  // not overwritten by it afterwards.
  commit_open_editor();
  const QModelIndexList cells = chosen_cells();
  if (cells.isEmpty()) return;
  QString block = text;
  block.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  block.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Only one trailing line break is dropped, so a block copied from a spreadsheet does not gain an
  // empty last row.
  if (block.endsWith(QLatin1Char('\n'))) block.chop(1);
  const QStringList lines = block.split(QLatin1Char('\n'));
  // One value with no tab fills every chosen cell.
  if (lines.size() == 1 && !lines[0].contains(QLatin1Char('\t'))) {
    for (const QModelIndex& i : cells) write_cell(i, lines[0]);
    return;
  }
  // The block starts at the top-left selected cell and skips hidden columns.
  const QModelIndex top_left = cells.first();
  std::vector<int> columns;
  // Example: with top-left column 1 and column 2 hidden, the values "a" and "b" go to columns 1
  // and 3.
  for (int c = top_left.column(); c < model_->columnCount(); ++c)
    if (!isColumnHidden(c)) columns.push_back(c);
  for (int r = 0; r < lines.size(); ++r) {
    const int row = top_left.row() + r;
    // Rows that would fall past the last rule are dropped, and so are values past the last shown
    // column.
    if (row >= model_->rowCount()) break;
    const QStringList values = lines[r].split(QLatin1Char('\t'));
    for (int c = 0; c < values.size() && c < static_cast<int>(columns.size()); ++c)
      write_cell(model_->index(row, columns[static_cast<std::size_t>(c)]), values[c]);
  }
}

void RuleTableView::paste_clipboard() { paste_text(QGuiApplication::clipboard()->text()); }

void RuleTableView::clear_selection_cells() {
  if (!model_) return;
  // An empty text clears check boxes and empties editable cells; cells that are neither refuse it.
  for (const QModelIndex& i : chosen_cells()) write_cell(i, QString());
}

void RuleTableView::keyPressEvent(QKeyEvent* event) {
  // The first key after an untouched opening repaints the grid so that the focus frame appears.
  if (!touched_) {
    touched_ = true;
    viewport()->update();
  }
  // A key typed while a click's edit waits goes into the clicked cell now.
  click_edit_timer_.stop();
  // While an editor is open, the delegate's event filter handles Enter first. The view sees Enter
  // here only with no editor open, or with the walk off.
  if (is_enter(event) && walk_enter()) {
    event->accept();
    return;
  }
  // With an editor open, the copy, paste and Delete keys belong to the editor's own text.
  if (!editing()) {
    if (event->matches(QKeySequence::Copy)) {
      copy_selection();
      event->accept();
      return;
    }
    if (event->matches(QKeySequence::Paste)) {
      paste_clipboard();
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
      clear_selection_cells();
      event->accept();
      return;
    }
  }
  QTableView::keyPressEvent(event);
}

void RuleTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  // The core's cursor follows every move of the view's cursor, so the Enter walk and other core
  // operations start from the cell the user sees.
  if (model_ && current.isValid())
    model_->table().set_current(RuleTableModel::core_row(current), current.column());
  QTableView::currentChanged(current, previous);
}

}  // namespace ui
