/*
 * Describes the MQTT module's two rule tables, publish and subscribe, and checks each of their
 * rule rows. make_mqtt builds the ModuleDesc through mqtt_module. The ModuleDesc holds the column
 * layouts, a prepare step that resets the rule count and column visibility at every opening, and a
 * check_row that picks the table's MqttChecks and runs check_rule on one row. check_rule skips any
 * column that is hidden or absent (-1), so the hidden IP, port and input-template columns keep
 * their cells but go unchecked. Error_In_Topic_Template is the test check_rule applies to both
 * template columns.
 */
#include "modules/mqtt_rules.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "rules/address_checks.h"
#include "common/project_files.h"

namespace modules {

namespace {

using rules::CheckFailure;
using rules::ColumnSpec;
using rules::EditorKind;

// Builds a column that has a list of choices: the common column() spec plus the items of its list.
ColumnSpec list_column(EditorKind kind, int title, int hint, const char* attribute, int width,
                       std::vector<std::string> items,
                       std::optional<std::string> load_default = std::nullopt) {
  ColumnSpec c = column(kind, title, hint, attribute, width, std::move(load_default));
  c.items = std::move(items);
  return c;
}

// Marks a column hidden when it is created. prepare copies this flag into the table's visibility
// at every opening, and check_rule then skips the column.
ColumnSpec hidden(ColumnSpec c) {
  c.hidden = true;
  return c;
}

const std::vector<std::string> kQos = {"0", "1", "2"};
const std::vector<std::string> kDataTypes = {"Int", "Float", "String", "Base64"};

// Columns and entries of the checks one table runs.
struct MqttChecks {
  // Column indexes to check. A value of -1 means the table has no such column, and check_rule
  // treats it as hidden.
  int data_type, dimension, position, ip, port, input_template, template_col;
  // The message entry reported for each failing check, in the same order as the columns above.
  int e_type, e_int, e_float, e_other, e_position, e_ip, e_port, e_input, e_template;
};
// Positional aggregate whose values follow the MqttChecks field order, columns first and then
// entries. Publish has no port column, so the port and its entry are -1 and the port check never
// runs.
const MqttChecks kPublish = {
    kMpDataType, kMpDimension, kMpPosition, kMpIpAddress, -1,   kMpInputTemplate,
    kMpTemplate, 1852,         1853,        1854,         1855, 1856,
    1874,        -1,           1877,        1878};
// Subscribe names every column, but prepare hides IP, port and input template. While they stay
// hidden, only the data type, dimension, position and template checks run.
const MqttChecks kSubscribe = {
    kMsDataType, kMsDimension, kMsPosition, kMsIpAddress, kMsPort, kMsInputTemplate,
    kMsTemplate, 1857,         1858,        1859,         1860,    1861,
    1875,        1876,         1879,        1880};

// Returns the first failing check of row r, in the order below, or nullopt when the row passes.
std::optional<CheckFailure> check_rule(const rules::RuleTable& t, int r, const MqttChecks& c) {
  // A column counts only when it exists and is visible at the time of the check.
  const auto shown = [&](int col) { return col >= 0 && !t.is_hidden(col); };
  if (shown(c.data_type)) {
    // The type is trimmed and upper-cased, so " int " is taken as INT.
    const std::string type = common::upper_ascii(common::trim_view(t.cell(r, c.data_type)));
    // An empty type fails, and the dimension is judged only once a type is set.
    if (type.empty()) return fail_at(r, c.data_type, c.e_type);
    // INT takes 1, 2, 4 or 8, FLOAT takes 4 or 8, and any other type (String, Base64) takes at
    // least 1. For example, Float with dimension 2 fails with the float entry.
    const std::int32_t d = number(t.cell(r, c.dimension));
    if (type == "INT") {
      if (d != 1 && d != 2 && d != 4 && d != 8) return fail_at(r, c.dimension, c.e_int);
    } else if (type == "FLOAT") {
      if (d != 4 && d != 8) return fail_at(r, c.dimension, c.e_float);
    } else if (d < 1) {
      return fail_at(r, c.dimension, c.e_other);
    }
  }
  // The position must lie in 0..1569.
  if (shown(c.position) && !number_in(t.cell(r, c.position), 0, kMqttPositionLimit - 1))
    return fail_at(r, c.position, c.e_position);
  if (shown(c.ip) && !rules::Check_IP_Address(common::trim_view(t.cell(r, c.ip))).valid)
    return fail_at(r, c.ip, c.e_ip);
  // Runs only on subscribe, the only table with a port column.
  if (shown(c.port) && !number_in(t.cell(r, c.port), 0, 65535)) return fail_at(r, c.port, c.e_port);
  // Each template only needs its "$" signs to pair up.
  if (shown(c.input_template) && Error_In_Topic_Template(t.cell(r, c.input_template)))
    return fail_at(r, c.input_template, c.e_input);
  if (shown(c.template_col) && Error_In_Topic_Template(t.cell(r, c.template_col)))
    return fail_at(r, c.template_col, c.e_template);
  return std::nullopt;
}

ModuleDesc make_mqtt() {
  ModuleDesc d;
  d.cli_name = "mqtt";
  d.dialog_class = "TFMQTT_Set_Topic";
  d.file = common::kMqttSetTopicFile;
  d.root = "MQTT_Set_Topic";
  d.version_comment = std::nullopt;
  d.caption_entry = 1800;
  d.description_entry = 1801;
  d.button_caption_entries = {1802, 1803, 1804, 1805, 1806, 1807};
  d.button_hint_entries = {1808, 1809, 1810, 1811, 1812, 1813};
  d.error_row_entry = 1851;
  d.delete_prompt_entry = 1823;
  d.client_width = 1100;
  d.client_height = 337;
  d.first_page_on_show = true;

  TableDesc pub;
  pub.section = "MQTT_Publish";
  pub.object_name = "ACG_Pub";
  pub.page_name = "TS_MQTT_Publish";
  pub.page_caption_entry = 1833;
  // The table has a fixed 1024 rule rows, and the topic is its key column.
  pub.schema.rule_rows = 1024;
  pub.schema.key_column = kMpTopic;
  pub.schema.columns = {
      row_number_column(1814),
      column(EditorKind::Text, 1815, 1819, "Topic", 200),
      column(EditorKind::CheckBox, 1816, 1820, "Retained", 60),
      list_column(EditorKind::FixedList, 1817, 1821, "QoS", 45, kQos),
      list_column(EditorKind::FixedList, 1837, 1840, "DataType", 70, kDataTypes, ""),
      column(EditorKind::Text, 1838, 1841, "Dimension", 70, ""),
      column(EditorKind::Text, 1839, 1842, "Position", 60, ""),
      hidden(column(EditorKind::Text, 1862, 1864, "IPAddress", 100, "")),
      hidden(column(EditorKind::Text, 1863, 1865, "InputTemplate", 150, "")),
      list_column(EditorKind::EditableList, 1835, 1836, "Template", 150, {"$VALUE$"}, ""),
      column(EditorKind::CheckBox, 1881, 1882, "OnChange", 65, "N"),
      column(EditorKind::Text, 1818, 1822, "Mnemonic", 150),
  };
  // The DataType cell is read trimmed and upper-cased against its choices, the same way check_rule
  // reads it.
  pub.choice_reads = {{kMpDataType, CellRead::TrimUpper}};
  TableDesc sub;
  sub.section = "MQTT_Subscribe";
  sub.object_name = "ACG_Sub";
  sub.page_name = "TS_MQTT_Subscribe";
  sub.page_caption_entry = 1834;
  sub.schema.rule_rows = 1024;
  sub.schema.key_column = kMsTopic;
  sub.schema.columns = {
      row_number_column(1824),
      column(EditorKind::Text, 1825, 1829, "Topic", 200),
      hidden(column(EditorKind::CheckBox, 1826, 1830, "Retained", 60)),
      list_column(EditorKind::FixedList, 1827, 1831, "QoS", 45, kQos),
      list_column(EditorKind::FixedList, 1843, 1847, "DataType", 70, kDataTypes, ""),
      column(EditorKind::Text, 1844, 1848, "Dimension", 70, ""),
      column(EditorKind::Text, 1845, 1849, "Position", 60, ""),
      hidden(column(EditorKind::Text, 1866, 1870, "IPAddress", 100, "")),
      hidden(column(EditorKind::Text, 1867, 1871, "Port", 50, "")),
      hidden(list_column(EditorKind::FixedList, 1868, 1872, "EthType", 50, {"TCP", "UDP"}, "")),
      hidden(column(EditorKind::Text, 1869, 1873, "InputTemplate", 150, "")),
      list_column(EditorKind::EditableList, 1846, 1850, "Template", 150, {"$VALUE$"}, ""),
      column(EditorKind::Text, 1828, 1832, "Mnemonic", 150),
  };
  sub.choice_reads = {{kMsDataType, CellRead::TrimUpper}};
  d.tables.push_back(std::move(pub));
  d.tables.push_back(std::move(sub));

  // The column visibility is set again at every opening, from the columns as created.
  d.prepare = [](ModuleRules& m, const std::filesystem::path&) {
    // Runs for every table. Column 0, the row number, keeps its visibility.
    for (int t = 0; t < m.table_count(); ++t) {
      rules::RuleTable& tab = m.table(t);
      // Resets the rule count to 1024 at each opening, the same as schema rule_rows.
      tab.set_rule_count(1024);
      for (int c = 1; c < tab.column_count(); ++c) tab.set_hidden(c, tab.column(c).hidden);
    }
  };
  // Table 0 uses the publish set, and every other index uses the subscribe set.
  d.check_row = [](const ModuleRules& m, int t, int r) {
    return check_rule(m.table(t), r, t == 0 ? kPublish : kSubscribe);
  };
  return d;
}

}  // namespace

// Only the parity is tested: "$A$ $B" holds three signs and is rejected, while "$VALUE$" holds two
// and passes.
bool Error_In_Topic_Template(std::string_view text) {
  const std::string_view t = common::trim_view(text);
  return std::count(t.begin(), t.end(), '$') % 2 != 0;
}

// Table 0 gives column 9, and any other index gives the subscribe column, 11.
int mqtt_template_column(int table) { return table == 0 ? int{kMpTemplate} : int{kMsTemplate}; }

// Built on the first call and kept from then on; the module table stores its address.
const ModuleDesc& mqtt_module() {
  static const ModuleDesc d = make_mqtt();
  return d;
}

}  // namespace modules
