#pragma once
// The frame of the sibling products' rule-table dialogs. A module is data: a
// ModuleDesc names its file, root, tables (each a rules::TableSpec plus its
// section element), language entries and a few hooks for what the data
// cannot say (area sizes, load quirks, row checks, whole-table checks).
// ModuleRules is the state of one module dialog between its widgets and its
// file: reset and load, validation, save. Nothing here knows Qt.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/file_io.h"
#include "common/messages.h"
#include "common/project_xml.h"
#include "lang/lang_table.h"
#include "rules/rule_table.h"

namespace modules {

class ModuleRules;

// How a module reads a cell of a column with fixed choices (its Enable cell,
// other check boxes, lists): the letter-case and blank rules of its checks.
enum class CellRead {
  TrimUpper,  // trimmed, then upper-cased
  Upper,      // upper-cased, untrimmed
  Trim,       // trimmed, case kept ("y" disables)
  Exact,      // as it stands
};
// The Enable cell's rule ("Y" means the rule is validated).
using EnableMatch = CellRead;
bool enable_reads_yes(std::string_view cell, EnableMatch match);
// The cell as a module with rule `read` compares it (upper-cased and/or trimmed).
std::string read_cell(std::string_view cell, CellRead read);

// The values a cell of a choice column may hold: what its editor offers
// (list items, "Y" and "N" of a check box, positions 0 .. positions-1 read
// with the integer conversion), and empty where the opening reset leaves it
// so. A cell matches an item when both read alike under `read`.
struct ColumnChoices {
  std::vector<std::string> items;
  int positions = 0;
  bool empty_allowed = true;
  CellRead read = CellRead::Exact;
  bool allows(std::string_view cell) const;
  // "Y", "N" (or empty), for messages.
  std::string describe() const;
};

// One table of a module.
struct TableDesc {
  std::string section;      // section element under the root; empty: rows sit under the root
  std::string object_name;  // the grid's name, e.g. "ACG_SNMP_Read"
  std::string page_name;    // the page's name, e.g. "TS_SNMP_Read" (two-table modules)
  int page_caption_entry = -1;
  bool select_row_on_n_click = false;  // a click on an "N" cell selects the row
  rules::TableSpec schema;  // rows, columns (kind, attribute, default, hidden), key, Enable
  // How the module's checks read the choice columns (lists, check boxes)
  // that they do not compare as they stand; the Enable column follows the
  // module's enable_match.
  std::vector<std::pair<int, CellRead>> choice_reads;
};

// Which rows of a table the checks visit.
enum class CheckedRows {
  Saved,                 // the rows before the first empty key, enabled ones only
  EnabledUntilEmptyKey,  // every enabled row, until the first enabled one without a key
};

// A sum of one column over the checked rows of the first table, with the
// largest value it may reach. Checked after the rows, in order; a failure is
// the message followed by the limit.
struct TotalDesc {
  int column = 0;
  int limit = 0;  // the limit each opening starts with
  int entry = -1;
};

// A row button of a module beyond Delete, Insert, Copy and Paste. It stands
// after them; its action belongs to the module's dialog.
struct RowButtonDesc {
  std::string object_name;  // e.g. "Btn_Import_EDS"
  int caption_entry = -1;
  int hint_entry = -1;
  char key = 0;  // with Ctrl+Shift, as the other row buttons
};

// Which table a failure belongs to (the page the dialog shows it on); -1 for
// whole-table checks.
struct ModuleFailure {
  int table = -1;
  rules::CheckFailure failure;
  bool operator==(const ModuleFailure&) const = default;
};

struct ModuleDesc {
  std::string cli_name;                        // "can-receive", ...
  std::string dialog_class;                    // "TFReceiveCAN", ...
  std::string file;                            // "CAN_Rec_Frames.xml"
  std::string root;                            // root element
  std::optional<std::string> version_comment;  // nullopt: nothing after the root
  std::vector<TableDesc> tables;               // in table order
  EnableMatch enable_match = EnableMatch::TrimUpper;
  CheckedRows checked_rows = CheckedRows::Saved;
  std::vector<TotalDesc> totals;
  // Whether OK asks before a save drops row elements that lay beyond a table.
  bool ask_before_dropping_rules = true;
  // Language entries of the dialog.
  int caption_entry = -1;
  int description_entry = -1;                   // L_SW_Desc
  std::array<int, 6> button_caption_entries{};  // OK, Cancel, Delete, Insert, Copy, Paste
  std::array<int, 6> button_hint_entries{};
  int error_row_entry = -1;      // "Error row "
  int delete_prompt_entry = -1;  // "Are you sure to delete the Row number "
  int client_width = 0;
  int client_height = 0;
  int min_client_width = 600;
  std::vector<RowButtonDesc> extra_row_buttons;
  // Frame behaviours that some modules have.
  bool focus_table_on_show = false;  // the table takes the input focus after opening
  bool first_page_on_show = false;   // the dialog returns to the first page at every opening
  bool renumber_on_check = false;    // a click on a column-1 check box runs `renumber`

  // Hooks; each may be empty.
  // After the reset, before the file: area sizes, position lists, column
  // visibility, table sizes (the project directory is given for modules whose
  // sizes come from another project file).
  std::function<void(ModuleRules&, const std::filesystem::path& project_dir)> prepare;
  // After a row element filled table row `row` (defaults already applied).
  std::function<void(ModuleRules&, int table, int row, pugi::xml_node element)> row_loaded;
  // The module's checks of one enabled rule, in its order; the first failure.
  std::function<std::optional<rules::CheckFailure>(const ModuleRules&, int table, int row)>
      check_row;
  // Checks over all tables after the rows passed (shown without the row prefix).
  std::function<std::optional<rules::CheckFailure>(const ModuleRules&)> check_tables;
  // The "N" column when it is not the row number (SNMP's rule index).
  std::function<void(ModuleRules&, int table)> renumber;

  int table_index(std::string_view section_or_root) const;  // -1 when unknown
  // The name a table goes by outside the dialog: its section, or the root.
  std::string table_name(int table) const;
};

// What OK did.
enum class OkResult {
  Saved,        // validated and written: close with OK
  Invalid,      // a validation error was shown: stay open
  Declined,     // the question about rows that would be dropped was answered No
  WriteFailed,  // the file could not be written (message shown; old file intact)
};

class ModuleRules {
 public:
  explicit ModuleRules(const ModuleDesc& desc);  // FormCreate: tables created and reset

  const ModuleDesc& desc() const { return *desc_; }
  int table_count() const { return static_cast<int>(tables_.size()); }
  rules::RuleTable& table(int t) { return tables_[static_cast<std::size_t>(t)]; }
  const rules::RuleTable& table(int t) const { return tables_[static_cast<std::size_t>(t)]; }

  // The module's file in a project directory.
  std::filesystem::path file_in(const std::filesystem::path& project_dir) const {
    return project_dir / desc_->file;
  }

  // Module constants the hooks set at every opening (area sizes and the like).
  int area_size = 0;
  // The limits of the description's totals, reset at every opening.
  std::vector<int> total_limits;
  // Row elements of the last loaded file that lay beyond a table's rows (a
  // file written in BACnet's wide mode opened in its narrow mode): OK asks
  // before a save drops them.
  int rules_beyond_tables = 0;
  // Those of table t.
  int rules_beyond(int t) const;
  // Table t's rules were replaced as a whole (an import): its rules beyond
  // the table are no longer the file's to lose.
  void forget_rules_beyond(int t);
  // Rows after table t's first empty key that hold data: a save drops them.
  int unsaved_rows(int t) const;

  // FormShow: reset every table, run the module preparations, read the file
  // when it exists, renumber, clear the row-copied flags. Ok and Missing let
  // the dialog open; Malformed or Unreadable mean the file must not be
  // overwritten (the dialog reports it and stays shut). On such a failure the
  // tables stay as reset.
  common::XmlLoad FormShow(const std::filesystem::path& project_dir);
  // The same with the module's file given whole (its folder is the project's).
  common::XmlLoad FormShow_file(const std::filesystem::path& file);
  // The reset and preparation part of FormShow alone (no file).
  void reset_and_prepare(const std::filesystem::path& project_dir);
  // Loads a parsed document into the tables (already reset).
  void load_document(const pugi::xml_document& doc);

  // Whether row `row` of table `t` is an enabled rule (true without an Enable column).
  bool row_enabled(int t, int row) const;
  // The rows of table t that the checks visit, in order.
  std::vector<int> checked_rows(int t) const;
  // The saved rows of a table: those before the first empty key cell.
  int saved_rows(int t) const { return table(t).rules_before_gap(); }

  // Controllo_dati: each table in order, its checked rows through the
  // module's checks; then the totals; then the whole-table checks.
  std::optional<ModuleFailure> Controllo_dati() const;
  // "Error row " + row + message + bound + tail, or the message alone.
  std::string failure_text(const ModuleFailure& failure, const lang::LangTable& lang) const;

  // The file as OK writes it.
  void build_document(pugi::xml_document& doc) const;
  std::string document_text() const;
  common::WriteResult save(const std::filesystem::path& project_dir) const;
  common::WriteResult save_file(const std::filesystem::path& file) const;

  // True when a row below a table's first empty key holds typed data.
  bool unsaved_rows_hold_data() const;

  // OK: validate (error box), ask 1106 when rows would be dropped, save
  // atomically (error box with 1108 on failure).
  OkResult Btn_OKClick(const std::filesystem::path& project_dir, common::Messenger& messenger,
                       const lang::LangTable& lang) const;
  // The same with the module's file given whole.
  OkResult Btn_OKClick_file(const std::filesystem::path& file, common::Messenger& messenger,
                            const lang::LangTable& lang) const;

  // Row buttons on the current row of table t. Copying clears the other
  // tables' row-copied flags.
  rules::RowOpResult Btn_DelRowClick(int t, common::Messenger& messenger,
                                     const lang::LangTable& lang);
  rules::RowOpResult Btn_InsRowClick(int t, common::Messenger& messenger,
                                     const lang::LangTable& lang);
  rules::RowOpResult Btn_CopyRowClick(int t, rules::RowCopyBuffer& buffer);
  rules::RowOpResult Btn_PasteRowClick(int t, const rules::RowCopyBuffer& buffer,
                                       common::Messenger& messenger, const lang::LangTable& lang);

  // Runs the module's renumbering of table t (nothing for row-number tables).
  void renumber(int t);

  // The choices of column `col` of table t as the dialog offers them now
  // (position counts set by the preparations); nullopt for free text.
  std::optional<ColumnChoices> column_choices(int t, int col) const;

 private:
  common::XmlLoad open(const std::filesystem::path& file, const std::filesystem::path& project_dir);

  const ModuleDesc* desc_;
  std::vector<rules::RuleTable> tables_;
  std::vector<int> beyond_;  // rules_beyond per table
};

// Helpers for module descriptions and checks.
rules::ColumnSpec column(rules::EditorKind kind, int title, int hint, const char* attribute,
                         int width, std::optional<std::string> load_default = std::nullopt);
rules::ColumnSpec row_number_column(int title);
// The program's integer conversion with -1 for text that is not a number.
std::int32_t number(std::string_view text);
bool number_in(std::string_view text, std::int32_t lo, std::int32_t hi);
rules::CheckFailure fail(int row, int entry, std::string bound = {}, int tail_entry = -1);
// The same for a check of one cell: the dialog takes the user there.
rules::CheckFailure fail_at(int row, int col, int entry, std::string bound = {},
                            int tail_entry = -1);

// Loads a module's file from a project for the command line's check: the
// message its dialog would show, or nullopt when it would accept the file
// (a missing file is fine).
std::optional<std::string> check_module_project(const ModuleDesc& desc,
                                                const std::filesystem::path& project_dir,
                                                const lang::LangTable& lang);

}  // namespace modules
