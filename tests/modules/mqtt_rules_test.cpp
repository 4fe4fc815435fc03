/*
 * Tests the MQTT module's publish and subscribe rule tables through ModuleRules: the
 * topic-template keyword check on its own, the order and exact text of the validation messages,
 * how column visibility decides which cells are validated, and a load and save round trip. Each
 * case builds a fresh ModuleRules, calls reset_and_prepare to set default cells and visibility,
 * types row 1 with fill and reads the dialog's text through message(). Table 0 is publish and
 * table 1 subscribe. kPub and kSub pass every check, so each edit sets off only the check it
 * targets.
 */
#include "modules/mqtt_rules.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "support/temp_dir.h"

using namespace module_test;
using modules::ModuleRules;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// Publish: Topic Retained QoS DataType Dimension Position IPAddress InputTemplate Template OnChange
// Mnemonic
const Cells kPub = {"plant/t1", "N", "0", "Int", "2", "0", "", "", "$VALUE$", "N", "p"};
// Subscribe: Topic Retained QoS DataType Dimension Position IPAddress Port EthType InputTemplate
// Template Mnemonic
const Cells kSub = {"plant/s1", "N", "1", "Float", "4", "10", "", "", "", "", "$VALUE$", "s"};

// One validation case: the edits go onto kPub when table is 0 and onto kSub otherwise, and
// expected is the whole message, or empty when the row passes.
struct Case {
  const char* name;
  int table;
  Edits edits;
  std::string expected;
};

// In these cases every refused text has an odd number of dollar signs ("$VALUE" has one, "a
// $VALUE$ b $" has three) and every accepted one an even number or none, so an unknown keyword
// such as "$X$" passes.
TEST(Mqtt, ErrorInTopicTemplate) {
  struct C {
    const char* text;
    bool error;
  };
  const C cases[] = {
      {"$VALUE$$TIME$", false}, {"$VALUE", true},    {"$X$", false},        {"", false},
      {"a $VALUE$ b $", true},  {" $TIME$ ", false}, {"no keywords", false}};
  // Streaming the text names the failing case in the test output.
  for (const C& c : cases) EXPECT_EQ(modules::Error_In_Topic_Template(c.text), c.error) << c.text;
}

// Only the first failing check is reported: "dimension before position" breaks both and expects
// only the dimension message. Data type is compared ignoring letter case and surrounding blanks,
// so " int " with dimension 3 fails like Int. Int takes 1, 2, 4 or 8, Float 4 or 8, and String,
// Base64 or any other type takes anything above 0. Position accepts 1569 and refuses 1570 or an
// empty cell.
TEST(Mqtt, ChecksInOrderWithExactMessages) {
  // Messages begin with the row number and the table's title; every case edits row 1.
  const std::string p = "Error row 1!! [MQTT Publish] ";
  const std::string s = "Error row 1!! [MQTT Subscribe] ";
  // The hidden publish columns 7 and 8 and subscribe columns 7 to 10 hold bad values without a
  // message, because hidden cells are not validated.
  const std::vector<Case> cases = {
      {"valid publish", 0, {}, ""},
      {"type empty", 0, {{4, " "}}, p + "Data Type must be selected"},
      {"int 3", 0, {{5, "3"}}, p + "Dimension must be equal to 1 or 2 or 4 or 8"},
      {"int 8", 0, {{5, "8"}}, ""},
      {"lower int", 0, {{4, " int "}, {5, "3"}}, p + "Dimension must be equal to 1 or 2 or 4 or 8"},
      {"float 2", 0, {{4, "Float"}, {5, "2"}}, p + "Dimension must be equal to 4 or 8"},
      {"string 0", 0, {{4, "String"}, {5, "0"}}, p + "Dimension must be major of 0"},
      {"base64 100", 0, {{4, "Base64"}, {5, "100"}}, ""},
      {"other type empty dim", 0, {{4, "Text"}, {5, ""}}, p + "Dimension must be major of 0"},
      {"position 1569", 0, {{6, "1569"}}, ""},
      {"position 1570", 0, {{6, "1570"}}, p + "Position must be beetween 0 and 1439"},
      {"position empty", 0, {{6, ""}}, p + "Position must be beetween 0 and 1439"},
      {"dimension before position",
       0,
       {{5, "3"}, {6, ""}},
       p + "Dimension must be equal to 1 or 2 or 4 or 8"},
      {"hidden ip and input template", 0, {{7, "bad"}, {8, "$"}}, ""},
      {"template one dollar", 0, {{9, "$VALUE"}}, p + "Template not Correct, Check the Keywords"},
      {"template unknown keyword", 0, {{9, "$X$"}}, ""},
      {"template empty", 0, {{9, ""}}, ""},
      {"valid subscribe", 1, {}, ""},
      {"sub type", 1, {{4, ""}}, s + "Data Type must be selected"},
      {"sub int", 1, {{4, "Int"}, {5, "5"}}, s + "Dimension must be equal to 1 or 2 or 4 or 8"},
      {"sub float", 1, {{5, "2"}}, s + "Dimension must be equal to 4 or 8"},
      {"sub string", 1, {{4, "String"}, {5, "-1"}}, s + "Dimension must be major of 0"},
      {"sub position", 1, {{6, "abc"}}, s + "Position must be beetween 0 and 1439"},
      {"sub hidden port ip type input", 1, {{7, "x"}, {8, "abc"}, {9, "?"}, {10, "$"}}, ""},
      {"sub template", 1, {{11, "$$$"}}, s + "Template not Correct, Check the Keywords"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh module per case keeps one case's edits out of the next.
    ModuleRules m(modules::mqtt_module());
    // reset_and_prepare must run before fill, because it sets the default cells and the column
    // visibility that the checks depend on.
    m.reset_and_prepare({});
    fill(m, c.table, 1, edited(c.table == 0 ? kPub : kSub, c.edits));
    EXPECT_EQ(message(m), c.expected);
  }
}

// The subscribe row holds a bad IP, port 70000 and a lone "$" input template, and it passes while
// those columns are hidden. Showing the columns one at a time brings each check in at its column's
// place. Once IP and port are both shown, the IP message wins because its column comes first.
TEST(Mqtt, ShownColumnsAreCheckedHiddenOnesAreNot) {
  ModuleRules m(modules::mqtt_module());
  m.reset_and_prepare({});
  fill(m, 1, 1, edited(kSub, {{7, "300.1.1.1"}, {8, "70000"}, {10, "$"}}));
  EXPECT_EQ(message(m), "");
  // A column shown (as another family member would) is checked in its place.
  m.table(1).set_hidden(modules::kMsPort, false);
  EXPECT_EQ(message(m), "Error row 1!! [MQTT Subscribe] Port must be between 0 and 65535");
  m.table(1).set_hidden(modules::kMsIpAddress, false);
  EXPECT_EQ(
      message(m),
      "Error row 1!! [MQTT Subscribe] IP Address must be a Valid IP Address (Ex. 192.168.2.167)");
  // Blanks around the IP are accepted, and 65535 is the port's upper bound, so the next message
  // can only come from the input template.
  m.table(1).set_cell(1, modules::kMsIpAddress, " 192.168.2.167 ");
  m.table(1).set_cell(1, modules::kMsPort, "65535");
  m.table(1).set_hidden(modules::kMsInputTemplate, false);
  EXPECT_EQ(message(m),
            "Error row 1!! [MQTT Subscribe] Input Template not Correct, Check the Keywords");
  // The next opening sets the visibility again.
  m.reset_and_prepare({});
  // reset_and_prepare hides port and retained in subscribe again. In publish it shows retained and
  // template and hides IP address and input template.
  EXPECT_TRUE(m.table(1).is_hidden(modules::kMsPort));
  EXPECT_TRUE(m.table(1).is_hidden(modules::kMsRetained));
  EXPECT_FALSE(m.table(0).is_hidden(modules::kMpRetained));
  EXPECT_TRUE(m.table(0).is_hidden(modules::kMpIpAddress));
  EXPECT_TRUE(m.table(0).is_hidden(modules::kMpInputTemplate));
  EXPECT_FALSE(m.table(0).is_hidden(modules::kMpTemplate));
}

// FormShow reads MQTT_Set_Topic.xml from the folder. Attributes missing from a row load as empty
// cells, except OnChange, which loads as "N". Hidden cells such as the publish IP keep their
// loaded text. Each table ends with 1024 rules. document_text writes every column in column order,
// the hidden ones included, and keeps the subscribe row's port 99999 as loaded.
TEST(Mqtt, HiddenCellsLoadAndSaveAndTheRootIsTheOnlyTopLevelNode) {
  TempDir dir;
  write_bytes(
      dir / "MQTT_Set_Topic.xml",
      "<MQTT_Set_Topic><MQTT_Publish>"
      "<row Topic=\"a/b\" Retained=\"Y\" QoS=\"1\" IPAddress=\"10.0.0.1\" Template=\"$VALUE$\" "
      "Mnemonic=\"m\"/>"
      "</MQTT_Publish><MQTT_Subscribe>"
      "<row Topic=\"c\" Retained=\"N\" QoS=\"2\" DataType=\"Int\" Dimension=\"1\" Position=\"0\" "
      "IPAddress=\"x\" Port=\"99999\" EthType=\"UDP\" InputTemplate=\"$\" Template=\"\" "
      "Mnemonic=\"\"/>"
      "</MQTT_Subscribe></MQTT_Set_Topic>");
  ModuleRules m(modules::mqtt_module());
  // ASSERT stops the test so that no later lookup runs on a failed load.
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  EXPECT_EQ(row_text(m.table(0), 1), "a/b|Y|1||||10.0.0.1||$VALUE$|N|m");
  EXPECT_EQ(m.table(0).rule_count(), 1024);
  EXPECT_EQ(m.table(1).rule_count(), 1024);
  // The loaded publish row has no type, dimension or position, so these are filled in to let
  // validation pass before the text is compared.
  m.table(0).set_cell(1, modules::kMpDataType, "Int");
  m.table(0).set_cell(1, modules::kMpDimension, "1");
  m.table(0).set_cell(1, modules::kMpPosition, "0");
  // ASSERT ensures the document text below is compared only for tables that pass validation.
  ASSERT_EQ(message(m), "");
  EXPECT_EQ(m.document_text(),
            "<MQTT_Set_Topic>\n"
            "  <MQTT_Publish>\n"
            "    <row Topic=\"a/b\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"1\" "
            "Position=\"0\" "
            "IPAddress=\"10.0.0.1\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"N\" "
            "Mnemonic=\"m\"></row>\n"
            "  </MQTT_Publish>\n"
            "  <MQTT_Subscribe>\n"
            "    <row Topic=\"c\" Retained=\"N\" QoS=\"2\" DataType=\"Int\" Dimension=\"1\" "
            "Position=\"0\" "
            "IPAddress=\"x\" Port=\"99999\" EthType=\"UDP\" InputTemplate=\"$\" Template=\"\" "
            "Mnemonic=\"\"></row>\n"
            "  </MQTT_Subscribe>\n"
            "</MQTT_Set_Topic>\n");
}

}  // namespace
