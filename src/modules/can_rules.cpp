/*
 * Builds the descriptions of the two CAN frame dialogs, receive and transmit. Each is a single
 * 512-row table on the module frame, whose columns map a frame's COB-ID, type, length and up to
 * eight data bytes onto positions of a 1500-position area. Each description is built once, on the
 * first call of its accessor, and then shared. Its prepare hook sizes the area before rows are
 * used, and the transmit description's row_loaded hook patches each loaded row. check_row
 * validates one row in column order and stops at the first failing cell, returning that cell and
 * its language entry.
 */
#include "modules/can_rules.h"

#include "common/text.h"
#include "common/project_files.h"

namespace modules {

namespace {

using rules::CheckFailure;
using rules::ColumnSpec;
using rules::EditorKind;

// A byte column is a position list with the extra item "None" for an unused byte; its position
// count is set later by prepare_bytes.
ColumnSpec byte_column(int title, int hint, const char* attribute) {
  ColumnSpec c = column(EditorKind::PositionList, title, hint, attribute, 52);
  c.items = {"None"};
  return c;
}

// The CAN type as a fixed list of the two frame formats; the receive table passes no load default,
// and the transmit table passes the standard type.
ColumnSpec type_column(int title, int hint, std::optional<std::string> load_default) {
  ColumnSpec c =
      column(EditorKind::FixedList, title, hint, "CAN_Type", 105, std::move(load_default));
  c.items = {kCanStandardType, kCanExtendedType};
  return c;
}

// Attribute names of the eight byte columns, in column order; both tables index it with k = 0..7.
const char* const kByteAttributes[8] = {"Byte1", "Byte2", "Byte3", "Byte4",
                                        "Byte5", "Byte6", "Byte7", "Byte8"};

// Sets the area to 1500 positions and gives each of the eight byte columns, starting at
// first_byte_column, the same count, so valid byte positions run 0..1499.
void prepare_bytes(ModuleRules& m, int first_byte_column) {
  m.area_size = kCanMaxByte;
  for (int k = 0; k < 8; ++k) m.table(0).set_position_count(first_byte_column + k, kCanMaxByte);
}

// Any type other than the standard one, a blank type included, is judged as extended. For example,
// a standard row with COB-ID 3000 fails with standard_entry, while the same value on an extended
// row passes, since that bound is 0x1FFFFFFF.
std::optional<CheckFailure> check_cob_id(const rules::RuleTable& t, int row, int type_col,
                                         int cob_col, int standard_entry, int extended_entry) {
  const bool standard = common::trim_view(t.cell(row, type_col)) == kCanStandardType;
  if (standard) {
    if (!number_in(t.cell(row, cob_col), 0, 2047)) return fail_at(row, cob_col, standard_entry);
  } else if (!number_in(t.cell(row, cob_col), 0, 0x1FFFFFFF)) {
    return fail_at(row, cob_col, extended_entry);
  }
  return std::nullopt;
}

// A byte cell passes when it is empty or "None" (trimmed), or a position.
bool byte_cell_ok(std::string_view text, int area) {
  const std::string_view t = common::trim_view(text);
  return t.empty() || t == "None" || number_in(text, 0, area - 1);
}

// Entries of the byte messages: Byte1's own, then Byte2..Byte8 in a run.
int byte_entry(int k, int byte1_entry, int byte2_entry) {
  // With the receive entries, k = 1 gives 1449 and k = 3 gives 1451 + 1 = 1452.
  return k == 1 ? byte1_entry : byte2_entry + (k - 2);
}

ModuleDesc make_receive() {
  ModuleDesc d;
  d.cli_name = "can-receive";
  d.dialog_class = "TFReceiveCAN";
  d.file = common::kCanRecFramesFile;
  d.root = "Receive_Frames";
  d.version_comment = "SW_VERSION = 1.000";
  d.enable_match = EnableMatch::TrimUpper;
  d.caption_entry = 1400;
  d.description_entry = 1401;
  d.button_caption_entries = {1402, 1403, 1404, 1405, 1406, 1407};
  d.button_hint_entries = {1423, 1424, 1425, 1426, 1427, 1428};
  d.error_row_entry = 1444;
  d.delete_prompt_entry = 1458;
  d.client_width = 1010;
  d.client_height = 337;
  d.focus_table_on_show = true;

  TableDesc t;
  t.object_name = "ACG_CAN_Receive";
  t.schema.rule_rows = 512;
  t.schema.enable_column = true;
  t.schema.key_column = kRxCobId;
  t.schema.columns = {
      row_number_column(1408),
      column(EditorKind::CheckBox, 1409, 1429, "Enable", 50, "Y"),
      column(EditorKind::Text, 1410, 1430, "COBID", 80),
      type_column(1411, 1431, std::nullopt),
      column(EditorKind::Text, 1412, 1432, "Dim", 70),
      column(EditorKind::Text, 1413, 1434, "TimeOut", 70, "0"),
  };
  // Byte columns follow TimeOut, so Byte1 lands at kRxByte1 (6) and Mnemonic at 14.
  for (int k = 0; k < 8; ++k)
    t.schema.columns.push_back(byte_column(1414 + k, 1435 + k, kByteAttributes[k]));
  t.schema.columns.push_back(column(EditorKind::Text, 1422, 1443, "Mnemonic", 150, ""));
  t.choice_reads = {{kRxType, CellRead::Trim}};
  for (int k = 0; k < 8; ++k) t.choice_reads.emplace_back(kRxByte1 + k, CellRead::Trim);
  d.tables.push_back(std::move(t));

  d.prepare = [](ModuleRules& m, const std::filesystem::path&) { prepare_bytes(m, kRxByte1); };
  // Checks run COB-ID, then Dim (1..8), then TimeOut (0..100000000), then the byte cells; the
  // first failing cell is returned. Byte failures also carry the highest position as text and
  // entry 1450.
  d.check_row = [](const ModuleRules& m, int, int r) -> std::optional<CheckFailure> {
    const rules::RuleTable& t = m.table(0);
    if (auto f = check_cob_id(t, r, kRxType, kRxCobId, 1445, 1446)) return f;
    const std::int32_t dim = number(t.cell(r, kRxDim));
    if (dim < 1 || dim > 8) return fail_at(r, kRxDim, 1447);
    if (!number_in(t.cell(r, kRxTimeOut), 0, 100000000)) return fail_at(r, kRxTimeOut, 1448);
    // One byte more than the dimension is checked (Byte1 .. Byte(d+1), at most Byte8).
    for (int k = 1; k <= 8; ++k) {
      // With Dim 3 the loop checks Byte1..Byte4 and breaks at k = 5, because 3 < 4; with Dim 8 all
      // eight are checked.
      if (k > 1 && dim < k - 1) break;
      if (!byte_cell_ok(t.cell(r, kRxByte1 + k - 1), m.area_size))
        return fail_at(r, kRxByte1 + k - 1, byte_entry(k, 1449, 1451),
                       std::to_string(m.area_size - 1), 1450);
    }
    return std::nullopt;
  };
  return d;
}

ModuleDesc make_transmit() {
  ModuleDesc d;
  d.cli_name = "can-transmit";
  d.dialog_class = "TFTransmitCAN";
  d.file = common::kCanSendFramesFile;
  d.root = "Transmit_Frames";
  d.version_comment = "SW_VERSION = 1.000";
  d.enable_match = EnableMatch::TrimUpper;
  d.caption_entry = 1300;
  d.description_entry = 1301;
  d.button_caption_entries = {1302, 1303, 1304, 1305, 1306, 1307};
  d.button_hint_entries = {1325, 1326, 1327, 1328, 1329, 1330};
  d.error_row_entry = 1347;
  d.delete_prompt_entry = 1361;
  d.client_width = 1100;
  d.client_height = 337;
  d.focus_table_on_show = true;

  TableDesc t;
  t.object_name = "ACG_CAN_Transmit";
  t.schema.rule_rows = 512;
  t.schema.enable_column = true;
  t.schema.key_column = kTxCobId;
  // OnCMD is hidden and fixed at "N", so it holds column 6 between OnChange and OnTimer without
  // being shown.
  ColumnSpec on_cmd = column(EditorKind::CheckBox, 1362, 1363, "OnCMD", 60);
  on_cmd.hidden = true;
  on_cmd.fixed_value = "N";
  t.schema.columns = {
      row_number_column(1308),
      column(EditorKind::CheckBox, 1309, 1331, "Enable", 50, "Y"),
      column(EditorKind::Text, 1310, 1332, "COBID", 80),
      type_column(1311, 1333, kCanStandardType),
      column(EditorKind::Text, 1312, 1334, "Dim", 70),
      column(EditorKind::CheckBox, 1313, 1335, "OnChange", 65, "Y"),
      on_cmd,
      column(EditorKind::CheckBox, 1314, 1336, "OnTimer", 60, "N"),
      column(EditorKind::Text, 1315, 1337, "Time", 70),
  };
  for (int k = 0; k < 8; ++k)
    t.schema.columns.push_back(byte_column(1316 + k, 1338 + k, kByteAttributes[k]));
  t.schema.columns.push_back(column(EditorKind::Text, 1324, 1346, "Mnemonic", 150, ""));
  t.choice_reads = {{kTxType, CellRead::Trim}, {kTxOnTimer, CellRead::TrimUpper}};
  for (int k = 0; k < 8; ++k) t.choice_reads.emplace_back(kTxByte1 + k, CellRead::Trim);
  d.tables.push_back(std::move(t));

  d.prepare = [](ModuleRules& m, const std::filesystem::path&) { prepare_bytes(m, kTxByte1); };
  // Time without an attribute: "0" for a row sending on timer, else as reset.
  d.row_loaded = [](ModuleRules& m, int, int r, pugi::xml_node e) {
    // The comparison here is exact, with no trimming or case folding, unlike the OnTimer test in
    // check_row.
    if (!e.attribute("Time") && m.table(0).cell(r, kTxOnTimer) == "Y")
      m.table(0).set_cell(r, kTxTime, "0");
  };
  d.check_row = [](const ModuleRules& m, int, int r) -> std::optional<CheckFailure> {
    const rules::RuleTable& t = m.table(0);
    if (auto f = check_cob_id(t, r, kTxType, kTxCobId, 1348, 1349)) return f;
    const std::int32_t dim = number(t.cell(r, kTxDim));
    if (dim < 1 || dim > 8) return fail_at(r, kTxDim, 1350);
    // Time is bounded only for rows sending on timer; OnTimer is compared trimmed and uppercased
    // here, so " y " counts as on.
    if (common::upper_ascii(common::trim_view(t.cell(r, kTxOnTimer))) == "Y" &&
        !number_in(t.cell(r, kTxTime), 0, 100000000))
      return fail_at(r, kTxTime, 1351);
    // Unlike the receive table, only Byte1..Byte(Dim) are checked: Dim 3 checks Byte1..Byte3.
    for (int k = 1; k <= dim; ++k)
      if (!byte_cell_ok(t.cell(r, kTxByte1 + k - 1), m.area_size))
        return fail_at(r, kTxByte1 + k - 1, byte_entry(k, 1352, 1354),
                       std::to_string(m.area_size - 1), 1353);
    return std::nullopt;
  };
  return d;
}

}  // namespace

// Built once on first call through a function-local static, and returned by reference after that.
const ModuleDesc& can_receive_module() {
  static const ModuleDesc d = make_receive();
  return d;
}

// Same single construction as the receive description.
const ModuleDesc& can_transmit_module() {
  static const ModuleDesc d = make_transmit();
  return d;
}

}  // namespace modules
