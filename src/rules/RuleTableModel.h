#pragma once
// Qt's view of a core rules::RuleTable. Row 0 of the core table (the column
// titles) is the horizontal header; core rows 1..R are model rows 0..R-1.
// Columns are the same numbers in both, column 0 (the row number) being the
// first shown column, so a core position (row, col) is model (row - 1, col).
// Cells are read from the core on demand: nothing is copied per cell.
#include <QAbstractTableModel>

#include "lang/lang_table.h"
#include "rules/rule_table.h"

namespace ui {

class RuleTableModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // `table` and `lang` must outlive the model. Header texts are the core's
  // row 0 (set by RuleTable::apply_language); header hints come from `lang`.
  RuleTableModel(rules::RuleTable& table, const lang::LangTable& lang, QObject* parent = nullptr);

  rules::RuleTable& table() const { return *table_; }

  // Core position <-> model index.
  static int core_row(const QModelIndex& index) { return index.row() + 1; }
  QModelIndex cell_index(int core_row, int col) const { return index(core_row - 1, col); }

  // A read-only table (a chooser): nothing is editable or checkable.
  void set_read_only(bool read_only) { read_only_ = read_only; }
  bool read_only() const { return read_only_; }

  // The core table changed underneath (opening, row operations, language):
  // shows its current content. A change of the rule count resets the model;
  // otherwise the current cell and selection are kept.
  void refresh();
  // Rows first..last (core numbers) changed.
  void refresh_rows(int first, int last);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 signals:
  // The user ticked or cleared a check box (core row and column).
  void check_box_toggled(int core_row, int col);
  // The user set a text cell to a new text (editor or list pick).
  void cell_edited(int core_row, int col);

 private:
  bool valid(const QModelIndex& index) const;

  rules::RuleTable* table_;
  const lang::LangTable* lang_;
  int shown_rows_ = 0;  // rows the views know of; follows the core at refresh()
  bool read_only_ = false;
};

}  // namespace ui
