#pragma once
// The grid of every table dialog: a QTableView over a RuleTableModel with
// per-column editors (text, fixed list, editable list, check box, position
// list), the Enter walk, the header double click that fits a column, and
// optional whole-row selection. The rules of those operations are the core
// table's; this class only maps keys, clicks and pixels onto them.
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <functional>

#include "rules/RuleTableModel.h"

namespace ui {

class RuleTableView;

// Creates the editor a column's kind asks for and moves texts between it and
// the core cell. Check boxes need no editor (the view toggles them).
class RuleCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit RuleCellDelegate(RuleTableView* view);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  // A cell whose text is cut shows the whole text as its tooltip.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The editor that is open, if any.
  QWidget* open_editor() const { return editor_; }

 protected:
  // No focus frame on the current cell until the user has touched the grid;
  // a check box of a cell that cannot be changed looks disabled.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
  // Enter in an editor with the Enter walk on: commit, close, walk.
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  RuleTableView* view_;
  mutable QPointer<QWidget> editor_;
};

class RuleTableView : public QTableView {
  Q_OBJECT
 public:
  explicit RuleTableView(QWidget* parent = nullptr);

  // Shows `model` (not owned): its columns' widths and hidden state from the
  // core table, cell editors by column kind.
  void set_rule_model(RuleTableModel* model);
  RuleTableModel* rule_model() const { return model_; }

  // Settings, read at the moment of use: the Enter walk and the header
  // double click that fits a column. Off while not set.
  void set_enter_walk(std::function<bool()> enabled) { walk_on_ = std::move(enabled); }
  void set_auto_size(std::function<bool()> enabled) { auto_size_on_ = std::move(enabled); }
  bool enter_walk_on() const { return walk_on_ && walk_on_(); }
  bool auto_size_on() const { return auto_size_on_ && auto_size_on_(); }

  // Whole rows are selected (a chooser).
  void set_whole_row_selection(bool on);
  // A click on a row's number cell selects that whole row.
  void set_number_click_selects_row(bool on) { number_click_selects_row_ = on; }

  // A double click on a rule cell goes first to `handler` (core row, column);
  // when it returns true the click is taken and no cell editor opens.
  void set_cell_double_click(std::function<bool(int, int)> handler) {
    cell_double_click_ = std::move(handler);
  }

  // Widths and hidden columns as the core table holds them.
  void apply_columns();
  // Puts the cursor on a core cell (row >= 1) and scrolls it into view.
  void go_to(int core_row, int col);
  // Puts the cursor on a cell the user has to correct, selects it alone and
  // gives the grid the keyboard (column 1 when `col` is not a shown column).
  void focus_cell(int core_row, int col);
  // The core cell under the cursor as the view shows it (row 0 when none).
  int current_core_row() const;
  // A cell editor is open.
  bool editing() const { return state() == QAbstractItemView::EditingState; }
  // Writes an open cell editor into the table and closes it, so that a
  // button acts on what the user has typed.
  void commit_open_editor();
  // Enter pressed: runs the core's walk and follows its cursor. True when
  // the key was consumed.
  bool walk_enter();
  // Double click on the header of `col`: fits the column when the option is on.
  void auto_size_column(int col);
  // Makes the header tall enough for its wrapped titles.
  void fit_header_height();
  // The tallest height up to `max_height` at which the grid shows whole rows
  // (no row cut at the bottom).
  int height_for_whole_rows(int max_height) const;
  // Takes `area` (in the parent's coordinates), as tall as whole rows allow.
  void place_in(const QRect& area);
  // Where the header draws the title of `col`: the part of its section in view.
  QRect title_rect(int col) const;
  // The full text of `index` when the cell shows it cut, else empty.
  QString cut_text(const QModelIndex& index) const;
  // The grid opens as untouched: a current cell (for the keyboard) but no
  // selection and no focus frame until the user clicks or types.
  void open_untouched(int core_row, int col);
  bool touched() const { return touched_; }

  // Cell clipboard, as spreadsheets do: the selected block as tab-separated
  // lines, pasted from the top-left selected cell (one value fills every
  // selected cell). Cells that cannot be edited are left as they are.
  QString selected_text() const;
  void copy_selection() const;
  void paste_text(const QString& text);
  void paste_clipboard();
  // Empties the selected editable cells (check boxes are cleared).
  void clear_selection_cells();

  // Typing edits the current cell or nothing: no jump to a cell that starts
  // with the typed letters.
  void keyboardSearch(const QString&) override {}

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  bool viewportEvent(QEvent* event) override;

 private:
  // The last shown column is widened to the grid's right edge (its width in
  // the table stays as it was), so no empty band remains on the right.
  void fill_last_column();
  // The narrowest width at which the title of `col` is not cut.
  int title_width(int col) const;
  int text_padding() const;
  // The selected cells, or the current cell when nothing is selected.
  QModelIndexList chosen_cells() const;
  bool write_cell(const QModelIndex& index, const QString& text);

  RuleTableModel* model_ = nullptr;
  RuleCellDelegate* delegate_ = nullptr;
  std::function<bool()> walk_on_;
  std::function<bool()> auto_size_on_;
  std::function<bool(int, int)> cell_double_click_;
  bool number_click_selects_row_ = false;
  bool applying_widths_ = false;
  // A click on the selected cell opens its editor once the double-click
  // interval has passed; a key typed before that opens it at once.
  QTimer click_edit_timer_;
  QPersistentModelIndex click_edit_index_;
  bool press_on_selected_ = false;
  bool touched_ = true;
  bool filling_ = false;
};

}  // namespace ui
