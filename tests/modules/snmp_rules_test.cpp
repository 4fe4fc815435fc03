/*
 * Tests the SNMP module's read and write tables: the character rule shared by community names and
 * descriptions, the order and text of validation messages, the rule that descriptions differ
 * across both tables, how column 0 numbers the enabled rows, and the copy flag that the two tables
 * share. In each case row 1 of both tables holds the valid kRead and kWrite rows, and the edited
 * row goes into row 2. Messages therefore name row 2, and the duplicate check always has other
 * descriptions to compare against.
 */
#include "modules/snmp_rules.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "support/temp_dir.h"
#include "support/recording_messenger.h"

using namespace module_test;
using modules::ModuleRules;

namespace {

// A read row that passes every check. Its description temp1 is column 11, and kWrite's description
// level is column 7; these are the cells the duplicate rule compares.
const Cells kRead = {"Y",  "Public", "Int",          "N",    "N", "N", "", "10", "0",
                     "16", "temp1",  "192.168.1.10", "None", "r"};
const Cells kWrite = {"Y", "Private", "String", "20", "0", "16", "level", "None", "w"};

struct Case {
  const char* name;
  int table;
  Edits edits;
  std::string expected;
};

// A true result means refused. Mode 0, the community-name rule, takes letters of either case and
// digits and refuses "_" and blanks. Mode 1, the description rule, refuses a text whose first
// character is an uppercase letter or a digit, and refuses the non-ASCII byte pair. Both modes
// accept an empty text.
TEST(Snmp, CheckErrorCommNameDesc) {
  struct C {
    const char* text;
    int mode;
    bool refused;
  };
  const C cases[] = {{"Public", 0, false},  {"ABC123", 0, false}, {"public_1", 0, true},
                     {"", 0, false},        {"a b", 0, true},     {"temp1", 1, false},
                     {"Temp1", 1, true},    {"1temp", 1, true},   {"", 1, false},
                     {"t\xC3\xA9", 1, true}};
  for (const C& c : cases)
    EXPECT_EQ(modules::Check_Error_CommName_Desc(c.text, c.mode), c.refused)
        << c.text << " " << c.mode;
}

// Only the first failure is shown. A row whose Enable is " Y" is not validated at all, so its bad
// community name passes. The timer box in column 6 is read ignoring case, and only when it is
// ticked must the time in column 7 be 1 to 1000000000. Position is checked only for presence, so
// "abc" passes. Type ignores case: "int" with 64 bits passes.
TEST(Snmp, ChecksInOrderWithExactMessages) {
  const std::string e = "Error row 2";
  const std::string allowed =
      "(allowed characters are \"a\"..\"z\", \"A\"..\"Z\" and \"0\"..\"9\")";
  // String needs start bit 0 and 1 to 16 bytes, while Int allows up to 64 bits. The IP needs four
  // parts of at most 255, and blanks around it are ignored. A write description equal to the read
  // row's temp1 gives the message without a row number. "Level" fails the lowercase rule before
  // any duplicate check. Two empty descriptions count as equal. A disabled row is left out of the
  // duplicate check.
  const std::vector<Case> cases = {
      {"valid", 0, {}, ""},
      {"community underscore",
       0,
       {{2, "public_1"}},
       e + "!! [SNMP Read] Community Name is not correct " + allowed},
      {"type empty", 0, {{3, " "}}, e + "!! [SNMP Read] Type must be selected"},
      {"timer time empty",
       0,
       {{6, "y"}, {7, ""}},
       e + "!! [SNMP Read] Time must be between 1 and 1000000000 ms"},
      {"timer time 0",
       0,
       {{6, "Y"}, {7, "0"}},
       e + "!! [SNMP Read] Time must be between 1 and 1000000000 ms"},
      {"no timer time empty", 0, {{6, "N"}, {7, ""}}, ""},
      {"position empty", 0, {{8, ""}}, e + "!! [SNMP Read] Position must be selected"},
      {"position presence only", 0, {{8, "abc"}}, ""},
      {"start bit empty", 0, {{9, ""}}, e + "!! [SNMP Read] Start Bit must be selected"},
      {"string bit 3",
       0,
       {{3, "String"}, {9, "3"}},
       e + "!! [SNMP Read] Start Bit must be 0 if Type is String"},
      {"string 16", 0, {{3, "String"}, {10, "16"}}, ""},
      {"string 17",
       0,
       {{3, "String"}, {10, "17"}},
       e + "!! [SNMP Read] Num Bits/Bytes must be between 1 and 16 bytes"},
      {"int 64", 0, {{10, "64"}}, ""},
      {"int 65",
       0,
       {{10, "65"}},
       e + "!! [SNMP Read] Num Bits/Bytes must be between 1 and 64 bits"},
      {"lower int", 0, {{3, "int"}, {10, "64"}}, ""},
      {"description uppercase",
       0,
       {{11, "Temp1"}},
       e + "!! [SNMP Read] Description is not correct " + allowed +
           ". First character must be a letter and must be lowercase"},
      {"ip 256",
       0,
       {{12, "192.168.1.256"}},
       e + "!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"ip three parts",
       0,
       {{12, "192.168.1"}},
       e + "!! [SNMP Read] IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)"},
      {"ip blanks", 0, {{12, " 192.168.1.1 "}}, ""},
      {"conversion empty", 0, {{13, ""}}, e + "!! [SNMP Read] Conversion must be selected"},
      {"enable untrimmed", 0, {{1, " Y"}, {2, "bad_"}}, ""},
      {"write community",
       1,
       {{2, "a-b"}},
       e + "!! [SNMP Write] Community Name is not correct " + allowed},
      {"write type", 1, {{3, ""}}, e + "!! [SNMP Write] Type must be selected"},
      {"write position", 1, {{4, ""}}, e + "!! [SNMP Write] Position must be selected"},
      {"write bit", 1, {{5, ""}}, e + "!! [SNMP Write] Start Bit must be selected"},
      {"write string bit",
       1,
       {{5, "1"}},
       e + "!! [SNMP Write] Start Bit must be 0 if Type is String"},
      {"write bytes",
       1,
       {{6, "0"}},
       e + "!! [SNMP Write] Num Bits/Bytes must be between 1 and 16 bytes"},
      {"write bits",
       1,
       {{3, "Int"}, {6, "65"}},
       e + "!! [SNMP Write] Num Bits/Bytes must be between 1 and 64 bits"},
      {"write description typo",
       1,
       {{7, "_x"}},
       e + "!! [SNMP Write] Descrtiption is not correct " + allowed +
           ". First character must be a letter and must be lowercase"},
      {"write conversion", 1, {{8, ""}}, e + "!! [SNMP Write] Conversion must be selected"},
      {"same description across tables",
       1,
       {{7, "temp1"}},
       "Error!! The Descriptions must be all differents"},
      {"case differs",
       1,
       {{7, "Level"}},
       e + "!! [SNMP Write] Descrtiption is not correct " + allowed +
           ". First character must be a letter and must be lowercase"},
      {"two empty descriptions", 1, {{7, ""}}, "Error!! The Descriptions must be all differents"},
      {"disabled duplicate", 1, {{1, "N"}, {7, "temp1"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleRules m(modules::snmp_module());
    m.reset_and_prepare({});
    // Row 1 of each table is valid with distinct descriptions; the case edits row 2.
    fill(m, 0, 1, kRead);
    fill(m, 1, 1, kWrite);
    const bool read = c.table == 0;
    Cells second = edited(read ? kRead : kWrite, c.edits);
    // Keep descriptions apart unless the case is about them.
    const int desc_col = read ? 11 : 7;
    bool edits_description = false;
    for (const auto& [col, text] : c.edits) edits_description |= col == desc_col;
    if (!edits_description)
      second[static_cast<std::size_t>(desc_col - 1)] = read ? "temp2" : "level2";
    fill(m, c.table, 2, second);
    // In this case row 1 of the write table is emptied as well, so that two empty descriptions
    // meet.
    if (std::string(c.name) == "two empty descriptions") m.table(1).set_cell(1, 7, "");
    EXPECT_EQ(message(m), c.expected);
  }
}

// The description rule checks only the first character, so "levelA" is accepted. The duplicate
// comparison is case-sensitive: "levelA" and "levela" pass, and two "levelA" cells are refused.
TEST(Snmp, LevelAndLevelaDifferOnlyInCaseAndPass) {
  ModuleRules m(modules::snmp_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, edited(kRead, {{11, "levelA"}}));
  fill(m, 1, 1, edited(kWrite, {{7, "levela"}}));
  EXPECT_EQ(message(m), "");
  m.table(1).set_cell(1, 7, "levelA");
  EXPECT_EQ(message(m), "Error!! The Descriptions must be all differents");
}

// Column 0 numbers enabled rows from 1 and leaves disabled rows empty. A lowercase "y" counts as
// enabled here. Rows after the loaded ones are reset to "Y", so they are numbered too: row 256
// gets 255. Each table is numbered on its own, as the write table's "" then "1" shows.
TEST(Snmp, RuleIndexCountsEnabledRowsOnly) {
  testing_support::TempDir dir;
  testing_support::write_bytes(
      dir / "SNMP_Trap.xml",
      "<SNMP_Trap><SNMP_Trap_Read>"
      "<row Enable=\"Y\" Community_Name=\"a\"/><row Enable=\"N\" Community_Name=\"b\"/>"
      "<row Enable=\"y\" Community_Name=\"c\"/></SNMP_Trap_Read>"
      "<SNMP_Trap_Write><row Enable=\"N\" Community_Name=\"d\"/></SNMP_Trap_Write></SNMP_Trap>");
  ModuleRules m(modules::snmp_module());
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  const rules::RuleTable& r = m.table(0);
  EXPECT_EQ(r.cell(1, 0), "1");
  EXPECT_EQ(r.cell(2, 0), "");
  EXPECT_EQ(r.cell(3, 0), "2");
  EXPECT_EQ(r.cell(4, 0), "3");  // rows after the gap count too (reset gives "Y")
  EXPECT_EQ(r.cell(256, 0), "255");
  EXPECT_EQ(m.table(1).cell(1, 0), "");
  EXPECT_EQ(m.table(1).cell(2, 0), "1");
  // Loaded defaults: conversion "None", check boxes "N".
  EXPECT_EQ(row_text(r, 1), "Y|a||N|N|N|||||||None|");
  // Ticking the box and renumbering.
  m.table(0).set_cell(2, 1, "Y");
  // renumber(0) recomputes table 0's index column from its Enable cells. The enabled row 2 takes 2
  // and shifts row 3 to 3. r is a reference, so it sees the change.
  m.renumber(0);
  EXPECT_EQ(r.cell(2, 0), "2");
  EXPECT_EQ(r.cell(3, 0), "3");
  // The read and write position lists are built when loading. Their sizes are fixed by the module
  // and are checked here as they stand.
  EXPECT_EQ(r.column_items(modules::kSrPosition).size(), 1438u);
  EXPECT_EQ(m.table(1).column_items(modules::kSwPosition).back(), "1437");
}

// Copying in one table sets that table's row_copied flag and clears the other's. Pasting into a
// table whose flag is clear reports NotCopied and sends the message, even though the shared buffer
// holds a row.
TEST(Snmp, CopyInOneTableClearsTheOtherTablesFlag) {
  ModuleRules m(modules::snmp_module());
  rules::RowCopyBuffer buffer;
  m.table(0).set_current(1, 1);
  m.table(1).set_current(1, 1);
  EXPECT_EQ(m.Btn_CopyRowClick(1, buffer), rules::RowOpResult::Done);
  EXPECT_TRUE(m.table(1).row_copied());
  EXPECT_EQ(m.Btn_CopyRowClick(0, buffer), rules::RowOpResult::Done);
  EXPECT_TRUE(m.table(0).row_copied());
  EXPECT_FALSE(m.table(1).row_copied());
  common::RecordingMessenger msg;
  EXPECT_EQ(m.Btn_PasteRowClick(1, buffer, msg, lang_en()), rules::RowOpResult::NotCopied);
  EXPECT_EQ(msg.texts(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
}

}  // namespace
