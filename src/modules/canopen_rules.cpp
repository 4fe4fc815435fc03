/*
 * Describes three CANopen dialogs on the module frame: PDO, SDO client and SDO server. Each has
 * two tables (receive or read, then transmit or write) whose address cells point into a
 * 1440-position area. frame() fills the shared dialog fields and language entries from a first
 * entry number, and table() fills the shared table fields. Each maker then adds the columns and a
 * check_row that picks limits and entry numbers by the table index t, which is 0 for the first
 * table. Checks stop at the first failing cell, and the number of address cells checked follows
 * the row's own Dimension or NByte.
 */
#include "modules/canopen_rules.h"

#include <string>

#include "common/project_files.h"

namespace modules {

namespace {

using rules::CheckFailure;
using rules::ColumnSpec;
using rules::EditorKind;

// Every dialog here uses the same area size, so address cells accept 0..1439.
void prepare_area(ModuleRules& m, const std::filesystem::path&) { m.area_size = kCanopenAreaSize; }

// Address cells first..first+count-1, each 0..area-1; entries run from `entry`.
std::optional<CheckFailure> check_addresses(const rules::RuleTable& t, int r, int first, int count,
                                            int entry, int area) {
  // For example, a PDO receive row with Dimension 3 checks Address_B1..Address_B3 in columns 3..5
  // against entries 2071..2073, and a failure carries the bound text "1439". A count of zero
  // checks nothing.
  for (int k = 0; k < count; ++k)
    if (!number_in(t.cell(r, first + k), 0, area - 1))
      return fail_at(r, first + k, entry + k, std::to_string(area - 1));
  return std::nullopt;
}

// The address cells an SDO of n bytes uses: 1, 2 or 4.
int sdo_address_count(std::int32_t n) { return n; }

bool sdo_length_ok(std::int32_t n) { return n == 1 || n == 2 || n == 4; }

// Entries are laid out from first_entry: caption, description, six button captions at +2..+7 and
// six hints at +8..+13. With 2000 the buttons use 2002..2007 and the hints 2008..2013, which
// leaves 2014 and 2015 for the PDO page captions.
ModuleDesc frame(const char* cli, const char* cls, const char* file, const char* root,
                 int first_entry) {
  ModuleDesc d;
  d.cli_name = cli;
  d.dialog_class = cls;
  d.file = file;
  d.root = root;
  d.version_comment = "SW_VERSION = 1.001";
  d.caption_entry = first_entry;
  d.description_entry = first_entry + 1;
  for (int i = 0; i < 6; ++i)
    d.button_caption_entries[static_cast<std::size_t>(i)] = first_entry + 2 + i;
  for (int i = 0; i < 6; ++i)
    d.button_hint_entries[static_cast<std::size_t>(i)] = first_entry + 8 + i;
  d.client_height = 337;
  d.first_page_on_show = true;
  d.prepare = prepare_area;
  return d;
}

TableDesc table(const char* section, const char* object, const char* page, int page_entry, int rows,
                int key) {
  TableDesc t;
  t.section = section;
  t.object_name = object;
  t.page_name = page;
  t.page_caption_entry = page_entry;
  // A click on an "N" cell selects the row; the SDO server's write table
  // behaves as its read table here too.
  t.select_row_on_n_click = true;
  t.schema.rule_rows = rows;
  t.schema.key_column = key;
  return t;
}

// Plain text column, 60 wide unless a width is given.
ColumnSpec text(int title, int hint, const char* attribute, int width = 60) {
  return column(EditorKind::Text, title, hint, attribute, width);
}

// Address attribute names; the PDO tables use all eight, the SDO tables only the first four.
const char* const kAddB[8] = {"Address_B1", "Address_B2", "Address_B3", "Address_B4",
                              "Address_B5", "Address_B6", "Address_B7", "Address_B8"};

ModuleDesc make_pdo() {
  ModuleDesc d = frame("pdo", "TFSet_PDO_Access", common::kPdoFile, "PDO_CANopen", 2000);
  d.error_row_entry = 2068;
  d.delete_prompt_entry = 2091;
  d.client_width = 798;

  // Receive layout: COB-ID 1, Dimension 2, Address_B1..B8 at 3..10, TimeOut 11, Mnemonic 12. The
  // transmit layout matches up to column 10, then has Send_Time 11, On_Change 12 and Mnemonic 13.
  TableDesc rx = table("Receive_PDO", "sga", "TS_Receive_PDO", 2014, 30, kPrCobId);
  rx.schema.columns = {row_number_column(2016), text(2017, 2043, "COB-ID"),
                       text(2018, 2044, "Dimension")};
  for (int k = 0; k < 8; ++k) rx.schema.columns.push_back(text(2019 + k, 2045 + k, kAddB[k], 50));
  rx.schema.columns.push_back(text(2027, 2053, "TimeOut"));
  rx.schema.columns.push_back(text(2028, 2054, "Mnemonic", 150));

  TableDesc tx = table("Transmit_PDO", "sgb", "TS_Transmit_PDO", 2015, 30, kPtCobId);
  tx.schema.columns = {row_number_column(2029), text(2030, 2055, "COB-ID"),
                       text(2031, 2056, "Dimension")};
  for (int k = 0; k < 8; ++k) tx.schema.columns.push_back(text(2032 + k, 2057 + k, kAddB[k], 50));
  tx.schema.columns.push_back(text(2040, 2065, "Send_Time", 70));
  tx.schema.columns.push_back(column(EditorKind::CheckBox, 2041, 2066, "On_Change", 65));
  tx.schema.columns.push_back(text(2042, 2067, "Mnemonic", 150));
  d.tables.push_back(std::move(rx));
  d.tables.push_back(std::move(tx));

  // Both tables are checked with the receive column constants; this works because COB-ID,
  // Dimension, the first address and TimeOut/Send_Time share columns 1, 2, 3 and 11 in both.
  // Entries run 2069..2079 for receive and 2080..2090 for transmit, in the same order. TimeOut is
  // capped at 65535 and Send_Time at 100000000.
  d.check_row = [](const ModuleRules& m, int t, int r) -> std::optional<CheckFailure> {
    const rules::RuleTable& tab = m.table(t);
    const bool rx = t == 0;
    if (!number_in(tab.cell(r, kPrCobId), 0, 2047)) return fail_at(r, kPrCobId, rx ? 2069 : 2080);
    const std::int32_t dim = number(tab.cell(r, kPrDimension));
    if (dim < 1 || dim > 8) return fail_at(r, kPrDimension, rx ? 2070 : 2081);
    if (auto f = check_addresses(tab, r, kPrAddB1, dim, rx ? 2071 : 2082, m.area_size)) return f;
    if (rx) {
      if (!number_in(tab.cell(r, kPrTimeOut), 0, 65535)) return fail_at(r, kPrTimeOut, 2079);
    } else if (!number_in(tab.cell(r, kPtSendTime), 0, 100000000)) {
      return fail_at(r, kPtSendTime, 2090);
    }
    return std::nullopt;
  };
  return d;
}

ModuleDesc make_sdo_client() {
  ModuleDesc d = frame("sdo-client", "TFSet_SDO_Client_Access", common::kSdoClientFile,
                       "SDO_Client_CANopen", 2100);
  d.error_row_entry = 2160;
  d.delete_prompt_entry = 2179;
  d.client_width = 798;

  // Read rows: Device_ID 1, Index 2, SubIndex 3, NByte 4, Poll_Time 5, Address_B1..B4 at 6..9,
  // Mnemonic 10.
  TableDesc rd = table("SDO_Read", "sga", "TS_SDO_Read", 2114, 256, kScDevice);
  rd.schema.columns = {row_number_column(2116),   text(2117, 2139, "Device_ID"),
                       text(2118, 2140, "Index"), text(2119, 2141, "SubIndex"),
                       text(2120, 2142, "NByte"), text(2121, 2143, "Poll_Time", 70)};
  for (int k = 0; k < 4; ++k) rd.schema.columns.push_back(text(2122 + k, 2144 + k, kAddB[k]));
  rd.schema.columns.push_back(text(2126, 2148, "Mnemonic", 150));

  TableDesc wr = table("SDO_Write", "sgb", "TS_SDO_Write", 2115, 256, kScDevice);
  // The write table inserts On_Change at 6, which pushes the addresses to 7..10 and Mnemonic to
  // 11.
  wr.schema.columns = {row_number_column(2127),
                       text(2128, 2149, "Device_ID"),
                       text(2129, 2150, "Index"),
                       text(2130, 2151, "SubIndex"),
                       text(2131, 2152, "NByte"),
                       text(2132, 2153, "Poll_Time", 70),
                       column(EditorKind::CheckBox, 2133, 2154, "On_Change", 65)};
  for (int k = 0; k < 4; ++k) wr.schema.columns.push_back(text(2134 + k, 2155 + k, kAddB[k]));
  wr.schema.columns.push_back(text(2138, 2159, "Mnemonic", 150));
  d.tables.push_back(std::move(rd));
  d.tables.push_back(std::move(wr));

  d.check_row = [](const ModuleRules& m, int t, int r) -> std::optional<CheckFailure> {
    const rules::RuleTable& tab = m.table(t);
    const bool rd = t == 0;
    // Entries run e..e+8: read 2161..2169 and write 2170..2178, ending just below the delete
    // prompt 2179.
    const int e = rd ? 2161 : 2170;  // Device ID, Index, SubIndex, N Byte, Poll Time, Byte1..4
    if (!number_in(tab.cell(r, kScDevice), 1, 127)) return fail_at(r, kScDevice, e);
    if (!number_in(tab.cell(r, kScIndex), 0x1000, 0xFFFF)) return fail_at(r, kScIndex, e + 1);
    if (!number_in(tab.cell(r, kScSubIndex), 0, 255)) return fail_at(r, kScSubIndex, e + 2);
    // NByte is checked before Poll_Time and the addresses, so an NByte of 3 fails at e + 3 and
    // never selects a count of three address cells.
    const std::int32_t n = number(tab.cell(r, kScNByte));
    if (!sdo_length_ok(n)) return fail_at(r, kScNByte, e + 3);
    // Write rows may poll at 0; read rows need at least 1.
    if (!number_in(tab.cell(r, kScPollTime), rd ? 1 : 0, 100000000))
      return fail_at(r, kScPollTime, e + 4);
    return check_addresses(tab, r, rd ? kScReadAddB1 : kScWriteAddB1, sdo_address_count(n), e + 5,
                           m.area_size);
  };
  return d;
}

ModuleDesc make_sdo_server() {
  ModuleDesc d = frame("sdo-server", "TFSet_SDO_Server_Access", common::kSdoServerFile,
                       "SDO_Server_CANopen", 2200);
  d.error_row_entry = 2250;
  d.delete_prompt_entry = 2265;
  d.client_width = 749;

  // Both tables alike; the write table gets the read table's behaviour too
  // (hints, Enter walk, clicks), so its hint texts are shown.
  for (int t = 0; t < 2; ++t) {
    const bool rd = t == 0;
    TableDesc tab = table(rd ? "SDO_Read" : "SDO_Write", rd ? "sga" : "sgb",
                          rd ? "TS_SDO_Read" : "TS_SDO_Write", rd ? 2214 : 2215, 500, kSsIndex);
    // Titles run h..h+8 (row number to Mnemonic) and hints hint..hint+7: read 2216..2224 and
    // 2234..2241, write 2225..2233 and 2242..2249.
    const int h = rd ? 2216 : 2225;
    const int hint = rd ? 2234 : 2242;
    tab.schema.columns = {row_number_column(h), text(h + 1, hint, "Index"),
                          text(h + 2, hint + 1, "SubIndex"), text(h + 3, hint + 2, "NByte")};
    for (int k = 0; k < 4; ++k)
      tab.schema.columns.push_back(text(h + 4 + k, hint + 3 + k, kAddB[k]));
    tab.schema.columns.push_back(text(h + 8, hint + 7, "Mnemonic", 150));
    d.tables.push_back(std::move(tab));
  }

  // Entries e..e+6 cover Index, SubIndex, NByte and the four addresses: read 2251..2257, write
  // 2258..2264. Server indexes are limited to 0x2000..0x5FFF, narrower than the client's
  // 0x1000..0xFFFF.
  d.check_row = [](const ModuleRules& m, int t, int r) -> std::optional<CheckFailure> {
    const rules::RuleTable& tab = m.table(t);
    const int e = t == 0 ? 2251 : 2258;  // Index, SubIndex, N Byte, Byte1..4
    if (!number_in(tab.cell(r, kSsIndex), 0x2000, 0x5FFF)) return fail_at(r, kSsIndex, e);
    if (!number_in(tab.cell(r, kSsSubIndex), 0, 255)) return fail_at(r, kSsSubIndex, e + 1);
    const std::int32_t n = number(tab.cell(r, kSsNByte));
    if (!sdo_length_ok(n)) return fail_at(r, kSsNByte, e + 2);
    return check_addresses(tab, r, kSsAddB1, sdo_address_count(n), e + 3, m.area_size);
  };
  return d;
}

}  // namespace

// Each accessor builds its description once, on first call, and hands out the same object
// afterwards.
const ModuleDesc& pdo_module() {
  static const ModuleDesc d = make_pdo();
  return d;
}

const ModuleDesc& sdo_client_module() {
  static const ModuleDesc d = make_sdo_client();
  return d;
}

const ModuleDesc& sdo_server_module() {
  static const ModuleDesc d = make_sdo_server();
  return d;
}

}  // namespace modules
