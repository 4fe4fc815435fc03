/*
 * Runs a module described by a ModuleDesc. ModuleRules owns one RuleTable per described table and
 * takes them through opening (reset, prepare hook, file load, row_loaded hook, renumbering),
 * validation in Controllo_dati (row checks, then totals, then whole-table checks, stopping at the
 * first failure) and OK (validate, ask about rows that would be lost, write). ColumnChoices
 * repeats how the checks read choice cells, so accepted values can be tested and described. The
 * free helpers build columns and failures and convert numbers as the checks do, and
 * check_module_project chains opening and validation for the command line.
 */
#include "modules/module_frame.h"

#include <algorithm>

#include <utility>

#include "common/int_conv.h"
#include "common/text.h"
#include "lang/file_messages.h"

namespace modules {

namespace {
// Shared question before OK drops rows below the first empty key.
constexpr int kMsgRowsNotSaved = 1106;
// The question text is followed by the number of row elements that would be dropped.
constexpr int kMsgRulesBeyondTable = 1130;
}  // namespace

// TrimUpper trims before upper-casing, so " y " reads "Y"; Exact returns the cell unchanged.
std::string read_cell(std::string_view cell, CellRead read) {
  switch (read) {
    case CellRead::TrimUpper:
      return common::upper_ascii(common::trim_view(cell));
    case CellRead::Upper:
      return common::upper_ascii(cell);
    case CellRead::Trim:
      return std::string(common::trim_view(cell));
    case CellRead::Exact:
      break;
  }
  return std::string(cell);
}

// Under Trim, " Y " enables and "y" does not; under TrimUpper both enable.
bool enable_reads_yes(std::string_view cell, EnableMatch match) {
  return read_cell(cell, match) == "Y";
}

// A cell of only blanks reads empty under Trim or TrimUpper and follows empty_allowed. Items are
// read with the same rule, so under Upper the item "Read" matches a cell "READ".
bool ColumnChoices::allows(std::string_view cell) const {
  const std::string value = read_cell(cell, read);
  if (value.empty()) return empty_allowed;
  for (const std::string& item : items)
    if (read_cell(item, read) == value) return true;
  // Positions as the checks read them: the integer conversion of the cell.
  if (positions > 0) {
    // Positions use the raw cell rather than the read one, matching the checks' integer
    // conversion.
    const auto n = common::parse_int(cell);
    if (n && *n >= 0 && *n < positions) return true;
  }
  return false;
}

std::string ColumnChoices::describe() const {
  std::string s;
  // Quoted and comma-separated: items Y and N with empty allowed give "Y", "N" or empty; a
  // position column of 1560 with no items gives 0 to 1559.
  for (const std::string& item : items) s += (s.empty() ? "\"" : ", \"") + item + "\"";
  if (positions > 0)
    s += (s.empty() ? "" : ", ") + std::string("0 to ") + std::to_string(positions - 1);
  if (empty_allowed) s += " or empty";
  switch (read) {
    case CellRead::TrimUpper:
      return s + " (letter case and blanks around ignored)";
    case CellRead::Upper:
      return s + " (letter case ignored)";
    case CellRead::Trim:
      return s + " (blanks around ignored)";
    case CellRead::Exact:
      break;
  }
  return s;
}

// Linear search through table_name, so a table without a section is found by the root name; with
// duplicate names the first table wins.
int ModuleDesc::table_index(std::string_view name) const {
  for (std::size_t t = 0; t < tables.size(); ++t)
    if (table_name(static_cast<int>(t)) == name) return static_cast<int>(t);
  return -1;
}

std::string ModuleDesc::table_name(int t) const {
  // An out-of-range index yields an empty name.
  if (t < 0 || t >= static_cast<int>(tables.size())) return {};
  const std::string& section = tables[static_cast<std::size_t>(t)].section;
  return section.empty() ? root : section;
}

// Keeps a pointer, so the description must outlive this object. Each table gets a copy of its
// schema stamped with the module-wide error-row and delete-prompt entries.
ModuleRules::ModuleRules(const ModuleDesc& desc) : desc_(&desc) {
  tables_.reserve(desc.tables.size());
  for (const TableDesc& t : desc.tables) {
    rules::TableSpec schema = t.schema;
    schema.error_row_entry = desc.error_row_entry;
    schema.delete_prompt_entry = desc.delete_prompt_entry;
    tables_.emplace_back(std::move(schema));
  }
  beyond_.assign(tables_.size(), 0);
}

// The prepare hook runs last, so it can override the area size, the total limits and the position
// counts just reset.
void ModuleRules::reset_and_prepare(const std::filesystem::path& project_dir) {
  for (rules::RuleTable& t : tables_) t.reset();
  area_size = 0;
  rules_beyond_tables = 0;
  beyond_.assign(tables_.size(), 0);
  total_limits.clear();
  for (const TotalDesc& total : desc_->totals) total_limits.push_back(total.limit);
  if (desc_->prepare) desc_->prepare(*this, project_dir);
}

// A table whose section element is absent is skipped and stays as reset. Every element child
// counts toward the overflow, whatever its name: 1030 elements for 1024 rows give 6 rules beyond.
void ModuleRules::load_document(const pugi::xml_document& doc) {
  const pugi::xml_node root = common::first_top_node(doc);
  for (int t = 0; t < table_count(); ++t) {
    const std::string& section = desc_->tables[static_cast<std::size_t>(t)].section;
    const pugi::xml_node parent = section.empty() ? root : common::child_element(root, section);
    if (!parent) continue;
    const int filled = table(t).load_row_elements(parent);
    int elements = 0;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element) ++elements;
    const int beyond = std::max(0, elements - table(t).rule_count());
    rules_beyond_tables += beyond;
    beyond_[static_cast<std::size_t>(t)] += beyond;
    if (!desc_->row_loaded) continue;
    // A second walk pairs the n-th element child with row n, stopping once the filled rows are
    // covered.
    int row = 0;
    for (pugi::xml_node n = parent.first_child(); n && row < filled; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      desc_->row_loaded(*this, t, ++row, n);
    }
  }
}

common::XmlLoad ModuleRules::FormShow(const std::filesystem::path& project_dir) {
  return open(file_in(project_dir), project_dir);
}

common::XmlLoad ModuleRules::FormShow_file(const std::filesystem::path& file) {
  return open(file, file.parent_path());
}

// The reset happens even when loading fails, so a failed file leaves the tables reset; renumbering
// and clearing the copied flags happen in every case.
common::XmlLoad ModuleRules::open(const std::filesystem::path& file,
                                  const std::filesystem::path& project_dir) {
  reset_and_prepare(project_dir);
  pugi::xml_document doc;
  common::XmlLoad load = common::load_xml_file(file, doc);
  if (load.ok()) load_document(doc);
  for (int t = 0; t < table_count(); ++t) {
    renumber(t);
    table(t).set_row_copied(false);
  }
  return load;
}

void ModuleRules::renumber(int t) {
  if (desc_->renumber) desc_->renumber(*this, t);
}

bool ModuleRules::row_enabled(int t, int row) const {
  const rules::RuleTable& tab = table(t);
  if (!tab.schema().enable_column) return true;
  // The Enable cell is always column 1.
  return enable_reads_yes(tab.cell(row, 1), desc_->enable_match);
}

// Saved visits only rows before the first empty key. EnabledUntilEmptyKey skips disabled rows even
// when their key is blank, and stops at the first enabled row without a key.
std::vector<int> ModuleRules::checked_rows(int t) const {
  std::vector<int> rows;
  const rules::RuleTable& tab = table(t);
  switch (desc_->checked_rows) {
    case CheckedRows::Saved:
      for (int r = 1; r <= saved_rows(t); ++r)
        if (row_enabled(t, r)) rows.push_back(r);
      break;
    case CheckedRows::EnabledUntilEmptyKey:
      for (int r = 1; r <= tab.rule_count(); ++r) {
        if (!row_enabled(t, r)) continue;
        if (common::trim_view(tab.cell(r, tab.schema().key_column)).empty()) break;
        rows.push_back(r);
      }
      break;
  }
  return rows;
}

std::optional<ModuleFailure> ModuleRules::Controllo_dati() const {
  for (int t = 0; t < table_count(); ++t) {
    // A module without row checks skips straight to the totals.
    if (!desc_->check_row) continue;
    for (int r : checked_rows(t))
      if (auto f = desc_->check_row(*this, t, r)) return ModuleFailure{t, *f};
  }
  // Totals cover only table 0's checked rows. number adds -1 for each non-numeric cell, and the
  // sum is a long long so large cells cannot overflow it. With a limit of 100, cells 60 and 50 sum
  // to 110 and fail, showing "100".
  if (!desc_->totals.empty() && table_count() > 0) {
    const std::vector<int> rows = checked_rows(0);
    for (std::size_t i = 0; i < desc_->totals.size(); ++i) {
      const TotalDesc& total = desc_->totals[i];
      long long sum = 0;
      for (int r : rows) sum += number(table(0).cell(r, total.column));
      // A limit set by the prepare hook wins over the description's starting value.
      const int limit = i < total_limits.size() ? total_limits[i] : total.limit;
      if (sum > limit) return ModuleFailure{-1, fail(0, total.entry, std::to_string(limit))};
    }
  }
  if (desc_->check_tables)
    if (auto f = desc_->check_tables(*this)) return ModuleFailure{-1, *f};
  return std::nullopt;
}

std::string ModuleRules::failure_text(const ModuleFailure& failure,
                                      const lang::LangTable& lang) const {
  return rules::compose_failure(lang, desc_->error_row_entry, failure.failure);
}

// Only saved rows are written. A table without a section writes its rows straight under the root.
void ModuleRules::build_document(pugi::xml_document& doc) const {
  pugi::xml_node root = common::start_project_document(
      doc, desc_->root.c_str(), desc_->version_comment ? desc_->version_comment->c_str() : nullptr);
  for (int t = 0; t < table_count(); ++t) {
    const std::string& section = desc_->tables[static_cast<std::size_t>(t)].section;
    pugi::xml_node parent = section.empty() ? root : root.append_child(section.c_str());
    table(t).append_row_elements(parent, saved_rows(t));
  }
}

// Builds the same document that save writes, as text.
std::string ModuleRules::document_text() const {
  pugi::xml_document doc;
  build_document(doc);
  return common::serialize_project_xml(doc);
}

common::WriteResult ModuleRules::save(const std::filesystem::path& project_dir) const {
  return save_file(file_in(project_dir));
}

common::WriteResult ModuleRules::save_file(const std::filesystem::path& file) const {
  pugi::xml_document doc;
  build_document(doc);
  return common::save_project_xml(file, doc);
}

int ModuleRules::rules_beyond(int t) const {
  return t >= 0 && t < static_cast<int>(beyond_.size()) ? beyond_[static_cast<std::size_t>(t)] : 0;
}

// Subtracts before zeroing; an out-of-range table subtracts nothing.
void ModuleRules::forget_rules_beyond(int t) {
  rules_beyond_tables -= rules_beyond(t);
  if (t >= 0 && t < static_cast<int>(beyond_.size())) beyond_[static_cast<std::size_t>(t)] = 0;
}

int ModuleRules::unsaved_rows(int t) const {
  // Row saved + 1 is the first row with an empty key; the rows below it are lost.
  int rows = 0;
  // Starts at saved + 2 because row saved + 1 is the empty-key row itself: with 5 saved rows, row
  // 6 is the gap and rows from 7 are counted when in use.
  for (int r = saved_rows(t) + 2; r <= table(t).rule_count(); ++r)
    if (table(t).row_in_use(r)) ++rows;
  return rows;
}

bool ModuleRules::unsaved_rows_hold_data() const {
  for (int t = 0; t < table_count(); ++t)
    if (unsaved_rows(t) > 0) return true;
  return false;
}

std::optional<ColumnChoices> ModuleRules::column_choices(int t, int col) const {
  const rules::RuleTable& tab = table(t);
  // Column 0 (the row number) and columns past the end have no choices.
  if (col < 1 || col >= tab.column_count()) return std::nullopt;
  const rules::ColumnSpec& spec = tab.column(col);
  ColumnChoices c;
  // When a column appears more than once, the last entry's rule applies.
  for (const auto& [column, read] : desc_->tables[static_cast<std::size_t>(t)].choice_reads)
    if (column == col) c.read = read;
  // A fixed value overrides whatever the editor kind would offer.
  if (spec.fixed_value) {
    c.items = {*spec.fixed_value};
    return c;
  }
  switch (spec.kind) {
    case rules::EditorKind::CheckBox:
      c.items = {"Y", "N"};
      // The Enable box is never empty in the dialog: reset and Insert Row tick it.
      if (col == 1 && tab.schema().enable_column) {
        c.read = desc_->enable_match;
        c.empty_allowed = false;
      }
      return c;
    case rules::EditorKind::FixedList:
      c.items = spec.items;
      return c;
    case rules::EditorKind::PositionList:
      c.items = spec.items;
      c.positions = tab.position_count(col);
      return c;
    case rules::EditorKind::RowNumber:
    // These kinds accept free text, so they have no choice set.
    case rules::EditorKind::Text:
    case rules::EditorKind::EditableList:
      break;
  }
  return std::nullopt;
}

OkResult ModuleRules::Btn_OKClick(const std::filesystem::path& project_dir,
                                  common::Messenger& messenger, const lang::LangTable& lang) const {
  return Btn_OKClick_file(file_in(project_dir), messenger, lang);
}

OkResult ModuleRules::Btn_OKClick_file(const std::filesystem::path& file,
                                       common::Messenger& messenger,
                                       const lang::LangTable& lang) const {
  // Validation comes first; nothing is asked or written when it fails.
  if (const auto failure = Controllo_dati()) {
    messenger.error(failure_text(*failure, lang));
    return OkResult::Invalid;
  }
  // Any answer other than Yes to either question declines without writing.
  if (desc_->ask_before_dropping_rules && rules_beyond_tables > 0 &&
      messenger.ask_yes_no(lang.text(kMsgRulesBeyondTable) + std::to_string(rules_beyond_tables)) !=
          common::Messenger::Answer::Yes)
    return OkResult::Declined;
  if (unsaved_rows_hold_data() &&
      messenger.ask_yes_no(lang.text(kMsgRowsNotSaved)) != common::Messenger::Answer::Yes)
    return OkResult::Declined;
  const common::WriteResult written = save_file(file);
  if (!written.ok) {
    messenger.error(lang::write_error_text(written, lang));
    return OkResult::WriteFailed;
  }
  return OkResult::Saved;
}

rules::RowOpResult ModuleRules::Btn_DelRowClick(int t, common::Messenger& messenger,
                                                const lang::LangTable& lang) {
  return table(t).Del_Row(table(t).current_row(), messenger, lang);
}

rules::RowOpResult ModuleRules::Btn_InsRowClick(int t, common::Messenger& messenger,
                                                const lang::LangTable& lang) {
  return table(t).Ins_Row(table(t).current_row(), messenger, lang);
}

rules::RowOpResult ModuleRules::Btn_CopyRowClick(int t, rules::RowCopyBuffer& buffer) {
  const rules::RowOpResult r = table(t).Copy_Row(table(t).current_row(), buffer);
  // Only a successful copy clears the other tables' flags, leaving only the source table marked.
  if (r == rules::RowOpResult::Done)
    for (int o = 0; o < table_count(); ++o)
      if (o != t) table(o).set_row_copied(false);
  return r;
}

rules::RowOpResult ModuleRules::Btn_PasteRowClick(int t, const rules::RowCopyBuffer& buffer,
                                                  common::Messenger& messenger,
                                                  const lang::LangTable& lang) {
  return table(t).Paste_Row(table(t).current_row(), buffer, messenger, lang);
}

rules::ColumnSpec column(rules::EditorKind kind, int title, int hint, const char* attribute,
                         int width, std::optional<std::string> load_default) {
  return rules::make_column(kind, title, hint, attribute, width, std::move(load_default));
}

// No attribute is set, so this column has no attribute name to read or write.
rules::ColumnSpec row_number_column(int title) {
  rules::ColumnSpec n;
  n.kind = rules::EditorKind::RowNumber;
  n.title_entry = title;
  n.width = 36;
  return n;
}

// A non-number becomes -1, so checks with a lower bound of 0 or more reject text.
std::int32_t number(std::string_view text) { return common::to_int_def(text, -1); }

bool number_in(std::string_view text, std::int32_t lo, std::int32_t hi) {
  const std::int32_t v = number(text);
  return v >= lo && v <= hi;
}

rules::CheckFailure fail(int row, int entry, std::string bound, int tail_entry) {
  rules::CheckFailure f;
  f.row = row;
  f.entry = entry;
  f.bound = std::move(bound);
  f.tail_entry = tail_entry;
  return f;
}

rules::CheckFailure fail_at(int row, int col, int entry, std::string bound, int tail_entry) {
  // The added column lets the dialog move to the failing cell; fail alone reports just the row.
  rules::CheckFailure f = fail(row, entry, std::move(bound), tail_entry);
  f.col = col;
  return f;
}

std::optional<std::string> check_module_project(const ModuleDesc& desc,
                                                const std::filesystem::path& project_dir,
                                                const lang::LangTable& lang) {
  ModuleRules module(desc);
  const common::XmlLoad load = module.FormShow(project_dir);
  // A missing file is accepted, and the checks then run on the reset, prepared tables; a malformed
  // or unreadable file returns its file error instead.
  if (!load.ok() && !load.missing()) return lang::file_error_text(load, lang);
  if (const auto failure = module.Controllo_dati()) return module.failure_text(*failure, lang);
  return std::nullopt;
}

}  // namespace modules
