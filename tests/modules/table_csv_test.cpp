/*
 * Tests CSV export and import for module rule tables. It covers writing and parsing lines, the XML
 * character check, exporting saved rules, import refusals, the values each column allows, the
 * header line choosing the delimiter, skipped cleared rows, formula guarding and the file check
 * made before export. Import cases start from a table whose row 1 holds 77 in the COBID cell.
 * Checking that cell after each refusal proves that the whole file is checked before the table
 * changes.
 */
#include "modules/table_csv.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "modules/can_rules.h"
#include "modules/module_registry.h"
#include "modules/snmp_rules.h"

using namespace module_test;
using modules::ModuleRules;

namespace {

// A field is quoted only when it holds a comma, quote, LF or CR, and quotes inside it are doubled.
// A plain space needs no quotes. Every line ends with CRLF, so an empty list gives just CRLF.
TEST(Csv, LineQuotesOnlyWhatNeedsIt) {
  EXPECT_EQ(modules::csv_line({"a", "", "b c"}), "a,,b c\r\n");
  EXPECT_EQ(modules::csv_line({"a,b", "say \"hi\"", "x\ny", "cr\r"}),
            "\"a,b\",\"say \"\"hi\"\"\",\"x\ny\",\"cr\r\"\r\n");
  EXPECT_EQ(modules::csv_line({}), "\r\n");
}

// The parser skips a leading UTF-8 byte order mark and accepts LF or CRLF line ends. A CRLF inside
// quotes stays in the field, and a doubled quote becomes one. ",\n" gives two empty fields, and a
// last line without a line end still counts.
TEST(Csv, ParseAcceptsBomLfAndQuotedLineBreaks) {
  std::string reason;
  const auto r = modules::parse_csv(
      "\xEF\xBB\xBF"
      "a,b\n\"x\r\ny\",\"q\"\"\"\r\n,\n",
      reason);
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

// Tab, CR, LF and well-formed multi-byte UTF-8 pass. NUL, other control characters and each kind
// of malformed sequence fail.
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

// The CAN-receive header: the table's attribute names in column order, ending with CRLF as
// csv_line writes it.
std::string header_rx() {
  return "Enable,COBID,CAN_Type,Dim,TimeOut,Byte1,Byte2,Byte3,Byte4,Byte5,Byte6,Byte7,Byte8,"
         "Mnemonic\r\n";
}

// Only rows 1 and 2 are exported. Row 4 comes after the empty row 3, so the saved rules end at the
// first gap. The disabled row 2 is still written, with its unset cells empty. The mnemonic is
// quoted and its quotes doubled.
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
  // 513 valid rules after the header, one more than the 512 the table holds, refused at the first
  // rule past the limit.
  for (int i = 0; i < 513; ++i) too_many += ok;
  const std::string tried = " (delimiters tried: \",\", \";\" and TAB)";
  const Case cases[] = {
      {"",
       "the header line must be: "
       "Enable,COBID,CAN_Type,Dim,TimeOut,Byte1,Byte2,Byte3,Byte4,Byte5,Byte6,Byte7,Byte8,"
       "Mnemonic" +
           tried},
      {"Enable,COBID\r\n",
       "the header line must be: "
       "Enable,COBID,CAN_Type,Dim,TimeOut,Byte1,Byte2,Byte3,Byte4,Byte5,Byte6,Byte7,Byte8,"
       "Mnemonic" +
           tried},
      {h + ok + "Y,2\r\n", "rule 2 (line 3): 2 fields, the header has 14"},
      {h + "Y, ,,,,,,,,,,,,\r\n", "rule 1 (line 2): the COBID cell is empty"},
      {h + "Y,1,,,,,,,,,,,,a\x01\r\n",
       "rule 1 (line 2): the Mnemonic cell holds a character XML cannot hold"},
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

// Importing into the write table replaces its rules. Row 1 takes the CSV rule, and rows 2 and 3,
// which held rules, go back to the reset row ("Y", other cells empty). The index column is
// renumbered, so the disabled rule has none and row 2 gets 1. LF line ends are accepted, and the
// read table is untouched.
TEST(Csv, ImportReplacesTheRulesAndResetsTheRowsAfterThem) {
  ModuleRules m(modules::snmp_module());
  m.reset_and_prepare({});
  for (int r = 1; r <= 3; ++r) fill(m, 1, r, {"N", "x" + std::to_string(r), "Int"});
  fill(m, 0, 1, {"Y", "keep"});
  std::string csv =
      "Enable,Community_Name,Type,Position,Bit,NumBits,Description,Conversion,Mnemonic\n"
      "N,Public,Int,1,0,8,a,None,\n";
  std::string reason;
  ASSERT_TRUE(modules::import_table_csv(m, 1, csv, reason)) << reason;
  EXPECT_EQ(row_text(m.table(1), 1), "N|Public|Int|1|0|8|a|None|");
  EXPECT_EQ(row_text(m.table(1), 2), "Y||||||||");
  EXPECT_EQ(m.table(1).cell(1, 0), "");  // renumbered: the rule is disabled
  EXPECT_EQ(m.table(1).cell(2, 0), "1");
  EXPECT_EQ(m.table(0).cell(1, 2), "keep");
}

}  // namespace

namespace {

using modules::CsvImportOptions;

// Finds a column by its attribute name, skipping the index column 0. If no column has that name it
// records a test failure and returns -1.
int column_of(const ModuleRules& m, int t, const std::string& attribute) {
  for (int c = 1; c < m.table(t).column_count(); ++c)
    if (m.table(t).column(c).attribute == attribute) return c;
  ADD_FAILURE() << "no column " << attribute;
  return -1;
}

// Each column keeps the rules the module's own check or grid uses. CAN-receive Enable ignores case
// and blanks, KNX ignores blanks but wants uppercase, and SNMP write ignores neither; none allows
// empty. Lists are case-sensitive, and an empty CAN type is allowed. Position columns take their
// list items or a number in the area's range; CAN Byte1 accepts "0x10" up to 1499. Even check
// boxes of one module can differ.
TEST(CsvChoices, ACellIsReadAsTheModuleReadsItsColumn) {
  struct Case {
    const char* module;
    int table;
    const char* attribute;
    std::string value;
    bool allowed;
  };
  const Case cases[] = {
      // Enable, with each module's own letter-case and blank rules; never empty.
      {"can-receive", 0, "Enable", "y", true},
      {"can-receive", 0, "Enable", " Y ", true},
      {"can-receive", 0, "Enable", "Yes", false},
      {"can-receive", 0, "Enable", "", false},
      {"knx", 0, "Enable", " Y", true},
      {"knx", 0, "Enable", "y", false},  // the KNX check reads it as disabled
      {"snmp", 1, "Enable", "n", true},
      {"snmp", 1, "Enable", " Y", false},
      // Lists.
      {"can-receive", 0, "CAN_Type", " 2.0B (29 bits) ", true},
      {"can-receive", 0, "CAN_Type", "2.0a (11 bits)", false},
      {"can-receive", 0, "CAN_Type", "29", false},
      {"can-receive", 0, "CAN_Type", "", true},
      {"snmp", 0, "Type", "int", true},
      {"snmp", 0, "Type", " Int", false},
      {"snmp", 0, "Conversion", " Float * 10 ", true},
      {"snmp", 0, "Conversion", "Float*10", false},
      {"bacnet", 0, "Data_Type", "Analog Input", true},
      {"bacnet", 0, "Data_Type", "analog input", false},
      {"bacnet", 1, "Data_Type", "Analog Input", false},  // a read type in the write table
      {"bacnet", 0, "Bit", "7", true},
      {"bacnet", 0, "Bit", "8", false},
      {"knx", 0, "Priority", "normal", false},
      {"knx", 0, "Bit_Mode", "no", true},
      {"knx", 0, "Bit_Mode", "8", false},
      {"mqtt", 0, "DataType", " base64 ", true},
      {"mqtt", 0, "QoS", "3", false},
      {"mqtt", 1, "EthType", "udp", false},
      // Positions: the list's items, or a number of the area.
      {"can-receive", 0, "Byte1", "None", true},
      {"can-receive", 0, "Byte1", "none", false},
      {"can-receive", 0, "Byte1", "1499", true},
      {"can-receive", 0, "Byte1", "0x10", true},
      {"can-receive", 0, "Byte1", "1500", false},
      {"snmp", 1, "Position", "1437", true},
      {"snmp", 1, "Position", "None", false},
      {"bacnet", 0, "Position", "-1", false},
      // Check boxes that nothing but the grid reads, and a column with a fixed value.
      {"can-transmit", 0, "OnChange", "y", false},
      {"can-transmit", 0, "OnChange", "", true},
      {"can-transmit", 0, "OnTimer", " y", true},
      {"can-transmit", 0, "OnCMD", "Y", false},
      {"pdo", 1, "On_Change", "1", false},
      {"mqtt", 0, "Retained", "N", true},
      // Free text and editable lists take anything.
      {"knx", 0, "APCI", "anything", true},
      {"mqtt", 0, "Template", "$X$ y", true},
      {"can-receive", 0, "Mnemonic", "Yes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.module) + " " + c.attribute + " \"" + c.value + "\"");
    ModuleRules m(*modules::find_module(c.module));
    m.reset_and_prepare({});
    const auto choices = m.column_choices(c.table, column_of(m, c.table, c.attribute));
    // No choices means the column accepts any text, as free-text and editable-list cells do.
    EXPECT_EQ(!choices || choices->allows(c.value), c.allowed);
  }
}

// The reason quotes the cell, lists the allowed values and notes whether case and blanks are
// ignored. The refused row is rule 2 because a valid rule comes first. A disabled rule still has
// its cells checked against the allowed values.
TEST(CsvChoices, ImportRefusesAValueWithRowColumnAndTheAllowedValues) {
  struct Case {
    std::string row;
    std::string reason;
  };
  const Case cases[] = {
      {"Yes,1,2.0A (11 bits),1,0,,,,,,,,,",
       "rule 2 (line 3): the Enable cell holds \"Yes\", allowed: \"Y\", \"N\" (letter case and "
       "blanks around ignored)"},
      // A disabled rule is not validated, but its cells are still the dialog's.
      {"N,1,2.0C,1,0,,,,,,,,,",
       "rule 2 (line 3): the CAN_Type cell holds \"2.0C\", allowed: \"2.0A (11 bits)\", \"2.0B (29 "
       "bits)\" or "
       "empty (blanks around ignored)"},
      {"N,1,,1,0,1500,,,,,,,,",
       "rule 2 (line 3): the Byte1 cell holds \"1500\", allowed: \"None\", 0 to 1499 or empty "
       "(blanks around ignored)"},
  };
  for (const Case& c : cases) {
    ModuleRules m(modules::can_receive_module());
    m.reset_and_prepare({});
    fill(m, 0, 1, {"Y", "77"});
    std::string reason;
    EXPECT_FALSE(modules::import_table_csv(
        m, 0, header_rx() + "Y,1,,1,0,,,,,,,,,\r\n" + c.row + "\r\n", reason));
    EXPECT_EQ(reason, c.reason);
    EXPECT_EQ(m.table(0).cell(1, 2), "77");
  }
}

// Without a forced delimiter, the header is tried with ",", ";" and TAB, and a match decides how
// the rows are split. In ";" and TAB files an unquoted comma is plain text. A forced delimiter
// that does not split the header refuses the file with a message naming only that delimiter, and
// "|" matches none of the three tried.
TEST(Csv, TheHeaderLineChoosesTheDelimiter) {
  const std::string names[] = {"Enable", "COBID", "CAN_Type", "Dim",     "TimeOut",
                               "Byte1",  "Byte2", "Byte3",    "Byte4",   "Byte5",
                               "Byte6",  "Byte7", "Byte8",    "Mnemonic"};
  const auto line = [&](char d, const std::vector<std::string>& cells) {
    std::string s;
    for (std::size_t i = 0; i < cells.size(); ++i) s += (i ? std::string(1, d) : "") + cells[i];
    return s + "\r\n";
  };
  const std::vector<std::string> header(std::begin(names), std::end(names));
  // Unquoted commas are plain text in a file whose delimiter is ";" or TAB.
  const std::vector<std::string> rule = {"Y", "5", "", "1", "0", "", "",
                                         "",  "",  "", "",  "",  "", "a,b"};
  struct Case {
    char written;
    std::optional<char> forced;
    bool accepted;
    std::string reason;
  };
  // The comma header without its trailing CRLF, as the refusal quotes it.
  const std::string expected =
      "the header line must be: " + line(',', header).substr(0, line(',', header).size() - 2);
  const Case cases[] = {
      {';', std::nullopt, true, ""},
      {'\t', std::nullopt, true, ""},
      {';', ';', true, ""},
      {'\t', ',', false, expected + " (delimiter \",\")"},
      {'|', std::nullopt, false, expected + " (delimiters tried: \",\", \";\" and TAB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.written));
    ModuleRules m(modules::can_receive_module());
    m.reset_and_prepare({});
    CsvImportOptions options;
    options.delimiter = c.forced;
    std::string reason;
    std::vector<std::string> cells = rule;
    // Only in the comma file must "a,b" be quoted to stay one cell.
    if (c.written == ',') cells.back() = "\"a,b\"";
    EXPECT_EQ(modules::import_table_csv(m, 0, line(c.written, header) + line(c.written, cells),
                                        reason, options),
              c.accepted);
    EXPECT_EQ(reason, c.reason);
    if (c.accepted) {
      EXPECT_EQ(row_text(m.table(0), 1), "Y|5||1|0|||||||||a,b");
    }
  }
}

TEST(Csv, ClearedRowsAreSkippedAndRowsWithDataChecked) {
  const std::string rule = "Y,1,,1,0,,,,,,,,,m\r\n";
  struct Case {
    std::string body;
    int rules;  // -1: refused
    std::string reason;
  };
  const Case cases[] = {
      {rule + ",,,,,,,,,,,,,\r\n\r\n\r\n", 1, ""},
      {",,,,,,,,,,,,,\r\n" + rule + "\"\",,,,,,,,,,,,,,,,,,\r\n" + rule + "\n", 2,
       ""},  // any field count
      {rule + ",,,,,,,,,,,,,x\r\n", -1, "rule 2 (line 3): the COBID cell is empty"},
      {rule + "\r\n,,5\r\n", -1, "rule 2 (line 4): 3 fields, the header has 14"},
      {"\r\n,,,,\r\n", -1,
       "the file holds no rule; importing it would empty the table (--allow-empty does that)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ModuleRules m(modules::can_receive_module());
    m.reset_and_prepare({});
    fill(m, 0, 1, {"Y", "77"});
    std::string reason;
    const bool ok = modules::import_table_csv(m, 0, header_rx() + c.body, reason);
    EXPECT_EQ(ok, c.rules >= 0);
    EXPECT_EQ(reason, c.reason);
    // After a refusal the table keeps its one saved rule, the 77 row.
    EXPECT_EQ(m.saved_rows(0), ok ? c.rules : 1);
  }
  // A file without rules empties the table when asked to.
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, {"Y", "77"});
  CsvImportOptions empty;
  empty.allow_empty = true;
  std::string reason;
  // With allow_empty, importing only cleared rows empties the table. Row 1 goes back to the reset
  // row, whose Enable is "Y".
  ASSERT_TRUE(modules::import_table_csv(m, 0, header_rx() + ",,,\r\n", reason, empty)) << reason;
  EXPECT_EQ(m.saved_rows(0), 0);
  EXPECT_EQ(m.table(0).cell(1, 1), "Y");
}

// guard_formula puts an apostrophe before a cell that starts with =, +, - or @, and before a cell
// that starts with apostrophes followed by one of these. "-5" and "+1.25" read as numbers and stay
// bare, while "-0x10" is guarded. unguard_formula undoes each case exactly.
TEST(Csv, FormulaCellsAreGuardedOnExportAndUnguardedOnImport) {
  struct Case {
    std::string cell, exported;
  };
  const Case cases[] = {
      {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
      {"+x", "'+x"},
      {"-x", "'-x"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"-", "'-"},
      {"-5", "-5"},
      {"+1.25", "+1.25"},
      {"-0x10", "'-0x10"},
      {"'=x", "''=x"},
      {"''-y", "'''-y"},
      {"'abc", "'abc"},
      {"'", "'"},
      {"a=b", "a=b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(modules::guard_formula(c.cell), c.exported) << c.cell;
    EXPECT_EQ(modules::unguard_formula(c.exported), c.cell) << c.cell;
  }
  // Exactly one apostrophe comes off, and only before a formula character.
  EXPECT_EQ(modules::unguard_formula("'-5"), "-5");
  EXPECT_EQ(modules::unguard_formula("'5"), "'5");
}

// unreadable_file_reason runs before a file is written. A 4000-character run of '=' is accepted. A
// 5000-character one, even in a disabled rule, gives a reason that names '='. Once that cell is
// cut back, 399 rows of 7000 quote characters give a reason that mentions 16 MB.
TEST(Csv, ReadersBoundsAreCheckedBeforeAFileIsMade) {
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, {"Y", "1", "", "1", "0", "", "", "", "", "", "", "", "", std::string(4000, '=')});
  EXPECT_EQ(modules::unreadable_file_reason(m), std::nullopt);
  fill(m, 0, 2, {"N", "1", "", "", "", "", "", "", "", "", "", "", "", std::string(5000, '=')});
  const auto equals = modules::unreadable_file_reason(m);
  ASSERT_TRUE(equals);
  EXPECT_NE(equals->find("'='"), std::string::npos) << *equals;
  fill(m, 0, 2, {"N", "1"});
  for (int r = 2; r <= 400; ++r)
    fill(m, 0, r, {"N", "1", "", "", "", "", "", "", "", "", "", "", "", std::string(7000, '"')});
  const auto size = modules::unreadable_file_reason(m);
  ASSERT_TRUE(size);
  EXPECT_NE(size->find("larger than 16 MB"), std::string::npos) << *size;
}

}  // namespace
