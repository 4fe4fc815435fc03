/*
 * Tests the BACnet module's rule tables through modules::ModuleRules: the order and wording of row
 * validation messages, the table size chosen from ParGen.xml, the limit on total rules, loading
 * and saving of BACnet_Slave_SetAccess.xml, default lengths per data type, and the question asked
 * before rules that do not fit are dropped. Table 0 holds read rules and table 1 write rules. Rows
 * are filled with the module test helpers fill and edited, and message returns a single text,
 * which the cases show to be the first problem in check order. reset_and_prepare or FormShow runs
 * before any row is filled.
 */
#include "modules/bacnet_rules.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "support/temp_dir.h"
#include "support/recording_messenger.h"

using namespace module_test;
using modules::ModuleRules;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// Cells in column order after the row number: data type, Eng. Unit, Position, Bit, Length, Swap,
// Mnemonic. The edit indices below count the row-number column as 0, so edit 2 is the unit and
// edit 5 the length.
const Cells kRead = {"Analog Input", "62", "10", "", "2", "N", "r"};
const Cells kWrite = {"Analog Out", "62", "10", "", "4", "N", "w"};

// Expected message prefixes for row 1 of each table.
const std::string kR = "Error row 1!! [BACnet in Read] ";
const std::string kW = "Error row 1!! [BACnet in Write] ";

struct Case {
  const char* name;
  int table;
  Edits edits;
  std::string expected;
};

// Builds the length message for one data type, so each expectation only states the allowed range.
std::string len_msg(const std::string& prefix, const char* type, const char* rule) {
  return prefix + "Length with variable \"" + type + "\" must " + rule;
}

TEST(Bacnet, ChecksInOrderWithExactMessages) {
  // The cases fix the check order: unit, then position, then the type's length range, then the
  // byte overrun. With position 1548, length 2 ends at 1549 and is valid, while length 3 ends at
  // 1550 and overruns. Binary types check Bit and ignore Length. Data types match regardless of
  // case, and a unit of "0x10" is accepted. An empty Integer Value length passes when reading but
  // fails when writing, and a read-only type placed in the write table gets no length check.
  const std::vector<Case> cases = {
      {"valid read", 0, {}, ""},
      {"unit 0x10", 0, {{2, "0x10"}}, ""},
      {"unit -1", 0, {{2, "-1"}}, kR + "Eng. Unit must be between 0 and 65535"},
      {"unit 65536", 0, {{2, "65536"}}, kR + "Eng. Unit must be between 0 and 65535"},
      {"unit before position", 0, {{2, ""}, {3, ""}}, kR + "Eng. Unit must be between 0 and 65535"},
      {"position 1550", 0, {{3, "1550"}}, kR + "Position must be between 0 and 1549"},
      {"last byte 1549", 0, {{3, "1548"}, {5, "2"}}, ""},
      {"last byte 1550",
       0,
       {{3, "1548"}, {5, "3"}},
       kR + "Too many bytes to save starting from the Position indicate"},
      {"length before last byte",
       0,
       {{3, "1549"}, {5, "5"}},
       len_msg(kR, "Analog Input", "be between 1 and 4")},
      {"integer value empty length", 0, {{1, "Integer Value"}, {5, ""}}, ""},
      {"integer value long",
       0,
       {{1, "Integer Value"}, {3, "1540"}, {5, "100"}},
       kR + "Too many bytes to save starting from the Position indicate"},
      {"binary empty bit", 0, {{1, "Binary Input"}, {4, ""}}, kR + "Bit must be between 0 and 7"},
      {"binary bit 9", 0, {{1, "Binary Value"}, {4, "9"}, {5, "abc"}}, ""},
      {"binary last byte is position",
       0,
       {{1, "Binary Input"}, {3, "1549"}, {4, "0"}, {5, "8"}},
       ""},
      {"lower case type", 0, {{1, "analog input"}, {5, "7"}}, ""},
      {"positive",
       0,
       {{1, "Positive Integer Value"}, {5, "5"}},
       len_msg(kR, "Positive Integer Value", "be between 1 and 4")},
      {"large 8", 0, {{1, "Large Analog Value"}, {5, "8"}}, ""},
      {"large 9",
       0,
       {{1, "Large Analog Value"}, {5, "9"}},
       len_msg(kR, "Large Analog Value", "be between 1 and 8")},
      {"analog value 0",
       0,
       {{1, "Analog Value"}, {5, "0"}},
       len_msg(kR, "Analog Value", "be between 1 and 4")},
      {"msi",
       0,
       {{1, "Multi State Input"}, {5, "abc"}},
       len_msg(kR, "Multi State Input", "be between 1 and 4")},
      {"msv",
       0,
       {{1, "Multi State Value"}, {5, "5"}},
       len_msg(kR, "Multi State Value", "be between 1 and 4")},
      {"lsp 2", 0, {{1, "Life Safety Point"}, {5, "2"}}, ""},
      {"lsp 3",
       0,
       {{1, "Life Safety Point"}, {5, "3"}},
       len_msg(kR, "Life Safety Point", "be 1 or 2")},
      {"lsz 0",
       0,
       {{1, "Life Safety Zone"}, {5, "0"}},
       len_msg(kR, "Life Safety Zone", "be 1 or 2")},
      {"door 2", 0, {{1, "Access Door"}, {5, "2"}}, len_msg(kR, "Access Door", "be equal to 1")},
      {"accumulator",
       0,
       {{1, "Accumulator"}, {5, "5"}},
       len_msg(kR, "Accumulator", "be between 1 and 4")},
      {"valid write", 1, {}, ""},
      {"write unit", 1, {{2, "x"}}, kW + "Eng. Unit must be between 0 and 65535"},
      {"write position", 1, {{3, "-1"}}, kW + "Position must be between 0 and 1549"},
      {"write analog out", 1, {{5, "5"}}, len_msg(kW, "Analog Out", "be between 1 and 4")},
      {"write analog value",
       1,
       {{1, "Analog Value"}, {5, "5"}},
       len_msg(kW, "Analog Value", "be between 1 and 4")},
      {"write integer empty",
       1,
       {{1, "Integer Value"}, {5, ""}},
       len_msg(kW, "Integer Value", "be between 1 and 4")},
      {"write positive",
       1,
       {{1, "Positive Integer Value"}, {5, "0"}},
       len_msg(kW, "Positive Integer Value", "be between 1 and 4")},
      {"write large",
       1,
       {{1, "Large Analog Value"}, {5, "9"}},
       len_msg(kW, "Large Analog Value", "be between 1 and 8")},
      {"write mso",
       1,
       {{1, "Multi State Output"}, {5, "9"}},
       len_msg(kW, "Multi State Output", "be between 1 and 4")},
      {"write msv",
       1,
       {{1, "Multi State Value"}, {5, "9"}},
       len_msg(kW, "Multi State Value", "be between 1 and 4")},
      {"write door",
       1,
       {{1, "Access Door"}, {5, "0"}},
       len_msg(kW, "Access Door", "be equal to 1")},
      {"write binary", 1, {{1, "Binary Out"}, {4, ""}}, kW + "Bit must be between 0 and 7"},
      {"write binary value", 1, {{1, "Binary Value"}, {4, ""}}, kW + "Bit must be between 0 and 7"},
      {"write read-only type", 1, {{1, "Analog Input"}, {5, "9"}}, ""},
      {"write last byte",
       1,
       {{3, "1547"}, {5, "4"}},
       kW + "Too many bytes to save starting from the Position indicate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh module for each case, prepared with an empty path so that no project file is read.
    ModuleRules m(modules::bacnet_module());
    m.reset_and_prepare({});
    fill(m, c.table, 1, edited(c.table == 0 ? kRead : kWrite, c.edits));
    EXPECT_EQ(message(m), c.expected);
  }
}

TEST(Bacnet, ReadTableIsCheckedBeforeTheWriteTable) {
  ModuleRules m(modules::bacnet_module());
  m.reset_and_prepare({});
  // Row 2 of the read table and row 1 of the write table are both wrong, and the read error is
  // reported.
  fill(m, 0, 1, kRead);
  fill(m, 0, 2, edited(kRead, {{2, "x"}}));
  fill(m, 1, 1, edited(kWrite, {{2, "x"}}));
  EXPECT_EQ(message(m), "Error row 2!! [BACnet in Read] Eng. Unit must be between 0 and 65535");
}

TEST(Bacnet, TableSizeModeFromTheParameterFile) {
  struct C {
    const char* name;
    const char* pargen;  // nullptr: no file
    int rows;
  };
  // Only the exact text "1" directly under the root element gives 1000 rows; a leading blank, 0,
  // deeper nesting, malformed XML or a missing file all give 2000.
  const C cases[] = {
      {"no file", nullptr, 2000},
      {"element 1", "<Par><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></Par>", 1000},
      {"element 0", "<Par><BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit></Par>", 2000},
      {"element blank 1", "<Par><BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit></Par>", 2000},
      {"element absent", "<Par><Other>1</Other></Par>", 2000},
      {"nested deeper", "<Par><X><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></X></Par>",
       2000},
      {"malformed", "<Par><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit>", 2000},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.pargen) write_bytes(dir / "ParGen.xml", c.pargen);
    ModuleRules m(modules::bacnet_module());
    // With no rules file FormShow reports missing, yet both tables are already sized from
    // ParGen.xml.
    ASSERT_TRUE(m.FormShow(dir.path()).missing());
    EXPECT_EQ(m.table(0).rule_count(), c.rows);
    EXPECT_EQ(m.table(1).rule_count(), c.rows);
  }
}

// Fills `n` valid rules in a table.
void fill_rules(ModuleRules& m, int t, int n) {
  // Table 0 is filled from the read template, any other table from the write template.
  const Cells& base = t == 0 ? kRead : kWrite;
  for (int r = 1; r <= n; ++r) fill(m, t, r, base);
}

TEST(Bacnet, TotalRulesCheckShownAloneAndDecidedAtEveryOpening) {
  TempDir dir;
  ModuleRules m(modules::bacnet_module());
  m.reset_and_prepare(dir.path());
  // 1200 read plus 800 write is exactly the 2000 limit, so one more write rule gives the total
  // error.
  fill_rules(m, 0, 1200);
  fill_rules(m, 1, 800);
  EXPECT_EQ(message(m), "");
  fill(m, 1, 801, kWrite);
  EXPECT_EQ(message(m), "Error!! Too many Requests. Max requests 2000");

  write_bytes(dir / "ParGen.xml", "<P><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></P>");
  // Preparing again rereads ParGen.xml, so the same object switches to the 1000 limit: 600 plus
  // 400 passes and 401 write rules fail.
  m.reset_and_prepare(dir.path());
  fill_rules(m, 0, 600);
  fill_rules(m, 1, 400);
  EXPECT_EQ(message(m), "");
  fill(m, 1, 401, kWrite);
  EXPECT_EQ(message(m), "Error!! Too many Requests. Max requests 1000");
  // A row error comes before the total.
  m.table(1).set_cell(5, 2, "x");
  EXPECT_EQ(message(m), "Error row 5!! [BACnet in Write] Eng. Unit must be between 0 and 65535");
}

TEST(Bacnet, SwapIsHiddenLoadedAndSavedAndTheFileIsExact) {
  TempDir dir;
  // The second row has no Swap attribute and the third lacks most attributes, which checks how
  // missing attributes are loaded.
  write_bytes(dir / "BACnet_Slave_SetAccess.xml",
              "<BACnet_to_Modbus><BACnet_in_Read>"
              "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"0\" Bit=\"\" "
              "Length=\"2\" Swap=\"Y\" Mnemonic=\"t\"/>"
              "<row Data_Type=\"Binary Input\" Eng_Unit=\"95\" Position=\"3\" Bit=\"1\" "
              "Length=\"\" Mnemonic=\"\"/>"
              "<row Data_Type=\"Accumulator\" Position=\"4\"/>"
              "</BACnet_in_Read><BACnet_in_Write/></BACnet_to_Modbus><!--SW_VERSION = 1.002-->");
  ModuleRules m(modules::bacnet_module());
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  // Swap is hidden in both tables, but it is still loaded and written back.
  EXPECT_TRUE(m.table(0).is_hidden(modules::kBnSwap));
  EXPECT_TRUE(m.table(1).is_hidden(modules::kBnSwap));
  EXPECT_EQ(row_text(m.table(0), 1), "Analog Input|62|0||2|Y|t");
  EXPECT_EQ(row_text(m.table(0), 2), "Binary Input|95|3|1||N|");
  EXPECT_EQ(row_text(m.table(0), 3),
            "Accumulator||4|||N|");  // required attributes stay empty, Swap "N"
  // One choice for each position from 0 to 1549.
  EXPECT_EQ(m.table(0).column_items(modules::kBnPosition).size(), 1550u);
  EXPECT_EQ(m.table(0).column_items(modules::kBnDataType), modules::bacnet_read_types());
  EXPECT_EQ(m.table(1).column_items(modules::kBnDataType), modules::bacnet_write_types());
  EXPECT_EQ(modules::bacnet_read_types().size(), 13u);
  EXPECT_EQ(modules::bacnet_write_types().size(), 10u);
  EXPECT_EQ(modules::bacnet_write_types()[9], "Access Door");
  EXPECT_EQ(modules::bacnet_read_types()[12], "Accumulator");
  // Row 3 gets a unit and a length of 1 so that it passes validation; the cleared row-number cell
  // does not show in the output.
  m.table(0).set_cell(3, 0, "");  // the row number is not saved
  m.table(0).set_cell(3, 2, "1");
  m.table(0).set_cell(3, 5, "1");
  ASSERT_EQ(message(m), "");
  // The output writes every attribute in a fixed order with explicit closing tags, fills the
  // missing Swap with N, writes the empty write table as an opening and closing pair, and keeps
  // the file's version comment.
  EXPECT_EQ(m.document_text(),
            "<BACnet_to_Modbus>\n"
            "  <BACnet_in_Read>\n"
            "    <row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"0\" Bit=\"\" "
            "Length=\"2\" Swap=\"Y\" Mnemonic=\"t\"></row>\n"
            "    <row Data_Type=\"Binary Input\" Eng_Unit=\"95\" Position=\"3\" Bit=\"1\" "
            "Length=\"\" Swap=\"N\" Mnemonic=\"\"></row>\n"
            "    <row Data_Type=\"Accumulator\" Eng_Unit=\"1\" Position=\"4\" Bit=\"\" "
            "Length=\"1\" Swap=\"N\" Mnemonic=\"\"></row>\n"
            "  </BACnet_in_Read>\n"
            "  <BACnet_in_Write></BACnet_in_Write>\n"
            "</BACnet_to_Modbus>\n"
            "<!--SW_VERSION = 1.002-->\n");
}

TEST(Bacnet, DefaultLengthOfAPickedType) {
  struct C {
    const char* type;
    std::optional<std::string> length;
  };
  // Types without a default, and the empty string, give std::nullopt.
  const C cases[] = {
      {"Analog Out", "4"},    {"Analog Value", "4"},           {"Binary Out", "1"},
      {"Binary Value", "1"},  {"Positive Integer Value", "4"}, {"Large Analog Value", "8"},
      {"Integer Value", "4"}, {"Multi State Output", "4"},     {"Multi State Value", "4"},
      {"Access Door", "1"},   {"octet string", "1"},           {"Analog Input", std::nullopt},
      {"", std::nullopt}};
  for (const C& c : cases) EXPECT_EQ(modules::bacnet_default_length(c.type), c.length) << c.type;
}

}  // namespace

namespace {

// A file saved in the wide mode and opened in the narrow one holds rules the
// table cannot show: OK asks before a save drops them.
TEST(Bacnet, RulesBeyondTheNarrowTableAreNotDroppedWithoutAsking) {
  TempDir dir;
  ModuleRules m(modules::bacnet_module());
  m.reset_and_prepare(dir.path());
  fill_rules(m, 0, 1200);
  // Saved while ParGen.xml is absent, so all 1200 read rules fit and are in the file.
  ASSERT_TRUE(m.save(dir.path()).ok);
  const std::string wide = read_bytes(m.file_in(dir.path()));

  write_bytes(dir / "ParGen.xml", "<P><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></P>");
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  // The narrow mode shows 1000 rules, and the 200 that do not fit are counted separately.
  EXPECT_EQ(m.saved_rows(0), 1000);
  EXPECT_EQ(m.rules_beyond_tables, 200);

  common::RecordingMessenger said;
  // A queued No answer declines the save, and the file keeps the wide version byte for byte.
  said.answers = {common::Messenger::Answer::No};
  EXPECT_EQ(m.Btn_OKClick(dir.path(), said, lang_en()), modules::OkResult::Declined);
  ASSERT_EQ(said.log.size(), 1u);
  EXPECT_EQ(said.log[0].kind, common::RecordingMessenger::Entry::Kind::YesNo);
  // The question is entry 1130 followed by the number of rules that would be dropped.
  EXPECT_EQ(said.log[0].text, lang_en().text(1130) + "200");
  EXPECT_EQ(read_bytes(m.file_in(dir.path())), wide);

  said.answers = {common::Messenger::Answer::Yes};
  // Yes saves the narrow table, so reopening finds 1000 rules and nothing beyond the table.
  EXPECT_EQ(m.Btn_OKClick(dir.path(), said, lang_en()), modules::OkResult::Saved);
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  EXPECT_EQ(m.rules_beyond_tables, 0);
  EXPECT_EQ(m.saved_rows(0), 1000);
}

}  // namespace
