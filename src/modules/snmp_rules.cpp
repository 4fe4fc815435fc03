/*
 * Describes the SNMP module's read and write tables and checks them row by row and across both
 * tables. make_snmp builds the ModuleDesc through snmp_module. The ModuleDesc holds the column
 * layouts, a prepare step that sizes the data area and both Position columns, and a renumber step
 * that rebuilds the index column through Index_Row_Build. It also holds a check_row that runs
 * check_rule with the table's SnmpChecks, and a check_tables that rejects repeated descriptions
 * among enabled rows. Both the row and the cross-table checks stop at the first failure.
 */
#include "modules/snmp_rules.h"

#include <string>
#include <vector>

#include "common/text.h"
#include "rules/address_checks.h"
#include "common/project_files.h"

namespace modules {

namespace {

using rules::CheckFailure;
using rules::ColumnSpec;
using rules::EditorKind;

// ASCII only, so bytes outside ASCII never count as digits or letters.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_letter(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z'); }

// The conversion choices. "None" is the load default of both Conversion columns.
const std::vector<std::string> kConversions = {"None",        "Float",      "Float * 10",
                                               "Float * 100", "Float / 10", "Float / 100"};

ColumnSpec list_column(EditorKind kind, int title, int hint, const char* attribute, int width,
                       std::vector<std::string> items,
                       std::optional<std::string> load_default = std::nullopt) {
  ColumnSpec c = column(kind, title, hint, attribute, width, std::move(load_default));
  c.items = std::move(items);
  return c;
}

// Caps the cell length at max_length; community names and descriptions both use 15.
ColumnSpec limited(ColumnSpec c, int max_length) {
  c.max_length = max_length;
  return c;
}

// The start bits offered by both Bit lists.
const std::vector<std::string> kBits = {"0", "1", "2", "3", "4", "5", "6", "7"};

// Compares the upper-cased type with INT, so "Int" and "int" both count as integer.
bool is_int_type(std::string_view type) { return common::upper_ascii(type) == "INT"; }

// The checks both tables share, with the columns and entries of one table.
struct SnmpChecks {
  // Column indexes. on_timer, time and ip default to -1, which check_rule takes as "no such
  // column".
  int community, type, position, start_bit, num_bits, description, conversion;
  int on_timer = -1, time = -1, ip = -1;
  // Message entries, in the same order as the checks. e_time and e_ip are -1 where their columns
  // are absent.
  int e_community, e_type, e_time = -1, e_position, e_start_bit, e_string_bit, e_bits, e_bytes,
                           e_description, e_ip = -1, e_conversion;
};

// Positional aggregate in SnmpChecks field order: the ten column indexes come first and the eleven
// entries after. Reordering the struct fields shifts these values without any error.
const SnmpChecks kRead = {
    kSrCommunity, kSrType, kSrPosition,  kSrStartBit, kSrNumBits, kSrDescription, kSrConversion,
    kSrOnTimer,   kSrTime, kSrIpAddress, 1276,        1261,       1262,           1263,
    1264,         1265,    1266,         1267,        1277,       1268,           1285};
// Write has no On_Timer, Time or IP_Address column, so those three and the matching time and IP
// entries are -1 and their checks are skipped.
const SnmpChecks kWrite = {kSwCommunity,
                           kSwType,
                           kSwPosition,
                           kSwStartBit,
                           kSwNumBits,
                           kSwDescription,
                           kSwConversion,
                           -1,
                           -1,
                           -1,
                           1278,
                           1269,
                           -1,
                           1270,
                           1271,
                           1272,
                           1273,
                           1274,
                           1279,
                           -1,
                           1286};

// Checks run in a fixed order and only the first failure is returned. A row with a bad community
// and an empty type reports only the community.
std::optional<CheckFailure> check_rule(const rules::RuleTable& t, int r, const SnmpChecks& c) {
  // Mode 0 allows digits and ASCII letters only.
  if (Check_Error_CommName_Desc(t.cell(r, c.community), 0))
    return fail_at(r, c.community, c.e_community);
  if (common::trim_view(t.cell(r, c.type)).empty()) return fail_at(r, c.type, c.e_type);
  // Time matters only when On_Timer upper-cased is "Y", and it must then be 1..1000000000. The
  // write table never reaches this check, since its on_timer is -1.
  if (c.on_timer >= 0 && common::upper_ascii(t.cell(r, c.on_timer)) == "Y" &&
      !number_in(t.cell(r, c.time), 1, 1000000000))
    return fail_at(r, c.time, c.e_time);
  if (common::trim_view(t.cell(r, c.position)).empty()) return fail_at(r, c.position, c.e_position);
  const std::string_view bit = common::trim_view(t.cell(r, c.start_bit));
  if (bit.empty()) return fail_at(r, c.start_bit, c.e_start_bit);
  // Strings must start at bit 0 and take 1..16 bytes, while integers may start at any listed bit
  // and take 1..64 bits. For example, a String at bit "3" fails with e_string_bit, and an Int with
  // NumBits 70 fails with e_bits.
  const bool integer = is_int_type(t.cell(r, c.type));
  if (!integer && bit != "0") return fail_at(r, c.start_bit, c.e_string_bit);
  if (integer ? !number_in(t.cell(r, c.num_bits), 1, 64) : !number_in(t.cell(r, c.num_bits), 1, 16))
    return fail_at(r, c.num_bits, integer ? c.e_bits : c.e_bytes);
  // Mode 1 also requires a lowercase first letter.
  if (Check_Error_CommName_Desc(t.cell(r, c.description), 1))
    return fail_at(r, c.description, c.e_description);
  // Runs only for the read table, the only one with an IP column.
  if (c.ip >= 0 && !rules::Check_IP_Address(t.cell(r, c.ip)).valid) return fail_at(r, c.ip, c.e_ip);
  // The conversion is required only while its column is visible.
  if (!t.is_hidden(c.conversion) && common::trim_view(t.cell(r, c.conversion)).empty())
    return fail_at(r, c.conversion, c.e_conversion);
  return std::nullopt;
}

ModuleDesc make_snmp() {
  ModuleDesc d;
  d.cli_name = "snmp";
  d.dialog_class = "TFSNMP_Trap_Access";
  d.file = common::kSnmpTrapFile;
  d.root = "SNMP_Trap";
  d.version_comment = "SW_VERSION = 1.000";
  d.enable_match = EnableMatch::Upper;
  d.caption_entry = 1200;
  d.description_entry = 1201;
  d.button_caption_entries = {1202, 1203, 1204, 1205, 1206, 1207};
  d.button_hint_entries = {1210, 1211, 1212, 1213, 1214, 1215};
  d.error_row_entry = 1260;
  d.delete_prompt_entry = 1275;
  d.client_width = 1256;
  d.client_height = 337;
  d.renumber_on_check = true;

  // Shared by both Community_Name lists, which are editable, so other names can also be typed.
  const std::vector<std::string> communities = {"Public", "Private"};
  const std::vector<std::string> types = {"Int", "String"};

  TableDesc read;
  read.section = "SNMP_Trap_Read";
  read.object_name = "ACG_SNMP_Read";
  read.page_name = "TS_SNMP_Read";
  read.page_caption_entry = 1208;
  // 256 rule rows, an Enable column, and the community name as the key cell.
  read.schema.rule_rows = 256;
  read.schema.enable_column = true;
  read.schema.key_column = kSrCommunity;
  read.schema.columns = {
      row_number_column(1216),
      column(EditorKind::CheckBox, 1217, 1239, "Enable", 50, "Y"),
      limited(list_column(EditorKind::EditableList, 1218, 1240, "Community_Name", 110, communities),
              15),
      list_column(EditorKind::FixedList, 1219, 1241, "Type", 60, types),
      column(EditorKind::CheckBox, 1220, 1242, "On_Change", 65, "N"),
      column(EditorKind::CheckBox, 1221, 1243, "On_Command", 60, "N"),
      column(EditorKind::CheckBox, 1222, 1244, "On_Timer", 60, "N"),
      column(EditorKind::Text, 1223, 1245, "Time", 70),
      column(EditorKind::PositionList, 1224, 1246, "Position", 65),
      list_column(EditorKind::FixedList, 1225, 1247, "Bit", 60, kBits),
      column(EditorKind::Text, 1226, 1248, "NumBits", 95),
      limited(column(EditorKind::Text, 1227, 1249, "Description", 110), 15),
      column(EditorKind::Text, 1228, 1250, "IP_Address", 105),
      list_column(EditorKind::FixedList, 1281, 1283, "Conversion", 90, kConversions, "None"),
      column(EditorKind::Text, 1229, 1251, "Mnemonic", 150),
  };
  // Sets how the listed cells are read for their choices: Type and On_Timer upper-cased, Bit and
  // Conversion trimmed.
  read.choice_reads = {{kSrType, CellRead::Upper},
                       {kSrOnTimer, CellRead::Upper},
                       {kSrStartBit, CellRead::Trim},
                       {kSrConversion, CellRead::Trim}};
  TableDesc write;
  write.section = "SNMP_Trap_Write";
  write.object_name = "ACG_SNMP_Write";
  write.page_name = "TS_SNMP_Write";
  write.page_caption_entry = 1209;
  write.schema.rule_rows = 256;
  write.schema.enable_column = true;
  write.schema.key_column = kSwCommunity;
  write.schema.columns = {
      row_number_column(1230),
      column(EditorKind::CheckBox, 1231, 1252, "Enable", 50, "Y"),
      limited(list_column(EditorKind::EditableList, 1232, 1253, "Community_Name", 110, communities),
              15),
      list_column(EditorKind::FixedList, 1233, 1254, "Type", 60, types),
      column(EditorKind::PositionList, 1234, 1255, "Position", 65),
      list_column(EditorKind::FixedList, 1235, 1256, "Bit", 60, kBits),
      column(EditorKind::Text, 1236, 1257, "NumBits", 95),
      limited(column(EditorKind::Text, 1237, 1258, "Description", 110), 15),
      list_column(EditorKind::FixedList, 1282, 1284, "Conversion", 90, kConversions, "None"),
      column(EditorKind::Text, 1238, 1259, "Mnemonic", 150),
  };
  write.choice_reads = {
      {kSwType, CellRead::Upper}, {kSwStartBit, CellRead::Trim}, {kSwConversion, CellRead::Trim}};
  d.tables.push_back(std::move(read));
  d.tables.push_back(std::move(write));

  d.prepare = [](ModuleRules& m, const std::filesystem::path&) {
    // Positions in both tables address the same area of kSnmpAreaSize bytes.
    m.area_size = kSnmpAreaSize;
    m.table(0).set_position_count(kSrPosition, kSnmpAreaSize);
    m.table(1).set_position_count(kSwPosition, kSnmpAreaSize);
  };
  // Rebuilds the index column of the given table.
  d.renumber = [](ModuleRules& m, int t) { Index_Row_Build(m.table(t)); };
  d.check_row = [](const ModuleRules& m, int t, int r) {
    return check_rule(m.table(t), r, t == 0 ? kRead : kWrite);
  };
  // Descriptions must be unique across both tables, not only within one table.
  d.check_tables = [](const ModuleRules& m) -> std::optional<CheckFailure> {
    std::vector<const std::string*> descriptions;
    for (int t = 0; t < 2; ++t) {
      // The Description column sits at a different index in each table.
      const int col = t == 0 ? int{kSrDescription} : int{kSwDescription};
      // Only saved, enabled rows take part, so disabled rows may repeat a description.
      for (int r = 1; r <= m.saved_rows(t); ++r)
        if (m.row_enabled(t, r)) descriptions.push_back(&m.table(t).cell(r, col));
    }
    // Compares every pair exactly and case-sensitively, and two enabled rows with empty
    // descriptions also match. The pointers stay valid because no cell changes during the loop.
    for (std::size_t i = 0; i < descriptions.size(); ++i)
      for (std::size_t j = i + 1; j < descriptions.size(); ++j)
        if (*descriptions[i] == *descriptions[j]) return fail(0, 1280);
    return std::nullopt;
  };
  return d;
}

}  // namespace

// Stops at the first character that is not allowed. For example, in mode 1 "temp1" passes and
// "Temp1" fails at its first character, which mode 0 would allow.
bool Check_Error_CommName_Desc(std::string_view text, int mode) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool ok = (mode == 1 && i == 0) ? is_lower(c) : (is_digit(c) || is_letter(c));
    if (!ok) return true;
  }
  return false;
}

// Covers all rule_count rows, not only saved ones. Column 1 is read as Enable, and column 0
// receives the index; for example, Enable cells "Y", "N", "y" give "1", "", "2".
void Index_Row_Build(rules::RuleTable& table) {
  int index = 0;
  for (int r = 1; r <= table.rule_count(); ++r)
    table.set_cell(r, 0,
                   common::upper_ascii(table.cell(r, 1)) == "Y" ? std::to_string(++index) : "");
}

// Built on the first call and kept from then on; the module table stores its address.
const ModuleDesc& snmp_module() {
  static const ModuleDesc d = make_snmp();
  return d;
}

}  // namespace modules
