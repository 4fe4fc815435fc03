/*
 * Validates the three CANopen modules (PDO, SDO client and SDO server), each with a read or
 * receive table 0 and a write or transmit table 1. Each case fills row 1 of one table from a valid
 * base row, applies edits, and compares the single validation message; the bracketed prefix of
 * that message names the table. Further tests check the 30-rule capacity of the PDO tables, the
 * hints and titles of the SDO server write table, and the exact XML that document_text produces
 * after filling rows or after loading a file with FormShow.
 */
#include "modules/canopen_rules.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "support/temp_dir.h"

using namespace module_test;
using modules::ModuleRules;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// table picks both the base row and the table edited. The other table stays empty.
struct Case {
  const char* name;
  int table;
  Edits edits;
  std::string expected;
};

// A fresh ModuleRules per case, with only row 1 of the chosen table filled, so every expected
// message names row 1.
void run_cases(const modules::ModuleDesc& desc, const Cells& first, const Cells& second,
               const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleRules m(desc);
    m.reset_and_prepare({});
    fill(m, c.table, 1, edited(c.table == 0 ? first : second, c.edits));
    EXPECT_EQ(message(m), c.expected);
  }
}

// COB-ID Dimension B1..B8 TimeOut Mnemonic
const Cells kRx = {"0x181", "2", "10", "11", "", "", "", "", "", "", "100", "rx"};
// COB-ID Dimension B1..B8 SendTime OnChange Mnemonic
const Cells kTx = {"0x201", "1", "0", "", "", "", "", "", "", "", "0", "Y", "tx"};

// Bytes beyond the dimension go unchecked: Byte4 "abc" passes at dimension 2. When several cells
// are bad, the byte check comes before TimeOut. Address bytes must lie in 0..1439 and may not be
// empty. The COB-ID accepts 2047 in decimal but refuses 0x800. Receive TimeOut stops at 65535,
// while transmit Send Time goes up to 100000000. The transmit OnChange cell is not validated.
TEST(Pdo, ChecksInOrderWithExactMessages) {
  const std::string r = "Error row 1!! [Receive PDO] ";
  const std::string t = "Error row 1!! [Transmit PDO] ";
  run_cases(modules::pdo_module(), kRx, kTx,
            {
                {"valid receive", 0, {}, ""},
                {"cob 0x800", 0, {{1, "0x800"}}, r + "COB-ID must be between 0x000 and 0x7FF"},
                {"cob 2047", 0, {{1, "2047"}}, ""},
                {"dimension 0", 0, {{2, "0"}}, r + "Dimension must be between 1 and 8"},
                {"dimension 9", 0, {{2, "9"}}, r + "Dimension must be between 1 and 8"},
                {"byte beyond dimension", 0, {{5, "abc"}}, ""},
                {"byte2 1440", 0, {{4, "1440"}}, r + "Address Byte2 must be between 0 and 1439"},
                {"byte1 empty", 0, {{3, ""}}, r + "Address Byte1 must be between 0 and 1439"},
                {"byte8 of 8",
                 0,
                 {{2, "8"}, {5, "1"}, {6, "1"}, {7, "1"}, {8, "1"}, {9, "1"}, {10, "-1"}},
                 r + "Address Byte8 must be between 0 and 1439"},
                {"timeout 65535", 0, {{11, "65535"}}, ""},
                {"timeout 65536", 0, {{11, "65536"}}, r + "TimeOut must be between 0 and 65535"},
                {"bytes before timeout",
                 0,
                 {{4, "x"}, {11, "x"}},
                 r + "Address Byte2 must be between 0 and 1439"},
                {"valid transmit", 1, {}, ""},
                {"tx cob", 1, {{1, "-1"}}, t + "COB-ID must be between 0x000 and 0x7FF"},
                {"tx dimension", 1, {{2, ""}}, t + "Dimension must be between 1 and 8"},
                {"tx byte1", 1, {{3, "1440"}}, t + "Address Byte1 must be between 0 and 1439"},
                {"tx send time 0", 1, {{11, "0"}}, ""},
                {"tx send time max",
                 1,
                 {{11, "100000001"}},
                 t + "Send Time must be between 0 and 100000000"},
                {"tx on change unchecked", 1, {{12, "?"}}, ""},
            });
}

// Each PDO table holds 30 rules. All 30 filled rows are saved without any message, and set_cell
// refuses row 31 by returning false.
TEST(Pdo, ThirtyRulesFillTheTable) {
  ModuleRules m(modules::pdo_module());
  m.reset_and_prepare({});
  EXPECT_EQ(m.table(0).rule_count(), 30);
  EXPECT_EQ(m.table(1).rule_count(), 30);
  for (int r = 1; r <= 30; ++r) fill(m, 0, r, kRx);
  EXPECT_EQ(m.saved_rows(0), 30);
  EXPECT_EQ(message(m), "");
  EXPECT_FALSE(m.table(0).set_cell(31, 1, "1"));
}

// ID Index SubIndex NByte PollTime B1..B4 Mnemonic
const Cells kScRead = {"5", "0x6000", "0", "2", "100", "0", "1", "", "", "r"};
// ID Index SubIndex NByte PollTime OnChange B1..B4 Mnemonic
const Cells kScWrite = {"5", "0x2000", "0", "1", "0", "N", "7", "", "", "", "w"};

// NByte sets how many address bytes are checked: 1 checks Byte1 only, 2 goes up to Byte2, and 4 up
// to Byte4. Any other NByte is refused. The Index must lie in 0x1000..0xFFFF, written in decimal,
// "0x" or "$" hex. Poll Time must be at least 1 on the read table but may be 0 on the write table.
// On the write table, a garbage On_Change cell does not prevent the Byte1 message.
TEST(SdoClient, ChecksInOrderWithExactMessages) {
  const std::string r = "Error row 1!! [SDO Read] ";
  const std::string w = "Error row 1!! [SDO Write] ";
  run_cases(
      modules::sdo_client_module(), kScRead, kScWrite,
      {
          {"valid read", 0, {}, ""},
          {"device 0", 0, {{1, "0"}}, r + "Device ID must be between 1 and 127"},
          {"device 128", 0, {{1, "128"}}, r + "Device ID must be between 1 and 127"},
          {"device 0x7F", 0, {{1, "0x7F"}}, ""},
          {"index 0x0FFF", 0, {{2, "0x0FFF"}}, r + "Index must be between 0x1000 and 0xFFFF"},
          {"index 0xFFFF", 0, {{2, "$FFFF"}}, ""},
          {"subindex 0xFF", 0, {{3, "0xFF"}}, ""},
          {"subindex 256", 0, {{3, "256"}}, r + "SubIndex must be between 0x00 and 0xFF"},
          {"nbyte 3", 0, {{4, "3"}}, r + "N Byte must be 1 or 2 or 4"},
          {"poll 0", 0, {{5, "0"}}, r + "Poll Time must be between 1 and 100000000"},
          {"nbyte 2 byte3 abc", 0, {{8, "abc"}}, ""},
          {"nbyte 2 byte2", 0, {{7, "1440"}}, r + "Address Byte2 must be between 0 and 1439"},
          {"nbyte 1 byte2 abc", 0, {{4, "1"}, {7, "abc"}}, ""},
          {"nbyte 4 byte4",
           0,
           {{4, "4"}, {8, "2"}, {9, ""}},
           r + "Address Byte4 must be between 0 and 1439"},
          {"nbyte 4 byte3",
           0,
           {{4, "4"}, {8, "x"}, {9, "x"}},
           r + "Address Byte3 must be between 0 and 1439"},
          {"valid write", 1, {}, ""},
          {"write device", 1, {{1, "x"}}, w + "Device ID must be between 1 and 127"},
          {"write index", 1, {{2, "65536"}}, w + "Index must be between 0x1000 and 0xFFFF"},
          {"write subindex", 1, {{3, "-1"}}, w + "SubIndex must be between 0x00 and 0xFF"},
          {"write nbyte", 1, {{4, "8"}}, w + "N Byte must be 1 or 2 or 4"},
          {"write poll 0", 1, {{5, "0"}}, ""},
          {"write poll", 1, {{5, "100000001"}}, w + "Poll Time must be between 0 and 100000000"},
          {"write byte1 is after on change",
           1,
           {{6, "abc"}, {7, "1440"}},
           w + "Address Byte1 must be between 0 and 1439"},
          {"write byte2", 1, {{4, "2"}, {8, ""}}, w + "Address Byte2 must be between 0 and 1439"},
      });
}

// Index SubIndex NByte B1..B4 Mnemonic
const Cells kSs = {"0x2000", "1", "1", "0", "", "", "", "s"};

// One base row serves both tables. Index must lie in 0x2000..0x5FFF on both, and NByte limits the
// address bytes checked as in the client: at NByte 2 a bad Byte3 passes, at NByte 4 it is
// reported.
TEST(SdoServer, ChecksInOrderWithExactMessages) {
  const std::string r = "Error row 1!! [SDO in Read] ";
  const std::string w = "Error row 1!! [SDO in Write] ";
  run_cases(modules::sdo_server_module(), kSs, kSs,
            {
                {"valid read", 0, {}, ""},
                {"index 0x6000", 0, {{1, "0x6000"}}, r + "Index must be between 0x2000 and 0x5FFF"},
                {"index 0x5FFF", 0, {{1, "0x5FFF"}}, ""},
                {"index 0x1FFF", 0, {{1, "0x1FFF"}}, r + "Index must be between 0x2000 and 0x5FFF"},
                {"subindex", 0, {{2, "256"}}, r + "SubIndex must be between 0x00 and 0xFF"},
                {"nbyte 3", 0, {{3, "3"}}, r + "N Byte must be 1 or 2 or 4"},
                {"byte1", 0, {{4, "1440"}}, r + "Address Byte1 must be between 0 and 1439"},
                {"nbyte 2 byte3 abc", 0, {{3, "2"}, {5, "1"}, {6, "abc"}}, ""},
                {"nbyte 4 byte3",
                 0,
                 {{3, "4"}, {5, "1"}, {6, ""}},
                 r + "Address Byte3 must be between 0 and 1439"},
                {"valid write", 1, {}, ""},
                {"write index", 1, {{1, "0x6000"}}, w + "Index must be between 0x2000 and 0x5FFF"},
                {"write subindex", 1, {{2, ""}}, w + "SubIndex must be between 0x00 and 0xFF"},
                {"write nbyte", 1, {{3, "0"}}, w + "N Byte must be 1 or 2 or 4"},
                {"write byte4",
                 1,
                 {{3, "4"}, {5, "1"}, {6, "2"}, {7, "1440"}},
                 w + "Address Byte4 must be between 0 and 1439"},
            });
}

// Table 1 gets its own hints and titles once apply_language runs on it: column 4 describes Byte1
// of the request, and title cell 8 is Mnemonic.
TEST(SdoServer, WriteTableShowsItsHintsLikeTheReadTable) {
  ModuleRules m(modules::sdo_server_module());
  m.table(0).apply_language(lang_en());
  m.table(1).apply_language(lang_en());
  EXPECT_EQ(m.table(0).hint_at(0, 1, lang_en()), "Insert the Index of SDO");
  EXPECT_EQ(m.table(1).hint_at(0, 4, lang_en()),
            "Insert the position of array where write the byte 1 of CANopen SDO Request");
  EXPECT_EQ(m.table(1).cell(0, 8), "Mnemonic");
}

// An empty table is still written as an open and close tag pair, and the version comment follows
// the root element.
TEST(Canopen, FilesAreExact) {
  TempDir dir;
  ModuleRules m(modules::sdo_client_module());
  m.reset_and_prepare(dir.path());
  fill(m, 1, 1, kScWrite);
  fill(m, 1, 3, kScWrite);  // after the gap: not saved
  ASSERT_EQ(message(m), "");
  EXPECT_EQ(
      m.document_text(),
      "<SDO_Client_CANopen>\n"
      "  <SDO_Read></SDO_Read>\n"
      "  <SDO_Write>\n"
      "    <row Device_ID=\"5\" Index=\"0x2000\" SubIndex=\"0\" NByte=\"1\" Poll_Time=\"0\" "
      "On_Change=\"N\" "
      "Address_B1=\"7\" Address_B2=\"\" Address_B3=\"\" Address_B4=\"\" Mnemonic=\"w\"></row>\n"
      "  </SDO_Write>\n"
      "</SDO_Client_CANopen>\n"
      "<!--SW_VERSION = 1.001-->\n");

  // The loaded PDO row gets empty strings for the missing address bytes and mnemonic and keeps its
  // TimeOut. It is written back with every attribute. The self-closing Transmit_PDO loads as an
  // empty table.
  write_bytes(
      dir / "PDO_CANopen.xml",
      "<PDO_CANopen><Receive_PDO><row COB-ID=\"1\" Dimension=\"1\" Address_B1=\"0\" TimeOut=\"0\"/>"
      "</Receive_PDO><Transmit_PDO/></PDO_CANopen>");
  ModuleRules pdo(modules::pdo_module());
  ASSERT_TRUE(pdo.FormShow(dir.path()).ok());
  // Cells joined with "|": COB-ID 1, Dimension 1, Byte1 0, seven empty bytes, TimeOut 0 and an
  // empty Mnemonic.
  EXPECT_EQ(row_text(pdo.table(0), 1), "1|1|0||||||||0|");
  EXPECT_EQ(pdo.document_text(),
            "<PDO_CANopen>\n"
            "  <Receive_PDO>\n"
            "    <row COB-ID=\"1\" Dimension=\"1\" Address_B1=\"0\" Address_B2=\"\" "
            "Address_B3=\"\" Address_B4=\"\" "
            "Address_B5=\"\" Address_B6=\"\" Address_B7=\"\" Address_B8=\"\" TimeOut=\"0\" "
            "Mnemonic=\"\"></row>\n"
            "  </Receive_PDO>\n"
            "  <Transmit_PDO></Transmit_PDO>\n"
            "</PDO_CANopen>\n"
            "<!--SW_VERSION = 1.001-->\n");
}

}  // namespace
