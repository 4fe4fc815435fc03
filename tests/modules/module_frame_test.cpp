/*
 * Tests the behaviour every rules module shares: the registry order, loading and saving files, the
 * stop at the first blank key, the error wording, and the prompts shown for saving, inserting and
 * deleting rows. Most cases use the CAN receive module with kRx as the base row. A
 * RecordingMessenger captures each prompt and supplies the queued answers, and expected prompt
 * texts are looked up by id in the English language table.
 */
#include "modules/module_frame.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/messages.h"
#include "module_test_support.h"
#include "modules/can_rules.h"
#include "modules/knx_rules.h"
#include "modules/module_registry.h"
#include "modules/snmp_rules.h"
#include "support/temp_dir.h"
#include "support/recording_messenger.h"

using namespace module_test;
using common::RecordingMessenger;
using modules::ModuleRules;
using modules::OkResult;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// A valid CAN receive rule. Column 2 is COBID, 4 is Dim and 6 is Byte1 in the cases below.
const Cells kRx = {"Y", "100", "2.0A (11 bits)", "2", "0", "0", "1", "None", "", "", "", "", "",
                   "",  "rx"};

// table_index gives a section's position within its module's file and -1 for the root element
// name. find_module returns null for a name not in the registry.
TEST(ModuleFrame, RegistryInModuleTableOrder) {
  std::vector<std::string> names, files;
  for (const auto* d : modules::module_table()) {
    names.push_back(d->cli_name);
    files.push_back(d->file);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"can-receive", "can-transmit", "snmp", "bacnet", "knx",
                                             "mqtt", "pdo", "sdo-client", "sdo-server"}));
  EXPECT_EQ(files, (std::vector<std::string>{
                       "CAN_Rec_Frames.xml", "CAN_Send_Frames.xml", "SNMP_Trap.xml",
                       "BACnet_Slave_SetAccess.xml", "KNX_SetAccess.xml", "MQTT_Set_Topic.xml",
                       "PDO_CANopen.xml", "SDO_Client_CANopen.xml", "SDO_Server_CANopen.xml"}));
  EXPECT_EQ(modules::find_module("snmp")->table_index("SNMP_Trap_Write"), 1);
  EXPECT_EQ(modules::find_module("can-receive")->table_index("Receive_Frames"), 0);
  EXPECT_EQ(modules::find_module("knx")->table_index("KNX_in_Write"), 0);
  EXPECT_EQ(modules::find_module("knx")->table_index("BACnet_to_KNX"), -1);
  EXPECT_EQ(modules::find_module("bacnet")->table_index("BACnet_in_Write"), 1);
  EXPECT_EQ(modules::find_module("profinet"), nullptr);
}

// With no file present FormShow reports it as missing. Saving then writes every section empty
// without any message, and reloading finds no rows.
TEST(ModuleFrame, EmptyTablesSaveTheRootSectionsAndComment) {
  TempDir dir;
  ModuleRules m(modules::snmp_module());
  EXPECT_TRUE(m.FormShow(dir.path()).missing());
  RecordingMessenger msg;
  EXPECT_EQ(m.Btn_OKClick(dir.path(), msg, lang_en()), OkResult::Saved);
  EXPECT_TRUE(msg.log.empty());
  EXPECT_EQ(
      read_bytes(dir / "SNMP_Trap.xml"),
      "<SNMP_Trap>\n  <SNMP_Trap_Read></SNMP_Trap_Read>\n  <SNMP_Trap_Write></SNMP_Trap_Write>\n"
      "</SNMP_Trap>\n<!--SW_VERSION = 1.000-->\n");
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  EXPECT_EQ(m.saved_rows(0), 0);
  EXPECT_EQ(m.saved_rows(1), 0);
}

// A key of only blanks in row 4 ends the rule list, so the invalid row 5 is neither checked nor
// written. Rows 2 and 3 are still saved: disabled row 2 keeps its invalid Dim, and row 3 keeps its
// leading blank.
TEST(ModuleFrame, RowsAfterTheFirstEmptyKeyAreNeitherValidatedNorSaved) {
  TempDir dir;
  ModuleRules m(modules::can_receive_module());
  m.FormShow(dir.path());
  for (int r : {1, 2, 3, 5, 6}) fill(m, 0, r, edited(kRx, {{2, std::to_string(r)}}));
  m.table(0).set_cell(4, 2, " \t");  // blank key ends the rules
  m.table(0).set_cell(5, 4, "99");   // invalid, not validated
  m.table(0).set_cell(2, 1, "N");    // disabled and invalid: saved unchanged
  m.table(0).set_cell(2, 4, "x");
  m.table(0).set_cell(3, 2, " 12");  // leading blank kept
  EXPECT_EQ(message(m), "");
  RecordingMessenger msg;
  // Before writing, saving asks a yes/no question with text 1106. Answering No returns Declined
  // and no file is created.
  msg.answers = {common::Messenger::Answer::No};
  EXPECT_EQ(m.Btn_OKClick(dir.path(), msg, lang_en()), OkResult::Declined);
  ASSERT_EQ(msg.log.size(), 1u);
  EXPECT_EQ(msg.log[0].kind, RecordingMessenger::Entry::Kind::YesNo);
  EXPECT_EQ(msg.log[0].text, lang_en().text(1106));
  EXPECT_FALSE(std::filesystem::exists(dir / "CAN_Rec_Frames.xml"));
  msg.answers = {common::Messenger::Answer::Yes};
  EXPECT_EQ(m.Btn_OKClick(dir.path(), msg, lang_en()), OkResult::Saved);
  const std::string file = read_bytes(dir / "CAN_Rec_Frames.xml");
  EXPECT_NE(file.find("Enable=\"N\" COBID=\"2\" CAN_Type=\"2.0A (11 bits)\" Dim=\"x\""),
            std::string::npos);
  EXPECT_NE(file.find("COBID=\" 12\""), std::string::npos);
  EXPECT_EQ(file.find("COBID=\"5\""), std::string::npos);
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  EXPECT_EQ(m.saved_rows(0), 3);
  // After reload only three rows are counted as saved. Row 5 comes back with only Enable set.
  EXPECT_EQ(row_text(m.table(0), 5), "Y|||||||||||||");
}

TEST(ModuleFrame, ErrorTextHasNoBlankBetweenRowAndMessage) {
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, kRx);
  fill(m, 0, 2, kRx);
  fill(m, 0, 3, edited(kRx, {{4, "9"}}));
  const auto f = m.Controllo_dati();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->table, 0);
  // The failure records the row, the column and a message id. Its text puts the check's message
  // right after "Error row 3!!" with no section name, unlike the KNX module.
  EXPECT_EQ(f->failure, modules::fail_at(3, modules::kRxDim, 1447));
  EXPECT_EQ(m.failure_text(*f, lang_en()), "Error row 3!! Dimension must be between 1 and 8");
}

TEST(ModuleFrame, MalformedFileIsReportedAndTheTablesStayReset) {
  TempDir dir;
  // The row element is never closed, so the file cannot be parsed.
  write_bytes(dir / "CAN_Rec_Frames.xml", "<Receive_Frames><row COBID=\"1\"></Receive_Frames>");
  ModuleRules m(modules::can_receive_module());
  const common::XmlLoad load = m.FormShow(dir.path());
  EXPECT_EQ(load.status, common::XmlLoad::Status::Malformed);
  EXPECT_EQ(m.saved_rows(0), 0);
  // The project check reports the broken file with text that starts with message 1109. For a
  // module whose file does not exist it returns nothing.
  const auto text =
      modules::check_module_project(modules::can_receive_module(), dir.path(), lang_en());
  ASSERT_TRUE(text);
  EXPECT_EQ(text->rfind(lang_en().text(1109), 0), 0u) << *text;
  // Missing files are fine.
  EXPECT_FALSE(modules::check_module_project(modules::knx_module(), dir.path(), lang_en()));
}

TEST(ModuleFrame, ExcessRowElementsAreIgnoredAndOtherNodesSkipped) {
  TempDir dir;
  std::string xml = "<Receive_Frames><!-- note -->text";
  // 520 rows are written, but loading keeps only the first 512. The comment and text nodes before
  // them are skipped.
  for (int i = 1; i <= 520; ++i) xml += "<row COBID=\"" + std::to_string(i) + "\"/>";
  xml += "</Receive_Frames>";
  write_bytes(dir / "CAN_Rec_Frames.xml", xml);
  ModuleRules m(modules::can_receive_module());
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  EXPECT_EQ(m.saved_rows(0), 512);
  EXPECT_EQ(m.table(0).cell(1, 2), "1");
  EXPECT_EQ(m.table(0).cell(512, 2), "512");
}

TEST(ModuleFrame, FailedSaveIsReportedAndKeepsTheOldFile) {
  TempDir dir;
  // A directory where the file should go: the rename over it fails.
  std::filesystem::create_directory(dir / "CAN_Rec_Frames.xml");
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, kRx);
  RecordingMessenger msg;
  // The write fails, one error starting with text 1108 is shown, and the directory and the table
  // contents are left as they were.
  EXPECT_EQ(m.Btn_OKClick(dir.path(), msg, lang_en()), OkResult::WriteFailed);
  ASSERT_EQ(msg.log.size(), 1u);
  EXPECT_EQ(msg.log[0].kind, RecordingMessenger::Entry::Kind::Error);
  EXPECT_EQ(msg.log[0].text.rfind(lang_en().text(1108), 0), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "CAN_Rec_Frames.xml"));
  EXPECT_EQ(m.table(0).cell(1, 2), "100");
}

TEST(ModuleFrame, InvalidRuleShowsOneErrorAndWritesNothing) {
  TempDir dir;
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 1, edited(kRx, {{6, "1500"}}));
  RecordingMessenger msg;
  // A failed check shows exactly one error and returns Invalid before any file is written.
  EXPECT_EQ(m.Btn_OKClick(dir.path(), msg, lang_en()), OkResult::Invalid);
  EXPECT_EQ(msg.texts(),
            std::vector<std::string>{"Error row 1!! Byte1 must be between 0 and 1499 or None"});
  EXPECT_FALSE(std::filesystem::exists(dir / "CAN_Rec_Frames.xml"));
}

TEST(ModuleFrame, InsertRowEnablesAndAsksBeforePushingOutALastRow) {
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  fill(m, 0, 512, kRx);
  m.table(0).set_current(1, 2);
  RecordingMessenger msg;
  // Row 512 is in use, so inserting asks first with text 1107. With no queued answer the insert is
  // declined.
  EXPECT_EQ(m.Btn_InsRowClick(0, msg, lang_en()), rules::RowOpResult::Declined);
  EXPECT_EQ(msg.texts(), std::vector<std::string>{lang_en().text(1107)});
  msg.answers = {common::Messenger::Answer::Yes};
  // After Yes the new row 1 is enabled and the former last row drops out of the table.
  EXPECT_EQ(m.Btn_InsRowClick(0, msg, lang_en()), rules::RowOpResult::Done);
  EXPECT_EQ(m.table(0).cell(1, 1), "Y");
  EXPECT_FALSE(m.table(0).row_in_use(512));
  msg.clear();
  msg.answers = {common::Messenger::Answer::Yes};
  EXPECT_EQ(m.Btn_DelRowClick(0, msg, lang_en()), rules::RowOpResult::Done);
  // The delete prompt names the row number of the current cell.
  EXPECT_EQ(msg.texts(), std::vector<std::string>{"Are you sure to delete the Row number 1"});
}

}  // namespace

namespace {

TEST(ModuleFrame, CellTextsSurviveSaveAndLoadExactly) {
  TempDir dir;
  ModuleRules m(modules::can_receive_module());
  m.reset_and_prepare({});
  // Tab, CR, LF, the XML special characters, non-ASCII UTF-8 bytes and blanks at both ends must
  // all load back byte for byte.
  const std::string awkward = " tab\there cr\rlf\n<&>\"' \xC3\xA9 ";
  fill(m, 0, 1, edited(kRx, {{14, awkward}}));
  // save() writes directly without the OK button's prompts, and a second module then loads the
  // result.
  ASSERT_TRUE(m.save(dir.path()).ok);
  ModuleRules again(modules::can_receive_module());
  ASSERT_TRUE(again.FormShow(dir.path()).ok());
  EXPECT_EQ(again.table(0).cell(1, 14), awkward);
}

}  // namespace
