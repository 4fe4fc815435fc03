/*
 * Qt table model over a rules::RuleTable, whose table row 0 supplies the column headers and
 * tooltips, while view rows are mapped to table rows through core_row. The shown row count is
 * cached in shown_rows_. This lets refresh tell a size change, which needs a model reset, from a
 * content change, which needs only dataChanged. Edits and check toggles are written straight into
 * the table and then announced through cell_edited or check_box_toggled.
 */
#include "rules/RuleTableModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "app/UiKit.h"

namespace ui {

namespace {
// The row-number column looks like a string grid's fixed column.
const QColor kFixedCell(236, 233, 216);
}  // namespace

RuleTableModel::RuleTableModel(rules::RuleTable& table, const lang::LangTable& lang,
                               QObject* parent)
    : QAbstractTableModel(parent), table_(&table), lang_(&lang), shown_rows_(table.rule_count()) {}

void RuleTableModel::refresh() {
  const int rows = table_->rule_count();
  // Views must not see rows appear or vanish without begin/end notifications, so a changed count
  // resets the model; an equal count only repaints every cell.
  if (rows != shown_rows_) {
    beginResetModel();
    shown_rows_ = rows;
    endResetModel();
  } else if (rows > 0 && columnCount() > 0) {
    emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
  }
  // Headers are re-sent on every refresh because they are read from table row 0, which may have
  // changed.
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void RuleTableModel::refresh_rows(int first, int last) {
  // Example: refresh_rows(0, 99) with 10 shown rows is clamped to 1..10 before signalling.
  first = std::max(first, 1);
  last = std::min(last, shown_rows_);
  if (first > last || columnCount() == 0) return;
  emit dataChanged(cell_index(first, 0), cell_index(last, columnCount() - 1));
}

int RuleTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_rows_;
}

int RuleTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : table_->column_count();
}

bool RuleTableModel::valid(const QModelIndex& index) const {
  // Comparing the model rejects indexes from another model; the bounds reject indexes made stale
  // by a table that changed before refresh.
  return index.isValid() && index.model() == this && index.row() < shown_rows_ &&
         index.column() < table_->column_count();
}

QVariant RuleTableModel::data(const QModelIndex& index, int role) const {
  if (!valid(index)) return {};
  const int row = core_row(index);
  const int col = index.column();
  const std::string& text = table_->cell(row, col);
  const bool check_box = table_->is_check_box(col);
  switch (role) {
    case Qt::DisplayRole:
      // A check-box cell shows its tick; a text other than "Y", "N" or empty
      // (a hand-edited file) stays visible beside it.
      if (check_box && (text.empty() || text == "Y" || text == "N")) return {};
      return qs(text);
    case Qt::EditRole:
      return qs(text);
    case Qt::CheckStateRole:
      if (!check_box) return {};
      return table_->is_checked(row, col) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
      if (col == 0) return QBrush(kFixedCell);
      return {};
    case Qt::TextAlignmentRole:
      if (col == 0) return int(Qt::AlignCenter);
      return {};
    default:
      return {};
  }
}

QVariant RuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= table_->column_count())
    return QAbstractTableModel::headerData(section, orientation, role);
  switch (role) {
    case Qt::DisplayRole:
      return qs(table_->cell(0, section));
    case Qt::ToolTipRole: {
      const std::string hint = table_->hint_at(0, section, *lang_);
      if (hint.empty()) return {};
      return plain_tooltip(qs(hint));
    }
    default:
      return {};
  }
}

Qt::ItemFlags RuleTableModel::flags(const QModelIndex& index) const {
  if (!valid(index)) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const int col = index.column();
  // A read-only model or non-editable cell stays selectable but unchangeable; check-box columns
  // are toggled, never text-edited.
  if (read_only_ || !table_->is_editable(core_row(index), col)) return f;
  if (table_->is_check_box(col)) return f | Qt::ItemIsUserCheckable;
  return f | Qt::ItemIsEditable;
}

bool RuleTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  // Rechecking flags holds programmatic writes to the same read-only and editability rules as the
  // view.
  if (!valid(index) || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
    return false;
  const int row = core_row(index);
  const int col = index.column();
  if (role == Qt::CheckStateRole && table_->is_check_box(col)) {
    table_->set_checked(row, col, value.toInt() == Qt::Checked);
    emit dataChanged(index, index);
    emit check_box_toggled(row, col);
    return true;
  } else if (role == Qt::EditRole && !table_->is_check_box(col)) {
    const std::string text = ss(value.toString());
    // Unchanged text reports success without writing or emitting cell_edited, so listeners see
    // only real edits.
    if (table_->cell(row, col) == text) return true;
    table_->set_cell(row, col, text);
  } else {
    // A role that does not fit the column kind, such as EditRole on a check-box column, is
    // refused.
    return false;
  }
  emit dataChanged(index, index);
  emit cell_edited(row, col);
  return true;
}

}  // namespace ui
