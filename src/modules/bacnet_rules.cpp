/*
 * BACnet slave access module for the shared module frame: a read table and a write table of object
 * rules, with their columns, list items and language entries, and the hooks that size and check
 * them. prepare sets the data area and, from ParGen.xml, the row count of both tables. check_row
 * tests each rule's unit, position and length against its type's length rule. check_tables caps
 * the rows saved in both tables together.
 */
#include "modules/bacnet_rules.h"

#include <cstdint>

#include "common/int_conv.h"
#include "common/project_xml.h"
#include "common/text.h"
#include "common/project_files.h"

namespace modules {

namespace {

using rules::CheckFailure;
using rules::ColumnSpec;
using rules::EditorKind;

// Length rule of one object type.
struct LengthRule {
  const char* type;
  int min = 0;
  int max = 0;
  // Binary types carry no length and need a start bit instead.
  bool binary = false;
  // The length must be exactly 1 or 2; min and max are not read then.
  bool one_or_two = false;
  bool none = false;  // no length rule
  // Message entry of a failed type check; -1 where no type check can fail.
  int entry = -1;
};

// Read-table types in list order; "Integer Value" has no length rule here but 1..4 in the write
// table.
const LengthRule kReadRules[] = {
    {"Analog Input", 1, 4, false, false, false, 1535},
    {"Analog Value", 1, 4, false, false, false, 1538},
    {"Binary Input", 0, 0, true, false, false, 1545},
    {"Binary Value", 0, 0, true, false, false, 1545},
    {"Positive Integer Value", 1, 4, false, false, false, 1536},
    {"Large Analog Value", 1, 8, false, false, false, 1537},
    {"Integer Value", 0, 0, false, false, true, -1},
    {"Multi State Input", 1, 4, false, false, false, 1539},
    {"Multi State Value", 1, 4, false, false, false, 1540},
    {"Life Safety Point", 1, 2, false, true, false, 1541},
    {"Life Safety Zone", 1, 2, false, true, false, 1542},
    {"Access Door", 1, 1, false, false, false, 1543},
    {"Accumulator", 1, 4, false, false, false, 1544},
};

const LengthRule kWriteRules[] = {
    {"Analog Out", 1, 4, false, false, false, 1549},
    {"Analog Value", 1, 4, false, false, false, 1550},
    {"Binary Out", 0, 0, true, false, false, 1557},
    {"Binary Value", 0, 0, true, false, false, 1557},
    {"Positive Integer Value", 1, 4, false, false, false, 1551},
    {"Large Analog Value", 1, 8, false, false, false, 1552},
    {"Integer Value", 1, 4, false, false, false, 1553},
    {"Multi State Output", 1, 4, false, false, false, 1554},
    {"Multi State Value", 1, 4, false, false, false, 1555},
    {"Access Door", 1, 1, false, false, false, 1556},
};

template <std::size_t N>
std::vector<std::string> names(const LengthRule (&rules)[N]) {
  std::vector<std::string> v;
  for (const LengthRule& r : rules) v.emplace_back(r.type);
  return v;
}

template <std::size_t N>
const LengthRule* find_rule(const LengthRule (&rules)[N], std::string_view type) {
  // Exact, case-sensitive match; a type not in the table gives nullptr, and then only the area
  // check applies to its length.
  for (const LengthRule& r : rules)
    if (type == r.type) return &r;
  return nullptr;
}

struct TableEntries {
  int eng_unit, position, too_many;
};
const TableEntries kReadEntries = {1533, 1534, 1546};
const TableEntries kWriteEntries = {1547, 1548, 1558};

std::optional<CheckFailure> check_rule(const rules::RuleTable& t, int r, int area, bool read) {
  const TableEntries& e = read ? kReadEntries : kWriteEntries;
  // Unit codes must be in 0..65535.
  if (!number_in(t.cell(r, kBnEngUnit), 0, 65535)) return fail_at(r, kBnEngUnit, e.eng_unit);
  // The position must lie in 0..area-1; the message gets area-1 as its argument (1549 for the
  // BACnet area).
  if (!number_in(t.cell(r, kBnPosition), 0, area - 1))
    return fail_at(r, kBnPosition, e.position, std::to_string(area - 1));
  const std::int64_t position = number(t.cell(r, kBnPosition));
  const std::string& type = t.cell(r, kBnDataType);
  const LengthRule* rule = read ? find_rule(kReadRules, type) : find_rule(kWriteRules, type);
  // A binary object takes a single position, so last stays at position.
  std::int64_t last = position;
  if (rule && rule->binary) {
    if (t.cell(r, kBnStartBit).empty()) return fail_at(r, kBnStartBit, rule->entry);
  } else {
    // Text that is not a number counts as length 0.
    const std::int64_t length = common::to_int_def(t.cell(r, kBnLength), 0);
    if (rule && !rule->none) {
      const bool ok = rule->one_or_two ? (length == 1 || length == 2)
                                       : (length >= rule->min && length <= rule->max);
      if (!ok) return fail_at(r, kBnLength, rule->entry);
    }
    // For example, position 1548 with length 4 gives last 1551.
    last = position + length - 1;
  }
  // With area 1550, that example fails here with the too-many entry even though length 4 passes
  // the Analog Input rule; a binary row at a valid position never fails here.
  if (last >= area) return fail_at(r, kBnLength, e.too_many);
  return std::nullopt;
}

ColumnSpec list_column(int title, const char* attribute, int width, std::vector<std::string> items,
                       EditorKind kind = EditorKind::FixedList) {
  ColumnSpec c = column(kind, title, -1, attribute, width);
  c.items = std::move(items);
  return c;
}

TableDesc make_table(bool read) {
  TableDesc t;
  t.section = read ? "BACnet_in_Read" : "BACnet_in_Write";
  t.object_name = read ? "ACG_BACnet_in_Read" : "ACG_BACnet_in_Write";
  t.page_name = read ? "TS_BACnet_in_Read" : "TS_BACnet_in_Write";
  t.page_caption_entry = read ? 1508 : 1509;
  t.select_row_on_n_click = true;
  t.schema.rule_rows = kBacnetRowsWide;
  t.schema.enable_column = false;
  t.schema.key_column = kBnDataType;
  // Read headers use entries 1516..1523 and write headers 1524..1531, one for each column in
  // order.
  const int h = read ? 1516 : 1524;  // the table's header entries, "N" first
  ColumnSpec swap = column(EditorKind::CheckBox, h + 6, -1, "Swap", 50, "N");
  // Swap stays among the table's columns but is hidden from the grid.
  swap.hidden = true;
  t.schema.columns = {
      row_number_column(h),
      list_column(h + 1, "Data_Type", 160, read ? names(kReadRules) : names(kWriteRules)),
      column(EditorKind::Text, h + 2, -1, "Eng_Unit", 70),
      column(EditorKind::PositionList, h + 3, -1, "Position", 65),
      list_column(h + 4, "Bit", 60, {"0", "1", "2", "3", "4", "5", "6", "7"}),
      column(EditorKind::Text, h + 5, -1, "Length", 60),
      swap,
      column(EditorKind::Text, h + 7, -1, "Mnemonic", 200),
  };
  return t;
}

ModuleDesc make_bacnet() {
  ModuleDesc d;
  d.cli_name = "bacnet";
  d.dialog_class = "TFBACnetSlaveSetAccess";
  d.file = common::kBacnetSetAccessFile;
  d.root = "BACnet_to_Modbus";
  d.version_comment = "SW_VERSION = 1.002";
  d.caption_entry = 1500;
  d.description_entry = 1501;
  d.button_caption_entries = {1502, 1503, 1504, 1505, 1506, 1507};
  d.button_hint_entries = {1510, 1511, 1512, 1513, 1514, 1515};
  d.error_row_entry = 1532;
  d.delete_prompt_entry = 1560;
  d.client_width = 764;
  d.client_height = 337;
  d.first_page_on_show = true;
  d.tables.push_back(make_table(true));
  d.tables.push_back(make_table(false));

  // Both tables get the same position count (1550) and the same row count: 1000 when
  // bacnet_desc_length_mode is 1, otherwise 2000.
  d.prepare = [](ModuleRules& m, const std::filesystem::path& project_dir) {
    m.area_size = kBacnetAreaSize;
    m.table(0).set_position_count(kBnPosition, kBacnetAreaSize);
    m.table(1).set_position_count(kBnPosition, kBacnetAreaSize);
    const int rows =
        bacnet_desc_length_mode(project_dir) == 1 ? kBacnetRowsNarrow : kBacnetRowsWide;
    m.table(0).set_rule_count(rows);
    m.table(1).set_rule_count(rows);
  };
  d.check_row = [](const ModuleRules& m, int t, int r) {
    // Table 0 is the read table, so it uses kReadRules and the read entries.
    return check_rule(m.table(t), r, m.area_size, t == 0);
  };
  // The whole-table limit is the mode's row count per table.
  d.check_tables = [](const ModuleRules& m) -> std::optional<CheckFailure> {
    // Both tables share the row count set in prepare, so table 0's count is the limit: in mode 1,
    // 600 read rows and 500 write rows make 1100 > 1000 and fail with entry 1559 and "1000".
    const int max = m.table(0).rule_count();
    if (m.saved_rows(0) + m.saved_rows(1) > max) return fail(0, 1559, std::to_string(max));
    return std::nullopt;
  };
  return d;
}

}  // namespace

const std::vector<std::string>& bacnet_read_types() {
  // Built on the first call; later calls return the same vector.
  static const std::vector<std::string> v = names(kReadRules);
  return v;
}

const std::vector<std::string>& bacnet_write_types() {
  static const std::vector<std::string> v = names(kWriteRules);
  return v;
}

int bacnet_desc_length_mode(const std::filesystem::path& project_dir) {
  if (project_dir.empty()) return 0;
  pugi::xml_document doc;
  if (!common::load_xml_file(project_dir / common::kParGenFile, doc).ok()) return 0;
  const pugi::xml_node limit =
      common::child_element(common::first_top_node(doc), "BACnet_Desc_Chars_Limit");
  if (!limit) return 0;
  // Any other text, such as " 1" or "true", counts as 0.
  return std::string_view(limit.text().get()) == "1" ? 1 : 0;
}

std::optional<std::string> bacnet_default_length(std::string_view type) {
  // Upper-casing makes the match case-insensitive: "analog out" and "Analog Out" both give "4".
  const std::string u = common::upper_ascii(type);
  if (u == "ANALOG OUT" || u == "ANALOG VALUE") return "4";
  if (u == "BINARY OUT" || u == "BINARY VALUE") return "1";
  if (u == "POSITIVE INTEGER VALUE") return "4";
  if (u == "LARGE ANALOG VALUE") return "8";
  if (u == "INTEGER VALUE") return "4";
  if (u == "MULTI STATE OUTPUT" || u == "MULTI STATE VALUE") return "4";
  if (u == "ACCESS DOOR") return "1";
  if (u == "OCTET STRING") return "1";
  // Types not listed here, such as Analog Input, leave the Length as it was.
  return std::nullopt;
}

const ModuleDesc& bacnet_module() {
  // Built once; ModuleDialog keeps desc_ as a reference, and static storage keeps it valid while
  // the program runs.
  static const ModuleDesc d = make_bacnet();
  return d;
}

}  // namespace modules
