#pragma once
// The grid behind every table dialog: text cells with a header row 0 and a
// row-number column 0, the shared row operations (delete, insert, copy, paste),
// the Enter walk and the non-pixel part of the header double click. Widgets
// show a RuleTable and turn clicks into calls on it; nothing here knows Qt.
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"
#include "common/messages.h"
#include "common/project_xml.h"
#include "common/row_copy_buffer.h"
#include "lang/file_messages.h"
#include "lang/lang_table.h"

namespace rules {

// How a cell of a column is edited.
enum class EditorKind {
  RowNumber,     // column 0: the row number (or a module's own index), never editable
  Text,          // free text
  FixedList,     // a choice from `items` only
  EditableList,  // `items` offered, any text accepted
  CheckBox,      // "Y" when ticked, "N" when not; an empty cell reads as not ticked
  PositionList,  // `items` followed by "0" .. "N-1", N set per opening (set_position_count)
};

// One column of a table, as created. Language entries are indices into
// lang::LangTable; -1 means none.
struct ColumnSpec {
  EditorKind kind = EditorKind::Text;
  int title_entry = -1;            // header text (row 0)
  int hint_entry = -1;             // hint shown over the header cell
  std::vector<std::string> items;  // list items; for PositionList the items before the numbers
  int width = 64;                  // width in pixels at creation
  bool hidden = false;             // hidden at creation
  std::string attribute;           // attribute name in the table's file; empty for column 0
  // Value a loaded row gets when its element lacks the attribute; nullopt keeps
  // the value the reset gave the cell.
  std::optional<std::string> load_default;
  int max_length = 0;  // most characters the editor accepts; 0 = no limit
  // A value the column always holds in the file: every loaded row gets it
  // whatever the file says, and every saved row carries it (a hidden column
  // the product no longer uses).
  std::optional<std::string> fixed_value;
};

// A column of `kind` with its header and hint entries, file attribute, width
// and load default.
ColumnSpec make_column(EditorKind kind, int title, int hint, const char* attribute, int width,
                       std::optional<std::string> load_default);

// A table as created by its dialog.
struct TableSpec {
  int rule_rows = 0;                // R: rows 1..R hold rules
  std::vector<ColumnSpec> columns;  // all C columns, column 0 the row-number column
  bool enable_column = false;    // column 1 is the Enable check box; Insert Row enables the new row
  int key_column = -1;           // the column whose empty (trimmed) cell ends the rules
  int error_row_entry = -1;      // "Error row " prefix of validation messages
  int delete_prompt_entry = -1;  // "Are you sure to delete the Row number "
};

using common::RowCopyBuffer;

// What a row operation did.
enum class RowOpResult {
  Done,
  Declined,          // a question was answered No; the table is unchanged
  NotCopied,         // paste without a copy in this opening (entry 1102 shown)
  WrongColumnCount,  // paste of a row from a table with another column count (entry 1101 shown)
  InvalidRow,        // the row is not a rule row (1..R); nothing happened
};

// Enter as the grids see it (the character code of the key).
inline constexpr int kKeyEnter = 13;

// Shared message entries of the row operations.
inline constexpr int kMsgRowAlreadyUsed = 1100;
inline constexpr int kMsgCopyWrongColumns = 1101;
inline constexpr int kMsgCopyFirst = 1102;
inline constexpr int kMsgLastRowPushedOut = 1107;

class RuleTable {
 public:
  // Creates the table with rows 1..R reset (see reset()) and no header texts
  // until apply_language() runs.
  explicit RuleTable(TableSpec schema);

  const TableSpec& schema() const { return schema_; }
  const ColumnSpec& column(int col) const { return schema_.columns[static_cast<std::size_t>(col)]; }

  int column_count() const { return cols_; }        // C, hidden columns included
  int visible_column_count() const;                 // V
  int rule_count() const { return rule_rows_; }     // R
  int row_count() const { return rule_rows_ + 1; }  // R + 1, the header row included

  // Changes R (the BACnet and MQTT tables do this at every opening). Kept rows
  // keep their cells; new rows are reset.
  void set_rule_count(int rules);

  // Cell text; an empty text for a position outside the grid.
  const std::string& cell(int row, int col) const;
  // Sets a cell; false (and nothing changes) for a position outside the grid.
  bool set_cell(int row, int col, std::string_view text);
  // Rule cells (row >= 1, column >= 1) are editable; header and row numbers are not.
  bool is_editable(int row, int col) const;
  bool in_grid(int row, int col) const {
    return row >= 0 && row <= rule_rows_ && col >= 0 && col < cols_;
  }
  bool is_rule_row(int row) const { return row >= 1 && row <= rule_rows_; }

  // Check boxes: "Y" is ticked, anything else (empty, "N") is not.
  bool is_check_box(int col) const;
  bool is_checked(int row, int col) const { return cell(row, col) == "Y"; }
  void set_checked(int row, int col, bool on) { set_cell(row, col, on ? "Y" : "N"); }

  // Column state that changes after creation.
  bool is_hidden(int col) const;
  void set_hidden(int col, bool hidden);
  int column_width(int col) const;
  void set_column_width(int col, int width);
  // Items of a list column: `items`, then for a position list "0" .. "N-1".
  std::vector<std::string> column_items(int col) const;
  int position_count(int col) const;
  void set_position_count(int col, int count);

  // Row 0 texts from the language table (called by the dialog's Set_Lang).
  void apply_language(const lang::LangTable& lang);
  // The hint over cell (row, col): the column's hint entry for a header cell
  // of a column >= 1; empty text everywhere else.
  std::string hint_at(int row, int col, const lang::LangTable& lang) const;

  // Opening reset: column 0 the row number, column 1 "Y" where the table has
  // an Enable column, every other rule cell empty. Clears the row-copied flag.
  void reset();

  // The grid's cursor; the widget keeps it in step with its own current cell.
  int current_row() const { return cur_row_; }
  int current_col() const { return cur_col_; }
  void set_current(int row, int col);

  // Per-table flag: a row was copied during this opening. Copy_Row sets it;
  // the dialog clears it at every opening (reset() does) and, in a dialog
  // with two tables, clears the other table's flag when this one copies.
  bool row_copied() const { return row_copied_; }
  void set_row_copied(bool copied) { row_copied_ = copied; }

  // True when a cell of columns 1..C-1 that is not a check box is non-empty
  // after trimming.
  bool row_in_use(int row) const;
  // The rules of the table: the number of rows 1, 2, ... before the first row
  // whose key cell is empty after trimming (R when there is no such row or
  // the table has no key column).
  int rules_before_gap() const;

  // Removes row r (1..R): rows below move up, row R becomes empty (Enable
  // included). Column 0 stays.
  RowOpResult Del_Row(int r);
  // The Delete Row button: asks the table's delete prompt followed by the row
  // number; only Yes deletes.
  RowOpResult Del_Row(int r, common::Messenger& messenger, const lang::LangTable& lang);

  // Inserts an empty row at r (1..R), "Y" in column 1 when `enable` is set.
  // When row R holds data (row_in_use) the insertion would push it out of the
  // table, so entry 1107 asks first; No leaves the table unchanged.
  RowOpResult Ins_Row(int r, bool enable, common::Messenger& messenger,
                      const lang::LangTable& lang);
  // Same, with the table's own enable flag (schema().enable_column).
  RowOpResult Ins_Row(int r, common::Messenger& messenger, const lang::LangTable& lang) {
    return Ins_Row(r, schema_.enable_column, messenger, lang);
  }

  // Refills the buffer with cells 1..C-1 of row r and sets the row-copied flag.
  RowOpResult Copy_Row(int r, RowCopyBuffer& buffer);

  // Overwrites row r from the buffer. In this order: no copy in this opening
  // -> error 1102; buffer of another size -> error 1101; row in use -> question
  // 1100, No stops. Check boxes are pasted too.
  RowOpResult Paste_Row(int r, const RowCopyBuffer& buffer, common::Messenger& messenger,
                        const lang::LangTable& lang);

  // Enter walk. Returns true when the key is consumed (the widget then drops
  // it): with the walk on and Enter pressed, always; the cursor moves only
  // from a rule cell (row >= 1, column >= 1) to the next shown column, or to
  // the first shown field column of the next row (row 1 after row R).
  bool Jump_Next_Cell(int key, bool enable_jump_field_tables);

  // Header double click: with the option on and row 0 hit, sets the column's
  // width to the widest of its cell texts as measured by `text_width` (the
  // header text included, no margin) and returns it; otherwise nothing.
  std::optional<int> Auto_Size_Col(int row, int col, bool Double_Click_Auto_Size,
                                   const std::function<int(std::string_view)>& text_width);

  // Loads row elements: the i-th element child of `parent` fills row i + 1,
  // each column from the attribute named in its schema; absent attributes take
  // the column's load default. Elements past row R are ignored; non-element
  // children (comments, text) are skipped. Returns the number of rows filled.
  int load_row_elements(pugi::xml_node parent);
  // Appends one "row" element per row 1..rows with every column's attribute,
  // in column order, values untouched.
  void append_row_elements(pugi::xml_node parent, int rows) const;

 private:
  std::string* row_ptr(int row) { return &cells_[static_cast<std::size_t>(row) * cols_]; }
  const std::string* row_ptr(int row) const {
    return &cells_[static_cast<std::size_t>(row) * cols_];
  }
  void reset_row(int row);
  int first_shown_field_column() const;

  TableSpec schema_;
  int cols_ = 0;
  int rule_rows_ = 0;
  std::vector<std::string> cells_;  // row-major, (R + 1) * C
  std::vector<bool> hidden_;
  std::vector<int> widths_;
  std::vector<int> position_counts_;
  int cur_row_ = 1;
  int cur_col_ = 1;
  bool row_copied_ = false;
};

// A validation failure: the row (0 for whole-table checks, shown without the
// row prefix), the message entry, then an optional bound text (such as "1438")
// and an optional tail entry (such as " or None"), joined without separators.
// `col` is the cell the user has to correct (-1 when no single cell is at fault).
struct CheckFailure {
  int row = 0;
  int entry = -1;
  std::string bound;
  int tail_entry = -1;
  int col = -1;
  bool operator==(const CheckFailure&) const = default;
};

// "Error row " + row + message + bound + tail, or message + bound + tail for row 0.
std::string compose_failure(const lang::LangTable& lang, int error_row_entry,
                            const CheckFailure& f);

// Messages about a project file that cannot be used or written.
using lang::file_error_text;
using lang::write_error_text;

}  // namespace rules
