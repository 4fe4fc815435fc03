/*
 * Defines the EtherNet/IP connection table as a module description and offers free functions over
 * a bare RuleTable for loading, saving, validating and EDS import. Several of them wrap the table
 * in a temporary EtherNetIPRules through connections_of, so they reuse the module frame's
 * document, save and validation logic. That wrapper holds a copy, so nothing it does reaches the
 * caller's table. Validation runs check_connection on the rows the description selects, together
 * with the input and output totals declared in the description.
 */
#include "modules/ethernetip_rules.h"

#include <utility>

#include "common/int_conv.h"
#include "common/text.h"
#include "rules/address_checks.h"

namespace rules {

namespace {

// Local column helper whose load default is an empty string unless one is given.
ColumnSpec column(EditorKind kind, int title, int hint, const char* attribute, int width,
                  std::optional<std::string> load_default = std::string()) {
  return make_column(kind, title, hint, attribute, width, std::move(load_default));
}

// Dim Header columns are editable lists that offer "Default" and default to it, so a number may be
// typed instead.
ColumnSpec dim_header_column(int title, int hint, const char* attribute) {
  ColumnSpec c =
      column(EditorKind::EditableList, title, hint, attribute, 100, std::string(kDimHeaderDefault));
  c.items = {kDimHeaderDefault};
  return c;
}

// Accepts "Default" in any case and with surrounding spaces, or a number 0..7: " default " passes
// and "8" fails.
bool dim_header_ok(std::string_view text) {
  if (common::upper_ascii(common::trim_view(text)) == "DEFAULT") return true;
  return modules::number_in(text, 0, 7);
}

// The checks of one enabled connection, in the dialog's order.
std::optional<CheckFailure> check_connection(const RuleTable& table, int r) {
  struct RangeCheck {
    int col;
    std::int32_t lo, hi;
    int entry;
  };
  // Bounds are in column order from Start Input to Conn. Point O > T, but their entry numbers are
  // not consecutive (845, 851, 846, 852). Time Poll alone must be at least 1.
  static constexpr RangeCheck kRanges[] = {
      {kColStartInput, 0, 65535, 833},   {kColNumInput, 0, 65535, 834},
      {kColStartOutput, 0, 65535, 835},  {kColNumOutput, 0, 65535, 836},
      {kColTimePoll, 1, 100000000, 837}, {kColInstanceTO, 0, 65535, 845},
      {kColConnPointTO, 0, 65535, 851},  {kColInstanceOT, 0, 65535, 846},
      {kColConnPointOT, 0, 65535, 852},
  };
  // The IP address is checked first, so a row with a bad address reports entry 832 whatever else
  // is wrong.
  if (!Check_IP_Address(table.cell(r, kColIPAddress)).valid)
    return modules::fail_at(r, kColIPAddress, 832);
  for (const RangeCheck& check : kRanges)
    if (!modules::number_in(table.cell(r, check.col), check.lo, check.hi))
      return modules::fail_at(r, check.col, check.entry);
  if (!dim_header_ok(table.cell(r, kColDimHeaderTO)))
    return modules::fail_at(r, kColDimHeaderTO, 857);
  if (!dim_header_ok(table.cell(r, kColDimHeaderOT)))
    return modules::fail_at(r, kColDimHeaderOT, 858);
  return std::nullopt;
}

// A connection table holding a copy of `table`, for the calls on a bare table.
EtherNetIPRules connections_of(const RuleTable& table) {
  // The constructor resets the rows, then the whole table is replaced by the copy, so the wrapper
  // sees exactly the caller's cells.
  EtherNetIPRules connections;
  connections.table() = table;
  return connections;
}

}  // namespace

TableSpec ethernetip_table_spec() {
  TableSpec t;
  t.rule_rows = kEtherNetIPRows;
  t.enable_column = true;
  t.key_column = kColIPAddress;
  t.error_row_entry = kEtherNetIPErrorRowEntry;
  t.delete_prompt_entry = kEtherNetIPDeletePromptEntry;
  // The row number column is built by hand, with only its kind, title 814 and width 30 set.
  ColumnSpec n;
  n.kind = EditorKind::RowNumber;
  n.title_entry = 814;
  n.width = 30;
  // Column order must match EtherNetIPColumn: Enable at 1 and IP Address at 2, through to Mnemonic
  // at 14. Enable loads as "N" when its attribute is absent.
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

common::XmlLoad load_ethernetip_rules_text(std::string_view xml, RuleTable& table) {
  pugi::xml_document doc;
  common::XmlLoad load = common::load_xml_text(xml, doc, kEtherNetIPRulesFile);
  if (load.ok()) table.load_row_elements(common::first_top_node(doc));
  return load;
}

int ethernetip_saved_rows(const RuleTable& table) { return table.rules_before_gap(); }

std::string ethernetip_rules_document(const RuleTable& table) {
  return connections_of(table).document_text();
}

common::WriteResult save_ethernetip_rules(const std::filesystem::path& file,
                                          const RuleTable& table) {
  return connections_of(table).save_file(file);
}

std::optional<CheckFailure> validate_ethernetip(const RuleTable& table, int max_input_bytes,
                                                int max_output_bytes) {
  // Runs on a copy with the given limits, so callers can test other totals without touching the
  // table.
  EtherNetIPRules connections = connections_of(table);
  connections.total_limits = {max_input_bytes, max_output_bytes};
  return connections.Controllo_dati();
}

std::string ethernetip_failure_text(const CheckFailure& failure, const lang::LangTable& lang) {
  return compose_failure(lang, kEtherNetIPErrorRowEntry, failure);
}

bool ethernetip_unsaved_rows_hold_data(const RuleTable& table) {
  return connections_of(table).unsaved_rows_hold_data();
}

std::optional<int> ethernetip_first_free_row(const RuleTable& table) {
  // A row counts as free only when both IP Address and Instance T > O are blank. A row with only
  // an instance filled in, for example by an earlier import, is taken.
  for (int r = 1; r <= table.rule_count(); ++r)
    if (common::trim_view(table.cell(r, kColIPAddress)).empty() &&
        common::trim_view(table.cell(r, kColInstanceTO)).empty())
      return r;
  return std::nullopt;
}

std::optional<int> import_eds_connection(RuleTable& table, const EdsConnectionTexts& connection) {
  const std::optional<int> row = ethernetip_first_free_row(table);
  if (!row) return std::nullopt;
  // Only the six connection cells are written; the IP address, the sizes and Enable keep whatever
  // the free row held.
  table.set_cell(*row, kColInstanceOT, connection.instance_ot);
  table.set_cell(*row, kColConnPointOT, connection.conn_point_ot);
  table.set_cell(*row, kColInstanceTO, connection.instance_to);
  table.set_cell(*row, kColConnPointTO, connection.conn_point_to);
  table.set_cell(*row, kColDimHeaderTO, connection.header_to);
  table.set_cell(*row, kColDimHeaderOT, connection.header_ot);
  return row;
}

EtherNetIPRules::EtherNetIPRules() : ModuleRules(modules::ethernetip_module()) {
  reset_and_prepare({});
}

std::optional<CheckFailure> EtherNetIPRules::Controllo_dati() const {
  // Returns only the failure member of the module frame's result.
  if (const auto failure = ModuleRules::Controllo_dati()) return failure->failure;
  return std::nullopt;
}

}  // namespace rules

namespace modules {

const ModuleDesc& ethernetip_module() {
  // Built once, on first call, by an immediately invoked lambda.
  static const ModuleDesc desc = [] {
    ModuleDesc d;
    d.dialog_class = "TFEtherNetIP_Master_Access";
    d.file = rules::kEtherNetIPRulesFile;
    d.root = rules::kEtherNetIPRoot;
    d.version_comment = rules::kEtherNetIPVersion;
    TableDesc t;
    t.object_name = "ACG_EtherNetIP_Master";
    t.schema = rules::ethernetip_table_spec();
    d.tables = {t};
    d.enable_match = EnableMatch::Upper;
    // Every enabled connection is checked up to the first enabled one without
    // an address, disabled rows in between included.
    d.checked_rows = CheckedRows::EnabledUntilEmptyKey;
    // Num Input and Num Output are each summed over the checked rows and bounded by 1438, failing
    // with entries 838 and 839.
    d.totals = {
        {rules::kColNumInput, rules::kEtherNetIPMaxTotalBytes, rules::kEtherNetIPTotalInputEntry},
        {rules::kColNumOutput, rules::kEtherNetIPMaxTotalBytes,
         rules::kEtherNetIPTotalOutputEntry}};
    d.ask_before_dropping_rules = false;
    d.caption_entry = 800;
    d.description_entry = 801;
    d.button_caption_entries = {802, 803, 804, 805, 806, 807};
    d.button_hint_entries = {808, 809, 810, 811, 812, 813};
    d.error_row_entry = rules::kEtherNetIPErrorRowEntry;
    d.delete_prompt_entry = rules::kEtherNetIPDeletePromptEntry;
    d.client_width = 1180;
    d.client_height = 337;
    d.min_client_width = 700;
    d.focus_table_on_show = true;
    d.extra_row_buttons = {{"Btn_Import_EDS", 859, 860, 'E'}};
    // The module frame decides which rows are checked; check_connection only judges the one row it
    // is given.
    d.check_row = [](const ModuleRules& m, int t, int row) {
      return rules::check_connection(m.table(t), row);
    };
    return d;
  }();
  return desc;
}

}  // namespace modules
