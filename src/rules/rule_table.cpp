/*
 * Keeps a fixed number of rule rows of text cells under a title row and implements the row and
 * cell operations shared by the rule forms. The column layout comes from the TableSpec given at
 * construction: row 0 holds the titles, column 0 the row number, and only rows 1.. and columns 1..
 * are editable. Deleting and inserting move rows by swapping cell strings and never touch column
 * 0, so the row numbers stay in place. Pasting needs a copy made since the last reset.
 * load_row_elements and append_row_elements map rows to XML elements and columns to attributes
 * through the same schema.
 */
#include "rules/rule_table.h"

#include <algorithm>
#include <utility>

#include "common/text.h"

namespace rules {

namespace {
// Returned for any cell outside the grid, so callers always get a valid string to read.
const std::string kEmpty;
}  // namespace

ColumnSpec make_column(EditorKind kind, int title, int hint, const char* attribute, int width,
                       std::optional<std::string> load_default) {
  ColumnSpec c;
  c.kind = kind;
  c.title_entry = title;
  c.hint_entry = hint;
  c.attribute = attribute;
  c.width = width;
  c.load_default = std::move(load_default);
  return c;
}

// The cells are rule_rows_ + 1 rows of cols_ strings, row 0 being the title row; a negative row
// count is taken as 0.
RuleTable::RuleTable(TableSpec schema) : schema_(std::move(schema)) {
  cols_ = static_cast<int>(schema_.columns.size());
  rule_rows_ = std::max(0, schema_.rule_rows);
  cells_.resize(static_cast<std::size_t>(rule_rows_ + 1) * cols_);
  for (const ColumnSpec& c : schema_.columns) {
    hidden_.push_back(c.hidden);
    widths_.push_back(c.width);
    position_counts_.push_back(0);
  }
  for (int r = 1; r <= rule_rows_; ++r) reset_row(r);
}

int RuleTable::visible_column_count() const {
  return static_cast<int>(std::count(hidden_.begin(), hidden_.end(), false));
}

// Kept rows keep their text, added rows are reset, and the current row is pulled back inside; e.g.
// going from 10 to 12 rows resets rows 11 and 12, and going to 4 moves current row 7 to row 4.
void RuleTable::set_rule_count(int rules) {
  rules = std::max(0, rules);
  const int old = rule_rows_;
  rule_rows_ = rules;
  cells_.resize(static_cast<std::size_t>(rule_rows_ + 1) * cols_);
  for (int r = old + 1; r <= rule_rows_; ++r) reset_row(r);
  cur_row_ = std::min(cur_row_, rule_rows_);
}

const std::string& RuleTable::cell(int row, int col) const {
  if (!in_grid(row, col)) return kEmpty;
  return row_ptr(row)[col];
}

bool RuleTable::set_cell(int row, int col, std::string_view text) {
  if (!in_grid(row, col)) return false;
  row_ptr(row)[col].assign(text);
  return true;
}

bool RuleTable::is_editable(int row, int col) const {
  return is_rule_row(row) && col >= 1 && col < cols_;
}

bool RuleTable::is_check_box(int col) const {
  return col >= 0 && col < cols_ && column(col).kind == EditorKind::CheckBox;
}

bool RuleTable::is_hidden(int col) const {
  return col >= 0 && col < cols_ && hidden_[static_cast<std::size_t>(col)];
}

void RuleTable::set_hidden(int col, bool hidden) {
  if (col >= 0 && col < cols_) hidden_[static_cast<std::size_t>(col)] = hidden;
}

int RuleTable::column_width(int col) const {
  return (col >= 0 && col < cols_) ? widths_[static_cast<std::size_t>(col)] : 0;
}

void RuleTable::set_column_width(int col, int width) {
  if (col >= 0 && col < cols_) widths_[static_cast<std::size_t>(col)] = width;
}

int RuleTable::position_count(int col) const {
  return (col >= 0 && col < cols_) ? position_counts_[static_cast<std::size_t>(col)] : 0;
}

void RuleTable::set_position_count(int col, int count) {
  if (col >= 0 && col < cols_) position_counts_[static_cast<std::size_t>(col)] = std::max(0, count);
}

// Position lists offer the fixed items and then one number per position; e.g. a count of 3 appends
// "0", "1", "2".
std::vector<std::string> RuleTable::column_items(int col) const {
  if (col < 0 || col >= cols_) return {};
  std::vector<std::string> items = column(col).items;
  if (column(col).kind == EditorKind::PositionList) {
    const int n = position_count(col);
    items.reserve(items.size() + static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) items.push_back(std::to_string(i));
  }
  return items;
}

// A column with a negative title entry gets an empty title.
void RuleTable::apply_language(const lang::LangTable& lang) {
  for (int c = 0; c < cols_; ++c) {
    const int entry = column(c).title_entry;
    row_ptr(0)[c] = entry >= 0 ? lang.text(entry) : std::string();
  }
}

std::string RuleTable::hint_at(int row, int col, const lang::LangTable& lang) const {
  if (row != 0 || col < 1 || col >= cols_) return {};
  const int entry = column(col).hint_entry;
  return entry >= 0 ? lang.text(entry) : std::string();
}

// Column 0 shows the row's own number; with an enable column, column 1 starts as "Y".
void RuleTable::reset_row(int row) {
  std::string* cells = row_ptr(row);
  if (cols_ > 0) cells[0] = std::to_string(row);
  for (int c = 1; c < cols_; ++c) cells[c].clear();
  if (schema_.enable_column && cols_ > 1) cells[1] = "Y";
}

// Clearing the copy flag means a row copied before the reset cannot be pasted after it.
void RuleTable::reset() {
  for (int r = 1; r <= rule_rows_; ++r) reset_row(r);
  row_copied_ = false;
}

void RuleTable::set_current(int row, int col) {
  if (in_grid(row, col)) {
    cur_row_ = row;
    cur_col_ = col;
  }
}

// Check-box cells and blank text do not count, so a row holding only its enable flag is not in
// use.
bool RuleTable::row_in_use(int row) const {
  if (!is_rule_row(row)) return false;
  const std::string* cells = row_ptr(row);
  for (int c = 1; c < cols_; ++c)
    if (!is_check_box(c) && !common::trim_view(cells[c]).empty()) return true;
  return false;
}

// For example, keys in rows 1 to 3 and none in row 4 give 3. Without a valid key column every row
// counts.
int RuleTable::rules_before_gap() const {
  const int key = schema_.key_column;
  if (key < 1 || key >= cols_) return rule_rows_;
  for (int r = 1; r <= rule_rows_; ++r)
    if (common::trim_view(row_ptr(r)[key]).empty()) return r - 1;
  return rule_rows_;
}

// Rows r+1..R move up one place and row R ends with empty cells, column 1 included, so it lacks
// the "Y" of a reset row; e.g. deleting row 2 of 4 moves rows 3 and 4 to 2 and 3.
RowOpResult RuleTable::Del_Row(int r) {
  if (!is_rule_row(r)) return RowOpResult::InvalidRow;
  // Moving row by row with swaps ends with the deleted row's strings in row
  // R, which is then emptied: no string is copied.
  for (int k = r; k < rule_rows_; ++k) {
    std::string* a = row_ptr(k);
    std::string* b = row_ptr(k + 1);
    for (int c = 1; c < cols_; ++c) a[c].swap(b[c]);
  }
  std::string* last = row_ptr(rule_rows_);
  for (int c = 1; c < cols_; ++c) last[c].clear();
  return RowOpResult::Done;
}

// The prompt is the language text followed by the row number.
RowOpResult RuleTable::Del_Row(int r, common::Messenger& messenger, const lang::LangTable& lang) {
  if (!is_rule_row(r)) return RowOpResult::InvalidRow;
  if (messenger.ask_yes_no(lang.text(schema_.delete_prompt_entry) + std::to_string(r)) !=
      common::Messenger::Answer::Yes)
    return RowOpResult::Declined;
  return Del_Row(r);
}

RowOpResult RuleTable::Ins_Row(int r, bool enable, common::Messenger& messenger,
                               const lang::LangTable& lang) {
  if (!is_rule_row(r)) return RowOpResult::InvalidRow;
  if (row_in_use(rule_rows_) &&
      messenger.ask_yes_no(lang.text(kMsgLastRowPushedOut)) != common::Messenger::Answer::Yes)
    return RowOpResult::Declined;
  // Swapping from the bottom up moves rows r..R-1 down one place and brings the old last row's
  // strings to row r, where they are cleared; this loses the last row, hence the question when it
  // is in use. With r equal to R only row R is cleared.
  for (int k = rule_rows_ - 1; k >= r; --k) {
    std::string* a = row_ptr(k);
    std::string* b = row_ptr(k + 1);
    for (int c = 1; c < cols_; ++c) a[c].swap(b[c]);
  }
  std::string* cells = row_ptr(r);
  for (int c = 1; c < cols_; ++c) cells[c].clear();
  if (enable && cols_ > 1) cells[1] = "Y";
  return RowOpResult::Done;
}

// Only columns 1.. are copied, so a paste never changes the row number.
RowOpResult RuleTable::Copy_Row(int r, RowCopyBuffer& buffer) {
  if (!is_rule_row(r)) return RowOpResult::InvalidRow;
  buffer.cells.clear();
  const std::string* cells = row_ptr(r);
  buffer.cells.assign(cells + 1, cells + cols_);
  row_copied_ = true;
  return RowOpResult::Done;
}

RowOpResult RuleTable::Paste_Row(int r, const RowCopyBuffer& buffer, common::Messenger& messenger,
                                 const lang::LangTable& lang) {
  if (!is_rule_row(r)) return RowOpResult::InvalidRow;
  if (!row_copied_) {
    messenger.error(lang.text(kMsgCopyFirst));
    return RowOpResult::NotCopied;
  }
  // A buffer of a different width is refused rather than pasted in part, since its cells would not
  // line up with this table's columns.
  if (buffer.cells.size() != static_cast<std::size_t>(cols_ - 1)) {
    messenger.error(lang.text(kMsgCopyWrongColumns));
    return RowOpResult::WrongColumnCount;
  }
  if (row_in_use(r) &&
      messenger.ask_yes_no(lang.text(kMsgRowAlreadyUsed)) != common::Messenger::Answer::Yes)
    return RowOpResult::Declined;
  std::string* cells = row_ptr(r);
  for (int c = 1; c < cols_; ++c) cells[c] = buffer.cells[static_cast<std::size_t>(c - 1)];
  return RowOpResult::Done;
}

int RuleTable::first_shown_field_column() const {
  for (int c = 1; c < cols_; ++c)
    if (!is_hidden(c)) return c;
  return -1;
}

// false means the key was not handled and the caller should process it; true means Enter was
// consumed, even when the cursor could not move.
bool RuleTable::Jump_Next_Cell(int key, bool enable_jump_field_tables) {
  if (!enable_jump_field_tables || key != kKeyEnter) return false;
  if (!is_rule_row(cur_row_) || cur_col_ < 1 || cur_col_ >= cols_) return true;
  // Hidden columns are stepped over: with nothing hidden this is "one column
  // to the right below V - 1, else column 1 of the next row".
  for (int c = cur_col_ + 1; c < cols_; ++c) {
    if (!is_hidden(c)) {
      cur_col_ = c;
      return true;
    }
  }
  // No further shown column in this row: wrap to the first shown column of the next row, and from
  // the last row back to row 1.
  const int first = first_shown_field_column();
  if (first < 0) return true;
  cur_row_ = cur_row_ < rule_rows_ ? cur_row_ + 1 : 1;
  cur_col_ = first;
  return true;
}

// The width becomes the widest text in the column, title included, as measured by text_width; 0 is
// the smallest result.
std::optional<int> RuleTable::Auto_Size_Col(
    int row, int col, bool Double_Click_Auto_Size,
    const std::function<int(std::string_view)>& text_width) {
  if (!Double_Click_Auto_Size || row != 0 || col < 0 || col >= cols_ || !text_width)
    return std::nullopt;
  int widest = 0;
  for (int r = 0; r <= rule_rows_; ++r) widest = std::max(widest, text_width(row_ptr(r)[col]));
  widths_[static_cast<std::size_t>(col)] = widest;
  return widest;
}

// Element children fill rows 1, 2, ... in order; other nodes are skipped and extra elements
// ignored. A fixed value overrides the file, a missing attribute takes the load default, and with
// neither the cell keeps its text. Returns the rows filled.
int RuleTable::load_row_elements(pugi::xml_node parent) {
  int row = 0;
  for (pugi::xml_node n = parent.first_child(); n && row < rule_rows_; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    ++row;
    std::string* cells = row_ptr(row);
    for (int c = 1; c < cols_; ++c) {
      const ColumnSpec& schema = column(c);
      if (schema.attribute.empty()) continue;
      if (schema.fixed_value)
        cells[c] = *schema.fixed_value;
      else if (pugi::xml_attribute a = n.attribute(schema.attribute.c_str()))
        cells[c] = a.value();
      else if (schema.load_default)
        cells[c] = *schema.load_default;
    }
  }
  return row;
}

// A fixed value is written in place of the cell, so it is saved whatever the cell holds.
void RuleTable::append_row_elements(pugi::xml_node parent, int rows) const {
  rows = std::min(rows, rule_rows_);
  for (int r = 1; r <= rows; ++r) {
    pugi::xml_node e = parent.append_child("row");
    const std::string* cells = row_ptr(r);
    for (int c = 1; c < cols_; ++c) {
      const ColumnSpec& schema = column(c);
      if (schema.attribute.empty()) continue;
      const std::string& value = schema.fixed_value ? *schema.fixed_value : cells[c];
      e.append_attribute(schema.attribute.c_str()).set_value(value.c_str());
    }
  }
}

// The row prefix appears only for a row above 0; e.g. row 3 with entry 834 gives the row text,
// "3", then text 834, then the bound and any tail.
std::string compose_failure(const lang::LangTable& lang, int error_row_entry,
                            const CheckFailure& f) {
  std::string text;
  if (f.row > 0) text = lang.text(error_row_entry) + std::to_string(f.row);
  text += lang.text(f.entry);
  text += f.bound;
  if (f.tail_entry >= 0) text += lang.text(f.tail_entry);
  return text;
}

}  // namespace rules
