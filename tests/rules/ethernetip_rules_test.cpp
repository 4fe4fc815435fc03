/*
 * Tests the EtherNetIP master rule table end to end, through the public EtherNetIPRules form
 * methods and the free functions in rules. These cover column layout, loading from XML, exact save
 * layout, validation order and ranges, byte totals, the OK flow with its prompts, row buttons, EDS
 * import and the project check. Most tests build a fresh EtherNetIPRules, fill rows through
 * set_cell, and then call Controllo_dati, FormShow or Btn_OKClick. A RecordingMessenger stands in
 * for dialogs: it logs each message and replays queued answers in order. File tests work in a
 * TempDir, so each test starts from an empty folder.
 */
#include "modules/ethernetip_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/messages.h"
#include "lang/lang_table.h"
#include "modules/ethernetip_check.h"
#include "support/temp_dir.h"
#include "support/recording_messenger.h"

using common::Messenger;
using common::RecordingMessenger;
using rules::EtherNetIPRules;
using rules::OkResult;
using rules::RuleTable;
using testing_support::TempDir;

namespace {

using Kind = RecordingMessenger::Entry::Kind;

// One default-built LangTable is shared by every test, so headers, hints and messages come out as
// the English texts the tests compare against.
const lang::LangTable& lang_en() {
  static const lang::LangTable table;
  return table;
}

// A fully valid enabled row for columns 1 to 14, in column order from Enable to Mnemonic; column 0
// holds the row number and is never written here.
const std::vector<std::string> kValidRow = {"Y",   "192.168.1.10", "0",       "10",   "0",
                                            "10",  "100",          "1",       "100",  "1",
                                            "101", "Default",      "Default", "PLC 1"};

// Cell i goes to column i + 1, so a 14-cell vector covers Enable through Mnemonic and leaves the
// row-number column alone.
void fill(RuleTable& t, int row, const std::vector<std::string>& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i) t.set_cell(row, static_cast<int>(i) + 1, cells[i]);
}

// Joins columns 1 to column_count() - 1 with '|' and skips the row-number column; with 15 columns
// that gives 14 cells and 13 separators.
std::string row_text(const RuleTable& t, int row) {
  std::string s;
  for (int c = 1; c < t.column_count(); ++c) s += (c > 1 ? "|" : "") + t.cell(row, c);
  return s;
}

// The text of an untouched row: Enable is "Y" and the other 13 cells are empty, so this form is
// enabled but has no address.
const char* kEmptyRow = "Y|||||||||||||";
// The whole saved file when no row is written: an empty root element followed by the version
// comment.
const char* kEmptyFile =
    "<EtherNetIP_Master_Access></EtherNetIP_Master_Access>\n<!--SW_VERSION = 1.009-->\n";

// Each case breaks one cell in row 1 and checks that the failure points at that row and column.
// Row 2 holds 1000 input bytes, so a valid table totals 1010. The last case raises row 1 to 1000,
// giving 2000; that total is the only fault, so the failure carries row 0 and column -1.
TEST(EtherNetIPRules, FailureNamesTheCellToCorrect) {
  using namespace rules;
  struct Case {
    int row, col;
    std::string text;
    int expected_col;
  };
  const Case cases[] = {
      {1, kColIPAddress, "10.0.0", kColIPAddress},
      {1, kColNumOutput, "x", kColNumOutput},
      {1, kColConnPointOT, "70000", kColConnPointOT},
      {1, kColDimHeaderOT, "9", kColDimHeaderOT},
      {1, kColNumInput, "1000", -1},  // with row 2: the total, no single cell
  };
  for (const Case& c : cases) {
    EtherNetIPRules rules;
    fill(rules.table(), 1, kValidRow);
    fill(rules.table(), 2, kValidRow);
    rules.table().set_cell(2, kColNumInput, "1000");
    rules.table().set_cell(c.row, c.col, c.text);
    const auto failure = rules.Controllo_dati();
    ASSERT_TRUE(failure.has_value()) << c.text;
    EXPECT_EQ(failure->col, c.expected_col) << c.text;
    // A total failure reports row 0 rather than a row number, matching expected_col < 0.
    EXPECT_EQ(failure->row, c.expected_col < 0 ? 0 : c.row) << c.text;
  }
}

// The fresh table has 10 rule rows and 15 columns, all of them visible; apply_language fills row 0
// with the headers.
TEST(EtherNetIPSpec, ColumnsHeadersHintsAndAttributes) {
  EtherNetIPRules rules;
  RuleTable& t = rules.table();
  EXPECT_EQ(t.rule_count(), 10);
  EXPECT_EQ(t.column_count(), 15);
  EXPECT_EQ(t.visible_column_count(), 15);
  t.apply_language(lang_en());
  const std::vector<std::string> headers = {"N",
                                            "Enable",
                                            "IP Address",
                                            "Start Input",
                                            "Num Input",
                                            "Start Output",
                                            "Num Output",
                                            "Time Poll",
                                            "Instance T > O",
                                            "Conn. Point T > O",
                                            "Instance O > T",
                                            "Conn. Point O > T",
                                            "Dim Header T > O",
                                            "Dim Header O > T",
                                            "Mnemonic"};
  // The language entry id for each hint of columns 1 to 14, in column order; hint_at must return
  // that entry's text.
  const std::vector<int> hints = {823, 824, 825, 826, 827, 828, 829,
                                  843, 849, 844, 850, 855, 856, 830};
  const std::vector<std::string> attributes = {"Enable",
                                               "IP_Address",
                                               "Start_Input",
                                               "Num_Input",
                                               "Start_Output",
                                               "Num_Output",
                                               "Time_Poll",
                                               "Instance_T_O",
                                               "Connection_Point_T_O",
                                               "Instance_O_T",
                                               "Connection_Point_O_T",
                                               "Dim_Header_T_O",
                                               "Dim_Header_O_T",
                                               "Mnemonic"};
  // Row 0 holds the headers, including "N" above the row-number column.
  for (int c = 0; c < 15; ++c) EXPECT_EQ(t.cell(0, c), headers[static_cast<std::size_t>(c)]);
  for (int c = 1; c < 15; ++c) {
    EXPECT_EQ(t.hint_at(0, c, lang_en()), lang_en().text(hints[static_cast<std::size_t>(c - 1)]));
    EXPECT_EQ(t.column(c).attribute, attributes[static_cast<std::size_t>(c - 1)]);
  }
  // One hint is also checked as literal text, so the id list cannot pass against an empty language
  // table.
  EXPECT_EQ(t.hint_at(0, 7, lang_en()),
            "Insert the Time between the Data Request of Slave. expressed in milliseconds");
  EXPECT_EQ(t.column(1).kind, rules::EditorKind::CheckBox);
  EXPECT_EQ(t.column(12).kind, rules::EditorKind::EditableList);
  // Column 13 offers only "Default" in its list, while column 12 is an editable list that also
  // takes typed values.
  EXPECT_EQ(t.column_items(13), std::vector<std::string>{"Default"});
  EXPECT_EQ(t.column(0).kind, rules::EditorKind::RowNumber);
}

// A missing file is not an error: FormShow returns Missing and leaves ten numbered empty rows.
// Saving this table writes no row, because row 1 already has no address, so the file is exactly
// kEmptyFile and no message is shown.
TEST(EtherNetIPLoad, NewProjectOpensWithTenEnabledEmptyRowsAndSavesNoRow) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  EtherNetIPRules rules;
  // The row-copied flag is set first so the test can show that opening the form clears it.
  rules.table().set_row_copied(true);
  EXPECT_EQ(rules.FormShow(file).status, common::XmlLoad::Status::Missing);
  EXPECT_FALSE(rules.table().row_copied());
  // Both byte limits are 1438 for a new project, the same bounds the total checks use.
  EXPECT_EQ(rules.max_input_bytes(), 1438);
  EXPECT_EQ(rules.max_output_bytes(), 1438);
  for (int r = 1; r <= 10; ++r) {
    EXPECT_EQ(rules.table().cell(r, 0), std::to_string(r));
    EXPECT_EQ(row_text(rules.table(), r), kEmptyRow);
  }
  RecordingMessenger m;
  EXPECT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::Saved);
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(testing_support::read_bytes(file), kEmptyFile);
}

// Attributes that are absent take defaults. Enable becomes "N" and both header columns become
// "Default", while cells such as IP_Address keep their leading blank. The XML comment is skipped
// and the root name "Anything" is accepted. Rows that the file does not supply stay as kEmptyRow.
TEST(EtherNetIPLoad, MissingAttributesTakeTheirDefaultsAndRootNameIsNotChecked) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  testing_support::write_bytes(
      file,
      "<Anything><!-- a note --><row IP_Address=\" 10.0.0.1\" Mnemonic=\"M\"/>"
      "<row Enable=\"Y\" Dim_Header_T_O=\"3\"/></Anything>");
  EtherNetIPRules rules;
  EXPECT_TRUE(rules.FormShow(file).ok());
  EXPECT_EQ(row_text(rules.table(), 1), "N| 10.0.0.1||||||||||Default|Default|M");
  EXPECT_EQ(row_text(rules.table(), 2), "Y|||||||||||3|Default|");
  EXPECT_EQ(row_text(rules.table(), 3), kEmptyRow);
}

// Twelve disabled rows are stored but only ten rows exist, so rows 11 and 12 are dropped on load.
// The save then writes only the ten rows that remain, so the eleventh address never returns to the
// file.
TEST(EtherNetIPLoad, RowsAfterTheTenthAreDroppedAndNotSaved) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  std::string xml = "<EtherNetIP_Master_Access>";
  for (int i = 1; i <= 12; ++i)
    xml += "<row Enable=\"N\" IP_Address=\"10.0.0." + std::to_string(i) + "\"/>";
  xml += "</EtherNetIP_Master_Access>";
  testing_support::write_bytes(file, xml);
  EtherNetIPRules rules;
  ASSERT_TRUE(rules.FormShow(file).ok());
  EXPECT_EQ(rules.table().cell(10, rules::kColIPAddress), "10.0.0.10");
  RecordingMessenger m;
  ASSERT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::Saved);
  ASSERT_TRUE(rules.FormShow(file).ok());
  EXPECT_EQ(rules.table().cell(10, rules::kColIPAddress), "10.0.0.10");
  const std::string saved = testing_support::read_bytes(file);
  EXPECT_EQ(saved.find("10.0.0.11"), std::string::npos);
}

// An unclosed row element makes the file malformed, and the reported line is 3, where the root end
// tag fails to match. The table stays at its empty rows and the error text begins with the fixed
// prefix.
TEST(EtherNetIPLoad, BrokenFilesAreReportedNotLoaded) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  testing_support::write_bytes(
      file,
      "<EtherNetIP_Master_Access>\n  <row IP_Address=\"1.2.3.4\">\n</EtherNetIP_Master_Access>");
  EtherNetIPRules rules;
  const common::XmlLoad load = rules.FormShow(file);
  EXPECT_EQ(load.status, common::XmlLoad::Status::Malformed);
  EXPECT_EQ(load.line, 3);
  EXPECT_EQ(row_text(rules.table(), 1), kEmptyRow);
  EXPECT_EQ(rules::file_error_text(load, lang_en())
                .rfind("Error! The file is not a valid XML document: ", 0),
            0u);

  // A directory with the rules file's name cannot be read as a file, so FormShow reports
  // Unreadable rather than Missing.
  std::filesystem::create_directory(dir / "p2");
  std::filesystem::create_directory(dir / "p2" / rules::kEtherNetIPRulesFile);
  EXPECT_EQ(rules.FormShow(dir / "p2" / rules::kEtherNetIPRulesFile).status,
            common::XmlLoad::Status::Unreadable);
}

// FormShow resets the table before reading, so row 4, filled beforehand, is back to kEmptyRow even
// though there is no file to load.
TEST(EtherNetIPLoad, EveryOpeningStartsFromTheFile) {
  TempDir dir;
  EtherNetIPRules rules;
  fill(rules.table(), 4, kValidRow);
  ASSERT_EQ(rules.FormShow(dir / rules::kEtherNetIPRulesFile).status,
            common::XmlLoad::Status::Missing);
  EXPECT_EQ(row_text(rules.table(), 4), kEmptyRow);
}

// Pins the exact bytes of the document. Each row is indented two spaces, carries all 14 attributes
// in column order and has an explicit end tag. Cells are written as typed, with no trimming or
// case change, so " default " and "DEFAULT" stay as they are. '&', '"' and '<' are escaped but '>'
// is not. Row 3 has no address, so writing stops after row 2.
TEST(EtherNetIPSave, ExactLayoutWithCellsUntouched) {
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  fill(rules.table(), 2,
       {"n", " 10.0.0.2 ", " 12", "", "x", "", "", "", "", "", "", " default ", "DEFAULT",
        "A&B \"q\" <x>"});
  EXPECT_EQ(rules::ethernetip_rules_document(rules.table()),
            "<EtherNetIP_Master_Access>\n"
            "  <row Enable=\"Y\" IP_Address=\"192.168.1.10\" Start_Input=\"0\" Num_Input=\"10\" "
            "Start_Output=\"0\" Num_Output=\"10\" Time_Poll=\"100\" Instance_T_O=\"1\" "
            "Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\" "
            "Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\" Mnemonic=\"PLC 1\"></row>\n"
            "  <row Enable=\"n\" IP_Address=\" 10.0.0.2 \" Start_Input=\" 12\" Num_Input=\"\" "
            "Start_Output=\"x\" Num_Output=\"\" Time_Poll=\"\" Instance_T_O=\"\" "
            "Connection_Point_T_O=\"\" Instance_O_T=\"\" Connection_Point_O_T=\"\" "
            "Dim_Header_T_O=\" default \" Dim_Header_O_T=\"DEFAULT\" Mnemonic=\"A&amp;B "
            "&quot;q&quot; &lt;x>\"></row>\n"
            "</EtherNetIP_Master_Access>\n"
            "<!--SW_VERSION = 1.009-->\n");
}

// Tabs, a newline and '&' inside cells come back unchanged after a save and load, and rows 3 to 10
// match as empty rows on both sides.
TEST(EtherNetIPSave, SavedFileLoadsBackCellForCell) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  fill(rules.table(), 2,
       {"N", "1.1.1.1", "\t", "", "", "", "", "", "", "", "", "", "", "line\nbreak & tab\t"});
  ASSERT_TRUE(rules::save_ethernetip_rules(file, rules.table()).ok);
  EtherNetIPRules again;
  ASSERT_TRUE(again.FormShow(file).ok());
  for (int r = 1; r <= 10; ++r)
    EXPECT_EQ(row_text(again.table(), r), row_text(rules.table(), r)) << r;
}

// One cell overwrite applied before validation.
struct Edit {
  int row, col;
  const char* text;
};

// One validation scenario; entry is the language-table id of the message the failure must carry.
struct ValidationCase {
  const char* name;
  std::vector<Edit> edits;  // on a table whose row 1 holds kValidRow
  int row;                  // expected failure row; -1: passes
  int entry;
};

// Checks which row fails first and with which message. An enabled row is checked column by column
// from the address through both header columns, so an earlier column's fault hides a later one.
// Numbers may be written in hex, as "0x" or "$", and may have a leading blank but not a trailing
// one. Poll time runs from 1 to 100000000. A header column takes "Default" in any case and with
// blanks, or a small number: 8 fails and 0x7 passes. "y" counts as enabled but " Y" does not. The
// walk stops at the first enabled row with a blank address, while a disabled row never stops it.
TEST(EtherNetIPValidation, OrderAndRanges) {
  using namespace rules;
  const ValidationCase cases[] = {
      {"valid row", {}, -1, 0},
      {"only an address", {{2, kColIPAddress, "10.0.0.2"}}, 2, 833},
      {"bad address", {{1, kColIPAddress, "192.168.1"}}, 1, 832},
      {"address before start input",
       {{1, kColIPAddress, "300.1.1.1"}, {1, kColStartInput, ""}},
       1,
       832},
      {"num input 65536", {{1, kColNumInput, "65536"}}, 1, 834},
      {"num input before poll time", {{1, kColNumInput, "x"}, {1, kColTimePoll, "0"}}, 1, 834},
      {"start output -1", {{1, kColStartOutput, "-1"}}, 1, 835},
      {"num output text", {{1, kColNumOutput, "abc"}}, 1, 836},
      {"poll time 0", {{1, kColTimePoll, "0"}}, 1, 837},
      {"poll time 100000000", {{1, kColTimePoll, "100000000"}}, -1, 0},
      {"poll time 100000001", {{1, kColTimePoll, "100000001"}}, 1, 837},
      {"instance T>O", {{1, kColInstanceTO, "65536"}}, 1, 845},
      {"conn point T>O", {{1, kColConnPointTO, ""}}, 1, 851},
      {"instance O>T", {{1, kColInstanceOT, "-1"}}, 1, 846},
      {"conn point O>T", {{1, kColConnPointOT, "1 "}}, 1, 852},
      {"conn point T>O checked before instance O>T",
       {{1, kColConnPointTO, "x"}, {1, kColInstanceOT, "x"}},
       1,
       851},
      {"empty dim headers", {{1, kColDimHeaderTO, ""}, {1, kColDimHeaderOT, ""}}, 1, 857},
      {"dim header T>O 8", {{1, kColDimHeaderTO, "8"}}, 1, 857},
      {"dim header O>T word", {{1, kColDimHeaderOT, "Defaults"}}, 1, 858},
      {"dim headers default in any case, blanks, numbers",
       {{1, kColDimHeaderTO, "  default "},
        {1, kColDimHeaderOT, "DEFAULT"},
        {2, kColIPAddress, "1.1.1.1"},
        {2, kColStartInput, "0"},
        {2, kColNumInput, "0"},
        {2, kColStartOutput, "0"},
        {2, kColNumOutput, "0"},
        {2, kColTimePoll, "1"},
        {2, kColInstanceTO, "0"},
        {2, kColConnPointTO, "0"},
        {2, kColInstanceOT, "0"},
        {2, kColConnPointOT, "0"},
        {2, kColDimHeaderTO, "0x7"},
        {2, kColDimHeaderOT, "0"}},
       -1,
       0},
      {"hex and leading blank pass",
       {{1, kColStartInput, " 0x10"}, {1, kColNumInput, "$FF"}},
       -1,
       0},
      {"trailing blank fails", {{1, kColStartInput, "10 "}}, 1, 833},
      {"small y is enabled", {{1, kColEnable, "y"}, {1, kColTimePoll, "0"}}, 1, 837},
      {"blank before Y disables", {{1, kColEnable, " Y"}, {1, kColTimePoll, "0"}}, -1, 0},
      {"disabled invalid row", {{1, kColEnable, "N"}, {1, kColIPAddress, "bad"}}, -1, 0},
      {"enabled row without address ends the walk",
       {{2, kColIPAddress, " "}, {3, kColIPAddress, "10.0.0.3"}},
       -1,
       0},
      {"disabled row without address does not end the walk",
       {{2, kColEnable, "N"}, {3, kColIPAddress, "10.0.0.3"}},
       3,
       833},
  };
  // A fresh rules object per case keeps edits from one case out of the next.
  for (const ValidationCase& c : cases) {
    EtherNetIPRules rules;
    fill(rules.table(), 1, kValidRow);
    for (const Edit& e : c.edits) rules.table().set_cell(e.row, e.col, e.text);
    const auto failure = rules.Controllo_dati();
    if (c.row < 0) {
      EXPECT_EQ(failure, std::nullopt) << c.name;
    } else {
      ASSERT_TRUE(failure.has_value()) << c.name;
      EXPECT_EQ(failure->row, c.row) << c.name;
      EXPECT_EQ(failure->entry, c.entry) << c.name;
    }
  }
}

// Enabled rows' input bytes and output bytes are each summed and checked against 1438, which is
// itself allowed: 700 + 738 passes. Outputs of 719 + 720 = 1439 fail. When both sums are over,
// only the input message is given. A total failure always reports row 0.
TEST(EtherNetIPValidation, TotalsAgainst1438) {
  struct TotalCase {
    const char* in1;
    const char* in2;
    const char* out1;
    const char* out2;
    std::optional<std::string> message;
  };
  const TotalCase cases[] = {
      {"800", "700", "0", "0",
       "Error!! The Total Number of Input Bytes must be between 0 and 1438"},
      {"700", "738", "0", "0", std::nullopt},
      {"0", "0", "719", "720",
       "Error!! The Total Number of Output Bytes must be between 0 and 1438"},
      {"1000", "1000", "1000", "1000",
       "Error!! The Total Number of Input Bytes must be between 0 and 1438"},
  };
  for (const TotalCase& c : cases) {
    EtherNetIPRules rules;
    fill(rules.table(), 1, kValidRow);
    fill(rules.table(), 2, kValidRow);
    rules.table().set_cell(1, rules::kColNumInput, c.in1);
    rules.table().set_cell(2, rules::kColNumInput, c.in2);
    rules.table().set_cell(1, rules::kColNumOutput, c.out1);
    rules.table().set_cell(2, rules::kColNumOutput, c.out2);
    const auto failure = rules.Controllo_dati();
    ASSERT_EQ(failure.has_value(), c.message.has_value()) << c.in1 << "+" << c.in2;
    if (failure) {
      EXPECT_EQ(failure->row, 0);
      EXPECT_EQ(rules::ethernetip_failure_text(*failure, lang_en()), *c.message);
    }
  }

  // A disabled row does not count; a row error comes before the totals.
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  fill(rules.table(), 2, kValidRow);
  fill(rules.table(), 3, kValidRow);
  rules.table().set_cell(1, rules::kColNumInput, "800");
  rules.table().set_cell(2, rules::kColNumInput, "700");
  rules.table().set_cell(2, rules::kColEnable, "N");
  EXPECT_EQ(rules.Controllo_dati(), std::nullopt);
  rules.table().set_cell(2, rules::kColEnable, "Y");
  rules.table().set_cell(3, rules::kColTimePoll, "");
  ASSERT_TRUE(rules.Controllo_dati().has_value());
  EXPECT_EQ(rules::ethernetip_failure_text(*rules.Controllo_dati(), lang_en()),
            "Error row 3!! Poll Time must be between 1 and 100000000");
}

// Five address parts fail validation: the user sees exactly one error dialog, and the file on disk
// keeps its previous bytes.
TEST(EtherNetIPOk, InvalidTableShowsOneErrorAndWritesNothing) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  testing_support::write_bytes(file, kEmptyFile);
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  rules.table().set_cell(1, rules::kColIPAddress, "192.168.1.1.5");
  RecordingMessenger m;
  EXPECT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::Invalid);
  ASSERT_EQ(m.log.size(), 1u);
  EXPECT_EQ(m.log[0].kind, Kind::Error);
  EXPECT_EQ(m.log[0].text,
            "Error row 1!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)");
  EXPECT_EQ(testing_support::read_bytes(file), kEmptyFile);
}

// Row 2 is disabled and has no address, so validation walks on and accepts row 3. Saving still
// stops at row 2, the first row without an address, so row 3's data would be lost and OK asks
// first. The queued answers give No to the first click, which writes nothing and leaves the table
// as it is, and Yes to the second click, which saves rows 1 only.
TEST(EtherNetIPOk, RowsBelowTheGapAskBeforeTheyAreDropped) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  testing_support::write_bytes(file, kEmptyFile);
  EtherNetIPRules rules;
  ASSERT_TRUE(rules.FormShow(file).ok());
  fill(rules.table(), 1, kValidRow);
  rules.table().set_cell(2, rules::kColEnable, "N");
  fill(rules.table(), 3, kValidRow);
  rules.table().set_cell(3, rules::kColIPAddress, "10.0.0.3");
  EXPECT_EQ(rules.Controllo_dati(), std::nullopt);
  EXPECT_TRUE(rules::ethernetip_unsaved_rows_hold_data(rules.table()));

  RecordingMessenger m;
  m.answers = {Messenger::Answer::No, Messenger::Answer::Yes};
  EXPECT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::Declined);
  EXPECT_EQ(testing_support::read_bytes(file), kEmptyFile);
  ASSERT_EQ(m.log.size(), 1u);
  EXPECT_EQ(m.log[0].kind, Kind::YesNo);
  EXPECT_EQ(
      m.log[0].text,
      "Rows after the first row without an address hold data that will not be saved. Save anyway?");
  EXPECT_EQ(row_text(rules.table(), 3).substr(0, 10), "Y|10.0.0.3")
      << "the table stays as the user left it";

  EXPECT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::Saved);
  ASSERT_TRUE(rules.FormShow(file).ok());
  EXPECT_EQ(rules.table().cell(1, rules::kColIPAddress), "192.168.1.10");
  EXPECT_EQ(row_text(rules.table(), 2), kEmptyRow);
  EXPECT_EQ(row_text(rules.table(), 3), kEmptyRow) << "row 3 is gone at the next opening";
}

// Decides when the gap prompt appears. Only data in rows after the first row without an address
// counts. Enable cells, blank-only text and data in the gap row itself do not. When all ten rows
// have addresses there is no gap, so nothing is asked.
TEST(EtherNetIPOk, WhatCountsAsDataBelowTheGap) {
  struct GapCase {
    const char* name;
    std::vector<Edit> edits;  // row 1 holds kValidRow, rows 2.. are reset
    bool all_rows_valid;      // rows 2..10 hold kValidRow too
    bool asks;
  };
  using namespace rules;
  const GapCase cases[] = {
      {"nothing below", {}, false, false},
      {"only Enable check boxes below", {{3, kColEnable, "N"}, {10, kColEnable, ""}}, false, false},
      {"blanks below", {{4, kColMnemonic, "  "}}, false, false},
      {"a mnemonic below", {{4, kColMnemonic, "later"}}, false, true},
      {"data in the last row", {{10, kColTimePoll, "5"}}, false, true},
      {"data only in the gap row itself", {{2, kColMnemonic, "no address"}}, false, false},
      {"no gap: all ten rows saved", {}, true, false},
  };
  for (const GapCase& c : cases) {
    EtherNetIPRules rules;
    fill(rules.table(), 1, kValidRow);
    for (const Edit& e : c.edits) rules.table().set_cell(e.row, e.col, e.text);
    if (c.all_rows_valid)
      for (int r = 2; r <= 10; ++r) fill(rules.table(), r, kValidRow);
    EXPECT_EQ(rules::ethernetip_unsaved_rows_hold_data(rules.table()), c.asks) << c.name;
  }
}

TEST(EtherNetIPOk, DisabledInvalidRowIsSavedUnchanged) {
  TempDir dir;
  const auto file = dir / rules::kEtherNetIPRulesFile;
  EtherNetIPRules rules;
  fill(rules.table(), 1,
       {"N", "999.1.1.1", "-5", "x", "", "", "0", "", "", "", "", "9", "", "off"});
  RecordingMessenger m;
  ASSERT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::Saved);
  EXPECT_TRUE(m.log.empty());
  EtherNetIPRules again;
  ASSERT_TRUE(again.FormShow(file).ok());
  EXPECT_EQ(row_text(again.table(), 1), "N|999.1.1.1|-5|x|||0|||||9||off");
}

// The target's parent folder is a regular file, so the write fails. The single error names the
// target path, and the existing file at "plain" keeps its byte.
TEST(EtherNetIPOk, FailedWriteIsReportedAndOldFileKept) {
  TempDir dir;
  testing_support::write_bytes(dir / "plain", "x");
  const auto file = dir / "plain" / rules::kEtherNetIPRulesFile;  // parent is a regular file
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  RecordingMessenger m;
  EXPECT_EQ(rules.Btn_OKClick(file, m, lang_en()), OkResult::WriteFailed);
  ASSERT_EQ(m.log.size(), 1u);
  EXPECT_EQ(m.log[0].kind, Kind::Error);
  EXPECT_EQ(m.log[0].text.rfind("Error! The file could not be written: " + file.string(), 0), 0u);
  EXPECT_EQ(testing_support::read_bytes(dir / "plain"), "x");
}

// Every row button acts on the row of the current cell, whatever its column. Copy from row 1 and
// paste at row 5 gives identical rows. Insert at row 1 adds an enabled empty row and pushes the
// old row 1, now disabled, down to row 2. Delete asks for confirmation first; after Yes it removes
// row 1, and the disabled row returns to row 1.
TEST(EtherNetIPRowButtons, WorkOnTheCurrentRow) {
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  rules.table().set_current(1, 3);
  RecordingMessenger m;
  rules::RowCopyBuffer buffer;
  EXPECT_EQ(rules.Btn_CopyRowClick(buffer), rules::RowOpResult::Done);
  rules.table().set_current(5, 2);
  EXPECT_EQ(rules.Btn_PasteRowClick(buffer, m, lang_en()), rules::RowOpResult::Done);
  EXPECT_EQ(row_text(rules.table(), 5), row_text(rules.table(), 1));
  rules.table().set_cell(1, rules::kColEnable, "N");
  rules.table().set_current(1, 2);
  EXPECT_EQ(rules.Btn_InsRowClick(m, lang_en()), rules::RowOpResult::Done);
  EXPECT_EQ(row_text(rules.table(), 1), kEmptyRow) << "inserted rows are enabled";
  EXPECT_EQ(rules.table().cell(2, rules::kColEnable), "N");
  m.answers = {Messenger::Answer::Yes};
  EXPECT_EQ(rules.Btn_DelRowClick(m, lang_en()), rules::RowOpResult::Done);
  EXPECT_EQ(m.log.back().text, "Are you sure to delete the Row number 1");
  EXPECT_EQ(rules.table().cell(1, rules::kColEnable), "N");
}

// Row 2 has no address but its Instance T>O holds " 5", so it is passed over. Row 3's address is
// only blanks, and its Enable, Num Input and Mnemonic cells do not stop it from being the first
// free row.
TEST(EtherNetIPImport, FirstFreeRowAndCellsFilled) {
  EtherNetIPRules rules;
  RuleTable& t = rules.table();
  t.set_cell(1, rules::kColIPAddress, "10.0.0.1");
  t.set_cell(2, rules::kColInstanceTO, " 5");
  t.set_cell(3, rules::kColIPAddress, "  ");
  t.set_cell(3, rules::kColEnable, "N");
  t.set_cell(3, rules::kColMnemonic, "kept");
  t.set_cell(3, rules::kColNumInput, "4");
  EXPECT_EQ(rules::ethernetip_first_free_row(t), 3);

  // Columns 3..8 of the EDS chooser: instance O>T, point O>T, instance T>O,
  // point T>O, header O>T, header T>O.
  const rules::EdsConnectionTexts picked{"150", "101", "100", "102", "Default", "2"};
  EXPECT_EQ(rules::import_eds_connection(t, picked), 3);
  EXPECT_EQ(row_text(t, 3), "N|  ||4||||100|102|150|101|2|Default|kept");
  EXPECT_EQ(rules::ethernetip_first_free_row(t), 4);
}

// When all ten rows have addresses there is no free row, so the import returns nullopt and every
// row keeps its text.
TEST(EtherNetIPImport, NoFreeRowChangesNothing) {
  EtherNetIPRules rules;
  for (int r = 1; r <= 10; ++r)
    rules.table().set_cell(r, rules::kColIPAddress, "10.0.0." + std::to_string(r));
  std::vector<std::string> before;
  for (int r = 1; r <= 10; ++r) before.push_back(row_text(rules.table(), r));
  EXPECT_EQ(
      rules::import_eds_connection(rules.table(), {"1", "101", "1", "100", "Default", "Default"}),
      std::nullopt);
  for (int r = 1; r <= 10; ++r)
    EXPECT_EQ(row_text(rules.table(), r), before[static_cast<std::size_t>(r - 1)]);
}

TEST(EtherNetIPCheck, StoredFileGivesTheDialogsMessage) {
  TempDir dir;
  EXPECT_EQ(rules::check_ethernetip_project(dir.path(), lang_en()), std::nullopt) << "missing file";

  const auto file = dir / rules::kEtherNetIPRulesFile;
  EtherNetIPRules rules;
  fill(rules.table(), 1, kValidRow);
  ASSERT_TRUE(rules::save_ethernetip_rules(file, rules.table()).ok);
  EXPECT_EQ(rules::check_ethernetip_project(dir.path(), lang_en()), std::nullopt);

  testing_support::write_bytes(file, "<R><row Enable=\"Y\" IP_Address=\"10.0.0.1\"/></R>");
  EXPECT_EQ(rules::check_ethernetip_project(dir.path(), lang_en()),
            std::optional<std::string>("Error row 1!! Start Input must be major or equal to 0"));

  testing_support::write_bytes(file, "<R><row Enable=\"Y\"</R>");
  const auto broken = rules::check_ethernetip_project(dir.path(), lang_en());
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->rfind(
                "Error! The file is not a valid XML document: " + file.string() + " (line 1", 0),
            0u)
      << *broken;
}

}  // namespace
