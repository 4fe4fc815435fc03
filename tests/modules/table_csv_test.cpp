#include "modules/table_csv.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "modules/can_rules.h"
#include "modules/snmp_rules.h"

using namespace module_test;
using modules::ModuleRules;

namespace {

TEST(Csv, LineQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(modules::csv_line({"a", "", "b c"}), "a,,b c\r\n");
  EXPECT_EQ(modules::csv_line({"a,b", "say \"hi\"", "x\ny", "cr\r"}),
            "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"cr\r\"\r\n");
  EXPECT_EQ(modules::csv_line({}), "\r\n");
}

TEST(Csv, ParseAcceptsBomLfAndQuotedLineBreaks) {
  std::string reason;
  const auto r = modules::parse_csv("\xEF\xBB\xBF" "a,b\n\"x\r\ny\",\"q\"\"\"\r\n,\n", reason);
  ASSERT_TRUE(r) << reason;
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ((*r)[0], (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ((*r)[1], (std::vector<std::string>{"x\r\ny", "q\""}));
  EXPECT_EQ((*r)[2], (std::vector<std::string>{"", ""}));
  const auto no_end = modules::parse_csv("a,b", reason);
  ASSERT_TRUE(no_end);
  EXPECT_EQ(no_end->size(), 1u);
}

TEST(Csv, ParseRefusesBrokenQuotes) {
  std::string reason;
  EXPECT_FALSE(modules::parse_csv("a,\"b\nc", reason));
  EXPECT_EQ(reason, "line 1: a quoted field is not closed");
  EXPECT_FALSE(modules::parse_csv("a\n\"b\"c", reason));
  EXPECT_EQ(reason, "line 2: text after a closing quote");
  EXPECT_FALSE(modules::parse_csv("a\"b", reason));
}

TEST(Csv, XmlCanHold) {
  EXPECT_TRUE(modules::xml_can_hold("plain \t\r\n \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"));
  EXPECT_FALSE(modules::xml_can_hold(std::string("a\0b", 3)));
  EXPECT_FALSE(modules::xml_can_hold("\x1B"));
  EXPECT_FALSE(modules::xml_can_hold("\xC3"));          // cut sequence
  EXPECT_FALSE(modules::xml_can_hold("\xC0\xAF"));      // overlong
  EXPECT_FALSE(modules::xml_can_hold("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(modules::xml_can_hold("\xEF\xBF\xBE"));  // U+FFFE
  EXPECT_FALSE(modules::xml_can_hold("\xFF"));
}

std::string header_rx() {
  return "Enable,COBID,CAN_Type,Dim,TimeOut,Byte1,Byte2,Byte3,Byte4,Byte5,Byte6,Byte7,Byte8,Mnemonic\r\n";
}

TEST(Csv, ExportWritesTheSavedRulesDisabledIncluded) {
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, {"Y", "1", "2.0A (11 bits)", "1", "0", "", "", "", "", "", "", "", "", "a,\"b\""});
  fill(m, 0, 2, {"N", "2"});
  fill(m, 0, 4, {"Y", "4"});  // after the gap
  EXPECT_EQ(modules::export_table_csv(m, 0),
            header_rx() + "Y,1,2.0A (11 bits),1,0,,,,,,,,,\"a,\"\"b\"\"\"\r\nN,2,,,,,,,,,,,,\r\n");
}

TEST(Csv, ImportRefusalsLeaveTheTableAlone) {
  const std::string h = header_rx();
  const std::string ok = "Y,1,2.0A (11 bits),1,0,,,,,,,,,m\r\n";
  struct Case {
    std::string csv;
    std::string reason;
  };
  std::string too_many = h;
  for (int i = 0; i < 513; ++i) too_many += ok;
  const std::string tried = " (delimiters tried: \",\", \";\" and TAB)";
  const Case cases[] = {
      {"", "the header line must be: Enable,COBID,CAN_Type,Dim,TimeOut,Byte1,Byte2,Byte3,Byte4,Byte5,Byte6,Byte7,Byte8,Mnemonic" + tried},
      {"Enable,COBID\r\n", "the header line must be: Enable,COBID,CAN_Type,Dim,TimeOut,Byte1,Byte2,Byte3,Byte4,Byte5,Byte6,Byte7,Byte8,Mnemonic" + tried},
      {h + ok + "Y,2\r\n", "rule 2 (line 3): 2 fields, the header has 14"},
      {h + "Y, ,,,,,,,,,,,,\r\n", "rule 1 (line 2): the COBID cell is empty"},
      {h + "Y,1,,,,,,,,,,,,a\x01\r\n", "rule 1 (line 2): the Mnemonic cell holds a character XML cannot hold"},
      {too_many, "rule 513 (line 514): the table holds at most 512 rules"},
  };
  for (const Case& c : cases) {
    ModuleRules m(modules::can_receive_module());
    m.reset_and_prepare({});
    fill(m, 0, 1, {"Y", "77"});
    std::string reason;
    EXPECT_FALSE(modules::import_table_csv(m, 0, c.csv, reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(m.table(0).cell(1, 2), "77");
  }
}

TEST(Csv, ImportReplacesTheRulesAndResetsTheRowsAfterThem) {
  ModuleRules m(modules::snmp_module());
  m.reset_and_prepare({});
  for (int r = 1; r <= 3; ++r) fill(m, 1, r, {"N", "x" + std::to_string(r), "Int"});
  fill(m, 0, 1, {"Y", "keep"});
  std::string csv = "Enable,Community_Name,Type,Position,Bit,NumBits,Description,Conversion,Mnemonic\n"
                    "N,Public,Int,1,0,8,a,None,\n";
  std::string reason;
  ASSERT_TRUE(modules::import_table_csv(m, 1, csv, reason)) << reason;
  EXPECT_EQ(row_text(m.table(1), 1), "N|Public|Int|1|0|8|a|None|");
  EXPECT_EQ(row_text(m.table(1), 2), "Y||||||||");
  EXPECT_EQ(m.table(1).cell(1, 0), "");   // renumbered: the rule is disabled
  EXPECT_EQ(m.table(1).cell(2, 0), "1");
  EXPECT_EQ(m.table(0).cell(1, 2), "keep");
}

}  // namespace
