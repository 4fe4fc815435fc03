/*
 * Describes the KNX access module as data: one table of up to 1024 rules under the KNX_in_Write
 * section, with its columns, language entries and dialog size, plus hooks that fix the area size,
 * repair unknown priorities on load and check each enabled row. check_rule runs the row checks in
 * a fixed order and returns only the first failure, aimed at the offending cell. knx_module builds
 * the description once and hands out that single instance.
 */
#include "modules/knx_rules.h"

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

// Serves both as the Priority list's items and as the set is_priority accepts.
const std::vector<std::string> kPriorities = {"System", "Urgent", "Normal", "Low"};

// Exact, case-sensitive match: "normal" or " Normal" is not a priority.
bool is_priority(std::string_view text) {
  for (const std::string& p : kPriorities)
    if (text == p) return true;
  return false;
}

// Same as column() but with the list items an editor offers attached.
ColumnSpec list_column(EditorKind kind, int title, int hint, const char* attribute, int width,
                       std::vector<std::string> items,
                       std::optional<std::string> load_default = std::nullopt) {
  ColumnSpec c = column(kind, title, hint, attribute, width, std::move(load_default));
  c.items = std::move(items);
  return c;
}

// Checks run in column order, and each failure names its cell and message entry (1749 to 1759), so
// the dialog can jump to the first bad cell.
std::optional<CheckFailure> check_rule(const ModuleRules& m, int r) {
  const rules::RuleTable& t = m.table(0);
  // The source is trimmed first, so blanks around an address pass.
  if (!rules::Check_KNX_Address(common::trim_view(t.cell(r, kKnxSource)), false, true))
    return fail_at(r, kKnxSource, 1749);
  const std::string_view dest = common::trim_view(t.cell(r, kKnxDestination));
  // The destination's form picks which check applies and which message a failure shows.
  if (!rules::Is_KNX_Group_Form(dest)) {
    if (!rules::Check_KNX_Address(dest, false, true)) return fail_at(r, kKnxDestination, 1750);
  } else if (!rules::Check_KNX_Address(dest, true, true)) {
    return fail_at(r, kKnxDestination, 1751);
  }
  // Upper-cased but untrimmed: "read" or "Write" pass, and so does any number from 0 to 1023.
  const std::string apci = common::upper_ascii(t.cell(r, kKnxApci));
  if (apci != "READ" && apci != "WRITE" && !number_in(t.cell(r, kKnxApci), 0, 1023))
    return fail_at(r, kKnxApci, 1752);
  if (!is_priority(t.cell(r, kKnxPriority))) return fail_at(r, kKnxPriority, 1753);
  // Format only has to be non-blank here; its list items are not enforced.
  if (common::trim_view(t.cell(r, kKnxFormat)).empty()) return fail_at(r, kKnxFormat, 1754);
  // Poll_Time is only checked when On_Timer reads "Y" in any letter case.
  if (common::upper_ascii(t.cell(r, kKnxOnTimer)) == "Y" &&
      !number_in(t.cell(r, kKnxPollTime), 1, 100000000))
    return fail_at(r, kKnxPollTime, 1755);
  // number gives -1 for non-numeric text, so such a position fails as below zero; with area_size
  // 1560 the range is 0 to 1559 and the message shows 1559.
  const std::int32_t position = number(t.cell(r, kKnxPosition));
  if (position < 0 || position > m.area_size - 1)
    return fail_at(r, kKnxPosition, 1756, std::to_string(m.area_size - 1));
  // Bit_Mode "No" (any case) means byte mode; otherwise the cell is the start bit, and text gives
  // -1, which fails.
  const bool byte_mode = common::upper_ascii(t.cell(r, kKnxBitMode)) == "NO";
  const std::int32_t bit = byte_mode ? 0 : number(t.cell(r, kKnxBitMode));
  if (!byte_mode && (bit < 0 || bit > 7)) return fail_at(r, kKnxBitMode, 1757);
  const bool extended = common::upper_ascii(t.cell(r, kKnxExtended)) == "Y";
  // The bit-mode limits are the byte-mode limits times eight: 14 * 8 = 112 and 255 * 8 = 2040.
  const std::int32_t max = byte_mode ? (extended ? 255 : 14) : (extended ? 2040 : 112);
  const std::int32_t length = number(t.cell(r, kKnxLength));
  if (length < 1 || length > max) return fail_at(r, kKnxLength, 1758, std::to_string(max));
  // In bit mode the bytes spanned from the start bit: bit 3 with length 10 covers (3 + 10 + 7) / 8
  // = 2 bytes. Position 1558 plus 2 reaches exactly 1560 and passes; position 1559 would fail with
  // bound 1560.
  const std::int32_t used = byte_mode ? length : (bit + length + 7) / 8;
  if (position + used > m.area_size)
    return fail_at(r, kKnxLength, 1759, std::to_string(m.area_size));
  return std::nullopt;
}

ModuleDesc make_knx() {
  ModuleDesc d;
  d.cli_name = "knx";
  d.dialog_class = "TFKNXAccess";
  d.file = common::kKnxSetAccessFile;
  d.root = "BACnet_to_KNX";
  d.version_comment = "SW_VERSION = 1.000";
  // Enable is trimmed but keeps its case, so "y" leaves the rule unchecked.
  d.enable_match = EnableMatch::Trim;
  d.caption_entry = 1700;
  d.description_entry = 1701;
  d.button_caption_entries = {1702, 1703, 1704, 1705, 1706, 1707};
  d.button_hint_entries = {1708, 1709, 1710, 1711, 1712, 1713};
  d.error_row_entry = 1748;
  d.delete_prompt_entry = 1760;
  d.client_width = 1141;
  d.client_height = 337;

  TableDesc t;
  t.section = "KNX_in_Write";
  t.object_name = "ACG_KNX_in_Write";
  t.select_row_on_n_click = true;
  t.schema.rule_rows = 1024;
  t.schema.enable_column = true;
  // Source is the key: rows after the first blank source are not saved.
  t.schema.key_column = kKnxSource;
  std::vector<std::string> bit_modes = {"No", "0", "1", "2", "3", "4", "5", "6", "7"};
  t.schema.columns = {
      row_number_column(1714),
      column(EditorKind::CheckBox, 1715, 1731, "Enable", 50, "Y"),
      column(EditorKind::Text, 1716, 1732, "Source_Address", 80),
      column(EditorKind::Text, 1717, 1733, "Destination_Address", 80),
      list_column(EditorKind::EditableList, 1718, 1734, "APCI", 60, {"Read", "Write"}),
      list_column(EditorKind::FixedList, 1719, 1735, "Priority", 65, kPriorities, "Normal"),
      list_column(
          EditorKind::FixedList, 1720, 1736, "Format", 120,
          {"None", "Swap16", "Swap32", "Swap All", "Int to Float", "Float to Int",
           "Float16 to Float32", "Float16 to Int", "Float16 to Int * 10", "Float16 to Int * 100"},
          "None"),
      column(EditorKind::CheckBox, 1721, 1737, "Extended", 60),
      column(EditorKind::CheckBox, 1722, 1738, "ReTest", 55),
      column(EditorKind::CheckBox, 1723, 1740, "On_Command", 60, "N"),
      column(EditorKind::CheckBox, 1724, 1741, "On_Change", 65),
      column(EditorKind::CheckBox, 1725, 1742, "On_Timer", 60, "N"),
      column(EditorKind::Text, 1726, 1743, "Poll_Time", 70),
      column(EditorKind::PositionList, 1727, 1744, "Position", 65),
      list_column(EditorKind::FixedList, 1728, 1745, "Bit_Mode", 65, bit_modes),
      column(EditorKind::Text, 1729, 1746, "Length", 60),
      column(EditorKind::Text, 1730, 1747, "Mnemonic", 150),
  };
  // These match how check_rule reads the cells (Format trimmed, the others upper-cased), so
  // column_choices accepts what the checks accept.
  t.choice_reads = {{kKnxFormat, CellRead::Trim},
                    {kKnxExtended, CellRead::Upper},
                    {kKnxOnTimer, CellRead::Upper},
                    {kKnxBitMode, CellRead::Upper}};
  d.tables.push_back(std::move(t));

  // Runs before the file loads, so the Position list and the range checks both use 1560.
  d.prepare = [](ModuleRules& m, const std::filesystem::path&) {
    m.area_size = kKnxAreaSize;
    m.table(0).set_position_count(kKnxPosition, kKnxAreaSize);
  };
  // A priority the list does not hold loads as "Normal".
  d.row_loaded = [](ModuleRules& m, int, int r, pugi::xml_node) {
    // row_loaded runs after the defaults are applied; any value outside the list, including a
    // lower-case one, is replaced.
    if (!is_priority(m.table(0).cell(r, kKnxPriority)))
      m.table(0).set_cell(r, kKnxPriority, "Normal");
  };
  // The table index is ignored: the module has only table 0.
  d.check_row = [](const ModuleRules& m, int, int r) { return check_rule(m, r); };
  return d;
}

}  // namespace

const ModuleDesc& knx_module() {
  // A function-local static, built on the first call; every caller then shares it.
  static const ModuleDesc d = make_knx();
  return d;
}

}  // namespace modules
