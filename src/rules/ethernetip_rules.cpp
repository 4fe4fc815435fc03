/*
 * Defines the EtherNetIP rule table: its columns, XML loading and saving of its rows, the check of
 * enabled rows before a save, and the import of a decoded EDS connection into a free row. The
 * EtherNetIPRules form owns one RuleTable built from ethernetip_table_spec. FormShow resets the
 * table and loads it, the row buttons edit the current row, and Btn_OKClick checks, warns about
 * rows that would be lost, then writes. Only the rows before the first blank IP address are saved,
 * and the loss warning uses that same boundary.
 */
#include "rules/ethernetip_rules.h"

#include <utility>

#include "common/int_conv.h"
#include "common/text.h"
#include "rules/address_checks.h"

namespace rules {

namespace {

// The empty-string default means a row element without this attribute loads the cell as empty
// rather than leaving its earlier text.
ColumnSpec column(EditorKind kind, int title, int hint, const char* attribute, int width,
                  std::optional<std::string> load_default = std::string()) {
  return make_column(kind, title, hint, attribute, width, std::move(load_default));
}

// The only offered item is kDimHeaderDefault, which is also what a row element without the
// attribute loads; typed text is checked later by dim_header_ok.
ColumnSpec dim_header_column(int title, int hint, const char* attribute) {
  ColumnSpec c =
      column(EditorKind::EditableList, title, hint, attribute, 100, std::string(kDimHeaderDefault));
  c.items = {kDimHeaderDefault};
  return c;
}

// Unparseable text converts to -1, which lies below every lower bound used here (0 or 1), so it
// fails like an out-of-range number. The value is stored even when the check fails.
bool number_in(std::string_view text, std::int32_t lo, std::int32_t hi,
               std::int32_t* value = nullptr) {
  const std::int32_t v = common::to_int_def(text, -1);
  if (value) *value = v;
  return v >= lo && v <= hi;
}

CheckFailure row_failure(int row, int col, int entry) {
  CheckFailure f;
  f.row = row;
  f.entry = entry;
  f.col = col;
  return f;
}

CheckFailure total_failure(int entry, int bound) {
  CheckFailure f;
  f.entry = entry;
  f.bound = std::to_string(bound);
  return f;
}

// Accepts DEFAULT in any letter case with surrounding blanks, otherwise a format number 0..7, the
// range of the three bits the EDS decoder reads per direction.
bool dim_header_ok(std::string_view text) {
  if (common::upper_ascii(common::trim_view(text)) == "DEFAULT") return true;
  return number_in(text, 0, 7);
}

}  // namespace

// Column 0 is given no attribute, so it is neither loaded nor saved. Enable loads as "N" when its
// attribute is absent, while a reset row starts with "Y". T>O instance and connection point are
// shown before the O>T ones.
TableSpec ethernetip_table_spec() {
  TableSpec t;
  t.rule_rows = kEtherNetIPRows;
  t.enable_column = true;
  t.key_column = kColIPAddress;
  t.error_row_entry = kEtherNetIPErrorRowEntry;
  t.delete_prompt_entry = kEtherNetIPDeletePromptEntry;
  ColumnSpec n;
  n.kind = EditorKind::RowNumber;
  n.title_entry = 814;
  n.width = 30;
  t.columns = {
      n,
      column(EditorKind::CheckBox, 815, 823, "Enable", 50, std::string("N")),
      column(EditorKind::Text, 816, 824, "IP_Address", 100),
      column(EditorKind::Text, 817, 825, "Start_Input", 70),
      column(EditorKind::Text, 818, 826, "Num_Input", 70),
      column(EditorKind::Text, 819, 827, "Start_Output", 70),
      column(EditorKind::Text, 820, 828, "Num_Output", 70),
      column(EditorKind::Text, 821, 829, "Time_Poll", 70),
      column(EditorKind::Text, 841, 843, "Instance_T_O", 75),
      column(EditorKind::Text, 847, 849, "Connection_Point_T_O", 75),
      column(EditorKind::Text, 842, 844, "Instance_O_T", 75),
      column(EditorKind::Text, 848, 850, "Connection_Point_O_T", 75),
      dim_header_column(853, 855, "Dim_Header_T_O"),
      dim_header_column(854, 856, "Dim_Header_O_T"),
      column(EditorKind::Text, 822, 830, "Mnemonic", 100),
  };
  return t;
}

// The table is not reset first: rows beyond the elements in the text keep their contents. On a
// parse failure nothing is changed.
common::XmlLoad load_ethernetip_rules_text(std::string_view xml, RuleTable& table) {
  pugi::xml_document doc;
  common::XmlLoad load = common::load_xml_text(xml, doc, kEtherNetIPRulesFile);
  if (load.ok()) table.load_row_elements(common::first_top_node(doc));
  return load;
}

// For example, addresses in rows 1 to 3 and none in row 4 give 3, even when row 6 holds an
// address.
int ethernetip_saved_rows(const RuleTable& table) { return table.rules_before_gap(); }

namespace {
void build_document(pugi::xml_document& doc, const RuleTable& table) {
  pugi::xml_node root = common::start_project_document(doc, kEtherNetIPRoot, kEtherNetIPVersion);
  table.append_row_elements(root, ethernetip_saved_rows(table));
}
}  // namespace

std::string ethernetip_rules_document(const RuleTable& table) {
  pugi::xml_document doc;
  build_document(doc, table);
  return common::serialize_project_xml(doc);
}

common::WriteResult save_ethernetip_rules(const std::filesystem::path& file,
                                          const RuleTable& table) {
  pugi::xml_document doc;
  build_document(doc, table);
  return common::save_project_xml(file, doc);
}

std::optional<CheckFailure> validate_ethernetip(const RuleTable& table, int max_input_bytes,
                                                int max_output_bytes) {
  // Cells 3.. in check order with their ranges and messages; the sums pick up
  // Num Input and Num Output as soon as each has passed.
  struct RangeCheck {
    int col;
    std::int32_t lo, hi;
    int entry;
  };
  static constexpr RangeCheck kRanges[] = {
      {kColStartInput, 0, 65535, 833},   {kColNumInput, 0, 65535, 834},
      {kColStartOutput, 0, 65535, 835},  {kColNumOutput, 0, 65535, 836},
      {kColTimePoll, 1, 100000000, 837}, {kColInstanceTO, 0, 65535, 845},
      {kColConnPointTO, 0, 65535, 851},  {kColInstanceOT, 0, 65535, 846},
      {kColConnPointOT, 0, 65535, 852},
  };
  // long long keeps the sums of values up to 65535 per row from overflowing before they are
  // compared with the limits.
  long long input_total = 0, output_total = 0;
  for (int r = 1; r <= table.rule_count(); ++r) {
    // Disabled rows are skipped even when their address is blank. The enable text is upper-cased
    // but not trimmed, so "y" counts and " Y" does not.
    if (common::upper_ascii(table.cell(r, kColEnable)) != "Y") continue;
    // The first enabled row with a blank address ends the check; rows below it are neither checked
    // nor counted.
    if (common::trim_view(table.cell(r, kColIPAddress)).empty()) break;
    if (!Check_IP_Address(table.cell(r, kColIPAddress)).valid) return row_failure(r, kColIPAddress, 832);
    // A row fails at its first bad cell in kRanges order, so the reported column follows this
    // order, not the display order.
    for (const RangeCheck& check : kRanges) {
      std::int32_t value = 0;
      if (!number_in(table.cell(r, check.col), check.lo, check.hi, &value))
        return row_failure(r, check.col, check.entry);
      if (check.col == kColNumInput) input_total += value;
      if (check.col == kColNumOutput) output_total += value;
    }
    if (!dim_header_ok(table.cell(r, kColDimHeaderTO))) return row_failure(r, kColDimHeaderTO, 857);
    if (!dim_header_ok(table.cell(r, kColDimHeaderOT))) return row_failure(r, kColDimHeaderOT, 858);
  }
  // The limits are checked only after every enabled row has passed. For example, Num Input 300 and
  // 250 against a limit of 512 sum to 550 and report the total-input message with bound "512".
  if (input_total > max_input_bytes)
    return total_failure(kEtherNetIPTotalInputEntry, max_input_bytes);
  if (output_total > max_output_bytes)
    return total_failure(kEtherNetIPTotalOutputEntry, max_output_bytes);
  return std::nullopt;
}

std::string ethernetip_failure_text(const CheckFailure& failure, const lang::LangTable& lang) {
  return compose_failure(lang, kEtherNetIPErrorRowEntry, failure);
}

// row_in_use ignores check-box cells, so a row holding only its enable flag does not trigger the
// warning.
bool ethernetip_unsaved_rows_hold_data(const RuleTable& table) {
  const int saved = ethernetip_saved_rows(table);
  // Row saved + 1 is the first row without an address; the rows below it are lost.
  for (int r = saved + 2; r <= table.rule_count(); ++r)
    if (table.row_in_use(r)) return true;
  return false;
}

// A row counts as free only when both its address and its T>O instance are blank, so an imported
// connection still lacking an address is not overwritten by the next import.
std::optional<int> ethernetip_first_free_row(const RuleTable& table) {
  for (int r = 1; r <= table.rule_count(); ++r)
    if (common::trim_view(table.cell(r, kColIPAddress)).empty() &&
        common::trim_view(table.cell(r, kColInstanceTO)).empty())
      return r;
  return std::nullopt;
}

// Writes only the six connection cells; address, enable flag and I/O fields stay as they were. No
// free row means nothing changes.
std::optional<int> import_eds_connection(RuleTable& table, const EdsConnectionTexts& connection) {
  const std::optional<int> row = ethernetip_first_free_row(table);
  if (!row) return std::nullopt;
  table.set_cell(*row, kColInstanceOT, connection.instance_ot);
  table.set_cell(*row, kColConnPointOT, connection.conn_point_ot);
  table.set_cell(*row, kColInstanceTO, connection.instance_to);
  table.set_cell(*row, kColConnPointTO, connection.conn_point_to);
  table.set_cell(*row, kColDimHeaderTO, connection.header_to);
  table.set_cell(*row, kColDimHeaderOT, connection.header_ot);
  return row;
}

EtherNetIPRules::EtherNetIPRules() : table_(ethernetip_table_spec()) {}

// Resetting first means rows the file lacks come back empty with Enable "Y", and a missing or bad
// file leaves a reset table; the load result goes to the caller.
common::XmlLoad EtherNetIPRules::FormShow(const std::filesystem::path& rules_file) {
  table_.reset();
  max_input_bytes_ = kEtherNetIPMaxTotalBytes;
  max_output_bytes_ = kEtherNetIPMaxTotalBytes;
  pugi::xml_document doc;
  common::XmlLoad load = common::load_xml_file(rules_file, doc);
  if (load.ok()) table_.load_row_elements(common::first_top_node(doc));
  table_.set_row_copied(false);
  return load;
}

std::optional<CheckFailure> EtherNetIPRules::Controllo_dati() const {
  return validate_ethernetip(table_, max_input_bytes_, max_output_bytes_);
}

// Nothing is written unless the check passes and, when rows past the saved ones hold data, the
// user agrees to lose them.
OkResult EtherNetIPRules::Btn_OKClick(const std::filesystem::path& rules_file,
                                      common::Messenger& messenger,
                                      const lang::LangTable& lang) const {
  if (const auto failure = Controllo_dati()) {
    messenger.error(ethernetip_failure_text(*failure, lang));
    return OkResult::Invalid;
  }
  if (ethernetip_unsaved_rows_hold_data(table_) &&
      messenger.ask_yes_no(lang.text(kMsgRowsNotSaved)) != common::Messenger::Answer::Yes)
    return OkResult::Declined;
  const common::WriteResult written = save_ethernetip_rules(rules_file, table_);
  if (!written.ok) {
    messenger.error(write_error_text(written, lang));
    return OkResult::WriteFailed;
  }
  return OkResult::Saved;
}

RowOpResult EtherNetIPRules::Btn_DelRowClick(common::Messenger& messenger,
                                             const lang::LangTable& lang) {
  return table_.Del_Row(table_.current_row(), messenger, lang);
}

RowOpResult EtherNetIPRules::Btn_InsRowClick(common::Messenger& messenger,
                                             const lang::LangTable& lang) {
  return table_.Ins_Row(table_.current_row(), true, messenger, lang);
}

RowOpResult EtherNetIPRules::Btn_CopyRowClick(RowCopyBuffer& buffer) {
  return table_.Copy_Row(table_.current_row(), buffer);
}

RowOpResult EtherNetIPRules::Btn_PasteRowClick(const RowCopyBuffer& buffer,
                                               common::Messenger& messenger,
                                               const lang::LangTable& lang) {
  return table_.Paste_Row(table_.current_row(), buffer, messenger, lang);
}

}  // namespace rules
