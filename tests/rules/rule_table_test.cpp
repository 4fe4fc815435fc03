/*
 * Exercises RuleTable, the grid of rule rows behind a module's settings, together with
 * compose_failure's message text. Row 0 is the header and column 0 holds the row number, so data
 * lies in rows 1..rule_count and columns 1..column_count-1. The helpers build a six-column,
 * four-rule spec, fill rows from column 1 onward and flatten each row to an "a|b|c" string, so
 * whole-table expectations stay compact. Operations that ask first do so through
 * RecordingMessenger, and its queued answers decide whether they end Declined or Done.
 */
#include "rules/rule_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/messages.h"
#include "lang/lang_table.h"
#include "modules/ethernetip_rules.h"
#include "support/recording_messenger.h"

using common::Messenger;
using common::RecordingMessenger;
using rules::ColumnSpec;
using rules::EditorKind;
using rules::RowCopyBuffer;
using rules::RowOpResult;
using rules::RuleTable;
using rules::TableSpec;

namespace {

using Kind = RecordingMessenger::Entry::Kind;

// The row-number column gets hint -1, and hint_at on its header returns an empty string below.
// Hidden defaults to false, so only small_spec's note column can be hidden.
ColumnSpec col(EditorKind kind, int title, int hint, bool hidden = false) {
  ColumnSpec c;
  c.kind = kind;
  c.title_entry = title;
  c.hint_entry = hint;
  c.hidden = hidden;
  return c;
}

// 4 rules; columns: N, Enable (check box), Key, List, Flag (check box), Note.
TableSpec small_spec(bool enable_column = true, bool hide_note = false) {
  TableSpec t;
  t.rule_rows = 4;
  t.enable_column = enable_column;
  // Column 2 (Key) is the key column: RulesBeforeGap shows that a row whose key is blank or
  // whitespace ends the count of rules.
  t.key_column = 2;
  t.error_row_entry = 831;
  t.delete_prompt_entry = 840;
  ColumnSpec list = col(EditorKind::FixedList, 818, 826);
  list.items = {"A", "B"};
  // Index order matters to every test: 0 row number, 1 Enable, 2 Key, 3 List, 4 Flag, 5 Note
  // (hidden when hide_note is set).
  t.columns = {col(EditorKind::RowNumber, 814, -1), col(EditorKind::CheckBox, 815, 823),
               col(EditorKind::Text, 816, 824),     list,
               col(EditorKind::CheckBox, 819, 827), col(EditorKind::Text, 822, 830, hide_note)};
  return t;
}

// Rows as "cells 1..C-1 joined with |", for compact expectations.
std::vector<std::string> rows_of(const RuleTable& t) {
  // Column 0 is left out because expect_row_numbers checks it separately. A fresh row flattens to
  // "Y||||", which is the Enable default followed by four empty cells.
  std::vector<std::string> out;
  for (int r = 1; r <= t.rule_count(); ++r) {
    std::string s;
    for (int c = 1; c < t.column_count(); ++c) s += (c > 1 ? "|" : "") + t.cell(r, c);
    out.push_back(s);
  }
  return out;
}

void fill(RuleTable& t, int row, const std::vector<std::string>& cells) {
  // cells[0] goes to column 1, so callers never write the row number. A shorter vector leaves the
  // later columns as they were.
  for (std::size_t i = 0; i < cells.size(); ++i) t.set_cell(row, static_cast<int>(i) + 1, cells[i]);
}

// Every row holds data, so the last row counts as used, and inserting into this table has to ask
// before pushing that row out.
RuleTable full_table() {
  RuleTable t(small_spec());
  fill(t, 1, {"Y", "k1", "A", "N", "n1"});
  fill(t, 2, {"N", "k2", "B", "Y", "n2"});
  fill(t, 3, {"Y", "k3", "A", "N", "n3"});
  fill(t, 4, {"y", "k4", "B", "Y", "n4"});
  return t;
}

void expect_row_numbers(const RuleTable& t) {
  // Row numbers must match the row index after every shift, for example row 3 shows "3".
  for (int r = 1; r <= t.rule_count(); ++r) EXPECT_EQ(t.cell(r, 0), std::to_string(r));
}

const lang::LangTable& lang_en() {
  // One default-constructed LangTable is shared by all tests, and the expected English texts below
  // come from it.
  static const lang::LangTable table;
  return table;
}

// A fresh table has row_count = rule_count + 1 for the header, and each rule starts enabled.
// Headers stay empty until apply_language runs. Only header cells of columns with a hint entry
// have hints. Header and row-number cells can't be edited. Out-of-range reads return an empty
// string, and a write to row 5 returns false.
TEST(RuleTable, CreationResetLanguageAndHints) {
  RuleTable t(small_spec());
  EXPECT_EQ(t.column_count(), 6);
  EXPECT_EQ(t.rule_count(), 4);
  EXPECT_EQ(t.row_count(), 5);
  EXPECT_EQ(rows_of(t), (std::vector<std::string>{"Y||||", "Y||||", "Y||||", "Y||||"}));
  expect_row_numbers(t);
  EXPECT_EQ(t.cell(0, 2), "");
  t.apply_language(lang_en());
  EXPECT_EQ(t.cell(0, 0), "N");
  EXPECT_EQ(t.cell(0, 1), "Enable");
  EXPECT_EQ(t.cell(0, 5), "Mnemonic");
  EXPECT_EQ(t.hint_at(0, 2, lang_en()), "Insert the IP Address of EtherNet/IP Slave");
  EXPECT_EQ(t.hint_at(0, 0, lang_en()), "");
  EXPECT_EQ(t.hint_at(1, 2, lang_en()), "");
  EXPECT_FALSE(t.is_editable(0, 2));
  EXPECT_FALSE(t.is_editable(2, 0));
  EXPECT_TRUE(t.is_editable(2, 2));
  EXPECT_FALSE(t.set_cell(5, 1, "x"));
  EXPECT_EQ(t.cell(9, 9), "");

  // Without an Enable column a new row starts fully empty.
  RuleTable no_enable(small_spec(false));
  EXPECT_EQ(rows_of(no_enable)[0], "||||");
}

TEST(RuleTable, ListItemsAndPositionLists) {
  TableSpec schema = small_spec();
  // Turning column 3 into a PositionList makes set_position_count(3, 3) append "0", "1" and "2"
  // after the fixed item.
  schema.columns[3].kind = EditorKind::PositionList;
  schema.columns[3].items = {"None"};
  RuleTable t(schema);
  EXPECT_EQ(t.column_items(3), std::vector<std::string>{"None"});
  t.set_position_count(3, 3);
  EXPECT_EQ(t.column_items(3), (std::vector<std::string>{"None", "0", "1", "2"}));
}

// Shrinking to 2 keeps the leading rows. Growing back to 3 adds a reset row (enabled, empty)
// instead of restoring the old row 3.
TEST(RuleTable, SetRuleCountKeepsAndResets) {
  RuleTable t = full_table();
  t.set_rule_count(2);
  EXPECT_EQ(rows_of(t), (std::vector<std::string>{"Y|k1|A|N|n1", "N|k2|B|Y|n2"}));
  t.set_rule_count(3);
  EXPECT_EQ(rows_of(t)[2], "Y||||");
  expect_row_numbers(t);
}

// Deleting row 1 shifts rows 2..4 up by one. The freed last row is left fully empty, not
// re-enabled the way inserted rows are.
TEST(DelRow, FirstRowMovesAllUpAndEmptiesLast) {
  RuleTable t = full_table();
  EXPECT_EQ(t.Del_Row(1), RowOpResult::Done);
  EXPECT_EQ(rows_of(t),
            (std::vector<std::string>{"N|k2|B|Y|n2", "Y|k3|A|N|n3", "y|k4|B|Y|n4", "||||"}));
  expect_row_numbers(t);
}

TEST(DelRow, LastRowOnlyEmptiesIt) {
  RuleTable t = full_table();
  // Deleting the last row only clears it. Row 0 (the header) and row 5 (past the end) are rejected
  // as InvalidRow.
  EXPECT_EQ(t.Del_Row(4), RowOpResult::Done);
  EXPECT_EQ(rows_of(t),
            (std::vector<std::string>{"Y|k1|A|N|n1", "N|k2|B|Y|n2", "Y|k3|A|N|n3", "||||"}));
  EXPECT_EQ(t.Del_Row(0), RowOpResult::InvalidRow);
  EXPECT_EQ(t.Del_Row(5), RowOpResult::InvalidRow);
}

TEST(DelRow, PromptWithRowNumberOnlyYesDeletes) {
  RuleTable t = full_table();
  RecordingMessenger m;
  // Answers are used in order. The first No declines and leaves the table untouched; the second
  // Yes deletes row 3, so the old row 4 lands at index 2. Each call logs one question.
  m.answers = {Messenger::Answer::No, Messenger::Answer::Yes};
  EXPECT_EQ(t.Del_Row(3, m, lang_en()), RowOpResult::Declined);
  EXPECT_EQ(rows_of(t), rows_of(full_table()));
  EXPECT_EQ(t.Del_Row(3, m, lang_en()), RowOpResult::Done);
  EXPECT_EQ(rows_of(t)[2], "y|k4|B|Y|n4");
  ASSERT_EQ(m.log.size(), 2u);
  EXPECT_EQ(m.log[0].kind, Kind::YesNo);
  EXPECT_EQ(m.log[0].text, "Are you sure to delete the Row number 3");
}

TEST(InsRow, ShiftsDownAndEnables) {
  RuleTable t = full_table();
  t.Del_Row(4);  // last row free: no question
  RecordingMessenger m;
  // Inserting at 2 moves rows 2..3 down and drops the now-empty last row. The new row 2 is
  // enabled.
  EXPECT_EQ(t.Ins_Row(2, m, lang_en()), RowOpResult::Done);
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(rows_of(t),
            (std::vector<std::string>{"Y|k1|A|N|n1", "Y||||", "N|k2|B|Y|n2", "Y|k3|A|N|n3"}));
  expect_row_numbers(t);

  RuleTable u(small_spec(false));
  fill(u, 1, {"Y", "k1"});
  // The last row of u is empty, so nothing is asked, even though m has no queued answer left
  // (which would count as No).
  EXPECT_EQ(u.Ins_Row(1, m, lang_en()), RowOpResult::Done);
  EXPECT_EQ(rows_of(u)[0], "||||") << "tables without an Enable column insert empty rows";
  EXPECT_EQ(rows_of(u)[1], "Y|k1|||");
}

TEST(InsRow, FilledLastRowAsksBeforeItIsPushedOut) {
  RecordingMessenger m;
  m.answers = {Messenger::Answer::No, Messenger::Answer::Yes};
  RuleTable t = full_table();
  // With a filled last row the first No leaves everything as it was. The following Yes shifts rows
  // 1..3 down and discards the old row 4.
  EXPECT_EQ(t.Ins_Row(1, true, m, lang_en()), RowOpResult::Declined);
  EXPECT_EQ(rows_of(t), rows_of(full_table()));
  ASSERT_EQ(m.log.size(), 1u);
  EXPECT_EQ(m.log[0].kind, Kind::YesNo);
  EXPECT_EQ(
      m.log[0].text,
      "The last row holds data that the insertion will push out of the table. Insert anyway?");

  EXPECT_EQ(t.Ins_Row(1, true, m, lang_en()), RowOpResult::Done);
  EXPECT_EQ(rows_of(t),
            (std::vector<std::string>{"Y||||", "Y|k1|A|N|n1", "N|k2|B|Y|n2", "Y|k3|A|N|n3"}));
}

TEST(InsRow, AtLastRowEmptiesItAfterYes) {
  RecordingMessenger m;
  m.answers = {Messenger::Answer::Yes};
  RuleTable t = full_table();
  // Inserting at the last row itself replaces it with an enabled, empty row after one Yes.
  EXPECT_EQ(t.Ins_Row(4, true, m, lang_en()), RowOpResult::Done);
  EXPECT_EQ(rows_of(t)[3], "Y||||");
  EXPECT_EQ(m.log.size(), 1u);
}

TEST(InsRow, LastRowWithOnlyCheckBoxesOrBlanksIsNotAsked) {
  RecordingMessenger m;
  RuleTable t = full_table();
  // Row 4 now holds only check-box values, a whitespace key and empty cells, so it counts as free
  // and nothing is asked. Passing false leaves the inserted row empty rather than enabled, whereas
  // passing true gave "Y||||" above.
  fill(t, 4, {"Y", " \t", "", "Y", ""});
  EXPECT_EQ(t.Ins_Row(1, false, m, lang_en()), RowOpResult::Done);
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(rows_of(t)[0], "||||");
}

TEST(CopyPaste, CopyFillsBufferAndSetsFlag) {
  RuleTable t = full_table();
  RowCopyBuffer buffer;
  buffer.cells = {"old"};
  EXPECT_FALSE(t.row_copied());
  // Copy_Row replaces the buffer's old content with cells 1..5 of row 2 and sets row_copied. reset
  // clears that flag, but the buffer is held outside the table and keeps its cells.
  EXPECT_EQ(t.Copy_Row(2, buffer), RowOpResult::Done);
  EXPECT_TRUE(t.row_copied());
  EXPECT_EQ(buffer.cells, (std::vector<std::string>{"N", "k2", "B", "Y", "n2"}));
  t.reset();
  EXPECT_FALSE(t.row_copied()) << "every opening clears the flag";
  EXPECT_EQ(buffer.cells.size(), 5u) << "the buffer outlives the opening";
}

TEST(CopyPaste, PasteWithoutCopyIs1102EvenWithAFittingBuffer) {
  RuleTable t = full_table();
  RowCopyBuffer buffer;
  buffer.cells = {"Y", "x", "A", "N", "z"};
  RecordingMessenger m;
  // Pasting needs row_copied on this table. A buffer filled elsewhere, even one of the right
  // width, gives NotCopied, logs one Error and changes nothing.
  EXPECT_EQ(t.Paste_Row(1, buffer, m, lang_en()), RowOpResult::NotCopied);
  ASSERT_EQ(m.log.size(), 1u);
  EXPECT_EQ(m.log[0].kind, Kind::Error);
  EXPECT_EQ(m.log[0].text, "Error!!! Copy a valid row before Paste it");
  EXPECT_EQ(rows_of(t), rows_of(full_table()));
}

TEST(CopyPaste, PasteIntoFreeRowAsksNothingAndCopiesCheckBoxes) {
  RuleTable t = full_table();
  t.Del_Row(4);
  fill(t, 4, {"N", "  ", "", "Y", ""});  // only check boxes and blanks: free
  RowCopyBuffer buffer;
  t.Copy_Row(2, buffer);
  RecordingMessenger m;
  // Pasting into a free row asks nothing and overwrites the check boxes too: Enable becomes "N"
  // and Flag "Y". The row number in column 0 stays 4.
  EXPECT_EQ(t.Paste_Row(4, buffer, m, lang_en()), RowOpResult::Done);
  EXPECT_TRUE(m.log.empty());
  EXPECT_EQ(rows_of(t)[3], "N|k2|B|Y|n2");
  EXPECT_EQ(t.cell(4, 0), "4");
}

TEST(CopyPaste, PasteIntoUsedRowAsks1100) {
  RuleTable t = full_table();
  RowCopyBuffer buffer;
  t.Copy_Row(1, buffer);
  RecordingMessenger m;
  m.answers = {Messenger::Answer::No, Messenger::Answer::Yes};
  // A used target row asks first. No leaves the table unchanged, and Yes overwrites row 3 with row
  // 1's cells.
  EXPECT_EQ(t.Paste_Row(3, buffer, m, lang_en()), RowOpResult::Declined);
  EXPECT_EQ(rows_of(t), rows_of(full_table()));
  EXPECT_EQ(t.Paste_Row(3, buffer, m, lang_en()), RowOpResult::Done);
  EXPECT_EQ(rows_of(t)[2], "Y|k1|A|N|n1");
  ASSERT_EQ(m.log.size(), 2u);
  EXPECT_EQ(m.log[0].kind, Kind::YesNo);
  EXPECT_EQ(m.log[0].text, "Row Already used. Do you want to overwrite the values?");
}

TEST(CopyPaste, RowFromTableWithOtherColumnCountIs1101) {
  rules::EtherNetIPRules eip;
  eip.table().set_cell(1, rules::kColIPAddress, "192.168.1.10");
  RowCopyBuffer buffer;  // the program-wide buffer, shared by both tables
  ASSERT_EQ(eip.table().Copy_Row(1, buffer), RowOpResult::Done);
  // An EtherNet/IP row copies 14 cells. Pasting it into a table with 5-cell rows is refused with
  // WrongColumnCount, even with row_copied set, and the table is left unchanged.
  EXPECT_EQ(buffer.cells.size(), 14u);

  RuleTable module = full_table();
  module.set_row_copied(true);  // a copy was made in this table during this opening
  RecordingMessenger m;
  EXPECT_EQ(module.Paste_Row(1, buffer, m, lang_en()), RowOpResult::WrongColumnCount);
  ASSERT_EQ(m.log.size(), 1u);
  EXPECT_EQ(m.log[0].kind, Kind::Error);
  EXPECT_EQ(m.log[0].text, "Error in the Copy values!!! Copy a valid row before Paste it");
  EXPECT_EQ(rows_of(module), rows_of(full_table()));
}

// A single navigation case: whether the note column is hidden, whether the walk is on, the key
// pressed, the start cell, whether Jump_Next_Cell reports the key as handled, and the cell
// expected afterwards.
struct JumpCase {
  const char* name;
  bool hide_note;
  bool enabled;
  int key;
  int row, col;
  bool consumed;
  int to_row, to_col;
};

TEST(JumpNextCell, EnterWalk) {
  // Enter moves right along a row and goes from the last shown column to column 1 of the next row,
  // wrapping from the last rule back to row 1. Header and row-number cells take the key without
  // moving. With the note hidden, column 4 is last, so (2,4) goes to (3,1).
  const JumpCase cases[] = {
      {"off: grid handles Enter", false, false, 13, 2, 2, false, 2, 2},
      {"other key", false, true, 'a', 2, 2, false, 2, 2},
      {"moves right", false, true, 13, 2, 2, true, 2, 3},
      {"from Enable", false, true, 13, 1, 1, true, 1, 2},
      {"last column to next row", false, true, 13, 2, 5, true, 3, 1},
      {"last column of row R to row 1", false, true, 13, 4, 5, true, 1, 1},
      {"header: consumed, no move", false, true, 13, 0, 3, true, 0, 3},
      {"row number column: consumed, no move", false, true, 13, 3, 0, true, 3, 0},
      {"hidden last column is stepped over", true, true, 13, 2, 4, true, 3, 1},
      {"hidden: last shown column of row R", true, true, 13, 4, 4, true, 1, 1},
  };
  for (const JumpCase& c : cases) {
    RuleTable t(small_spec(true, c.hide_note));
    t.set_current(c.row, c.col);
    EXPECT_EQ(t.Jump_Next_Cell(c.key, c.enabled), c.consumed) << c.name;
    EXPECT_EQ(t.current_row(), c.to_row) << c.name;
    EXPECT_EQ(t.current_col(), c.to_col) << c.name;
  }
  RuleTable hidden(small_spec(true, true));
  // The count includes the row-number column: six columns minus the hidden note gives 5.
  EXPECT_EQ(hidden.visible_column_count(), 5);
}

TEST(AutoSizeCol, HeaderDoubleClickFitsWidestText) {
  RuleTable t = full_table();
  t.apply_language(lang_en());  // header of column 5: "Mnemonic" (8 characters)
  t.set_cell(3, 5, "a longer note");
  // Each character is 7 wide, so an expected width is the text length times 7.
  const auto width = [](std::string_view s) { return static_cast<int>(s.size()) * 7; };
  const int before = t.column_width(5);
  // Only header row 0 with the flag set to true resizes. The other calls return nullopt and leave
  // the width alone.
  EXPECT_EQ(t.Auto_Size_Col(1, 5, true, width), std::nullopt);
  EXPECT_EQ(t.Auto_Size_Col(0, 5, false, width), std::nullopt);
  EXPECT_EQ(t.column_width(5), before);
  // "a longer note" has 13 characters, which is more than the 8 of the header "Mnemonic".
  EXPECT_EQ(t.Auto_Size_Col(0, 5, true, width), 13 * 7);
  EXPECT_EQ(t.column_width(5), 13 * 7);
  // The header "Enable" (6 characters) is wider than the one-character cells in that column.
  EXPECT_EQ(t.Auto_Size_Col(0, 1, true, width), 6 * 7) << "the header may be the widest text";
}

// rules_before_gap counts rows from 1 up to the first row whose key is blank or whitespace. A
// whitespace key at row 3 gives 2, and an empty key at row 1 gives 0.
TEST(RuleTable, RulesBeforeGap) {
  RuleTable t = full_table();
  EXPECT_EQ(t.rules_before_gap(), 4);
  t.set_cell(3, 2, " \t ");
  EXPECT_EQ(t.rules_before_gap(), 2);
  t.set_cell(1, 2, "");
  EXPECT_EQ(t.rules_before_gap(), 0);
}

// With keys k1..k2000, inserting at 1 asks once because row 2000 is used; the queued Yes accepts,
// and k2000 drops out. Deleting row 1 then shifts everything back and leaves row 2000 empty, still
// numbered "2000".
TEST(RuleTable, LargeTableOperationsKeepOrder) {
  TableSpec schema = small_spec();
  schema.rule_rows = 2000;
  RuleTable t(schema);
  for (int r = 1; r <= 2000; ++r) t.set_cell(r, 2, "k" + std::to_string(r));
  RecordingMessenger m;
  m.answers = {Messenger::Answer::Yes};
  ASSERT_EQ(t.Ins_Row(1, m, lang_en()), RowOpResult::Done);
  EXPECT_EQ(t.cell(2, 2), "k1");
  EXPECT_EQ(t.cell(2000, 2), "k1999");
  ASSERT_EQ(t.Del_Row(1), RowOpResult::Done);
  EXPECT_EQ(t.cell(1, 2), "k1");
  EXPECT_EQ(t.cell(1999, 2), "k1999");
  EXPECT_EQ(t.cell(2000, 2), "");
  EXPECT_EQ(t.cell(2000, 0), "2000");
}

// A failure with a row gives an "Error row N!!" prefix. Without a row the number is omitted. When
// a bound is set it becomes the upper limit in the text, and a tail entry adds trailing words.
TEST(ComposeFailure, RowPrefixBoundAndTail) {
  rules::CheckFailure row_failure;
  row_failure.row = 3;
  row_failure.entry = 837;
  EXPECT_EQ(rules::compose_failure(lang_en(), 831, row_failure),
            "Error row 3!! Poll Time must be between 1 and 100000000");
  rules::CheckFailure byte_failure;
  byte_failure.row = 7;
  byte_failure.entry = 1452;
  byte_failure.bound = "1499";
  byte_failure.tail_entry = 1450;
  EXPECT_EQ(rules::compose_failure(lang_en(), 1444, byte_failure),
            "Error row 7!! Byte3 must be between 0 and 1499 or None");
  rules::CheckFailure total;
  total.entry = 838;
  total.bound = "1438";
  EXPECT_EQ(rules::compose_failure(lang_en(), 831, total),
            "Error!! The Total Number of Input Bytes must be between 0 and 1438");
}

}  // namespace
