/*
 * Tests the KNX rules module on three fronts: the order and exact wording of the row checks, how a
 * saved file is loaded back into the table, and the text of the document it writes. Each test
 * builds a ModuleRules from knx_module() and fills rows through the shared helpers. Errors are
 * read back through message(), which returns the first failure's text, or an empty string when
 * every rule passes.
 */
#include "modules/knx_rules.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "support/temp_dir.h"

using namespace module_test;
using modules::ModuleRules;

namespace {

// Enable, Source, Dest, APCI, Priority, Format, Extended, ReTest, OnCMD,
// OnChange, OnTimer, Poll Time, Position, Bit Mode, Length, Mnemonic.
const Cells kRule = {"Y", "1.1.20", "1/2/3", "Write", "Normal", "None", "N", "N",
                     "N", "Y",      "N",     "",      "0",      "No",   "2", "m"};

// Row 1 always holds the untouched kRule and row 2 holds the edited copy. An empty expectation
// therefore means both rows pass, and any error names row 2.
TEST(Knx, ChecksInOrderWithExactMessages) {
  // Every KNX error starts with the row and the section name, and the check's own text follows
  // after a blank.
  const std::string e = "Error row 2!! [KNX in Write] ";
  const std::string src = e + "Source Address must be a valid KNX Address (Ex. 1.1.20)";
  const std::string dst_ind = e + "Destination Address must be a valid KNX Address (Ex. 1.1.20)";
  const std::string dst_grp = e + "Destination Address must be a valid KNX Address (Ex. 230.240)";
  struct Case {
    Edits edits;
    std::string expected;
  };
  // Edit columns are kRule indexes plus one, so 2 is Source, 3 is Destination and 15 is Length.
  // Length limits depend on Bit Mode and Extended: 14 or 255 bytes with Bit Mode "No", and 112 or
  // 2040 with a bit number. The position check then works in bits, so Position 1559, bit 6 and
  // Length 2 gives 1559*8+6+2 = 12480 = 1560*8, which passes, while bit 7 goes one over. The
  // Length range is checked before the sum, so 1550 with 15 reports the range error.
  const Case cases[] = {
      {{}, ""},
      {{{2, "0.0.0"}}, ""},
      {{{2, "16.1.1"}}, src},
      {{{2, "1/2/3"}}, src},
      {{{2, "65535"}}, ""},
      {{{2, "0"}}, src},
      {{{2, " 230.240 "}}, ""},
      {{{3, "0/0/0"}}, dst_grp},
      {{{3, "31/7/255"}}, ""},
      {{{3, "32/0/1"}}, dst_grp},
      {{{3, "1/2047"}}, ""},
      {{{3, "1.1.20"}}, ""},
      {{{3, "230.240"}}, ""},
      {{{3, "16.0.0"}}, dst_ind},
      {{{4, "write"}}, ""},
      {{{4, "1023"}}, ""},
      {{{4, "1024"}}, e + "APCI must be between 0 and 1023 or use the value Read or Write"},
      {{{5, "normal"}}, e + "Priority must be System or Urgent or Normal or Low"},
      {{{6, " "}}, e + "Format is not correct"},
      {{{11, "y"}, {12, "0"}}, e + "Poll Time must be between 1 and 100000000"},
      {{{11, "Y"}, {12, "1"}}, ""},
      {{{13, "1560"}}, e + "Position must be between 0 and 1559"},
      {{{13, ""}}, e + "Position must be between 0 and 1559"},
      {{{14, "8"}}, e + "Bit Mode must be \"No\" or between 0 and 7"},
      {{{13, "1550"}, {15, "10"}}, ""},
      {{{13, "1550"}, {15, "11"}}, e + "Position plus Length must be minor or equal to 1560"},
      {{{13, "1550"}, {15, "15"}}, e + "Length must be between 1 and 14"},
      {{{15, "0"}}, e + "Length must be between 1 and 14"},
      {{{7, "Y"}, {15, "255"}}, ""},
      {{{7, "y"}, {15, "256"}}, e + "Length must be between 1 and 255"},
      {{{13, "1559"}, {14, "7"}, {15, "2"}},
       e + "Position plus Length must be minor or equal to 1560"},
      {{{13, "1559"}, {14, "6"}, {15, "2"}}, ""},
      {{{14, "0"}, {15, "113"}}, e + "Length must be between 1 and 112"},
      {{{7, "Y"}, {14, "0"}, {15, "2040"}}, ""},
      {{{7, "Y"}, {14, "0"}, {15, "2041"}}, e + "Length must be between 1 and 2040"},
      {{{1, "y"}, {2, "bad"}}, ""},
      {{{1, " Y "}, {2, "bad"}}, src},
  };
  for (const Case& c : cases) {
    // A fresh module for each case keeps one case's edits out of the next.
    ModuleRules m(modules::knx_module());
    m.reset_and_prepare({});
    fill(m, 0, 1, kRule);
    const Cells row = edited(kRule, c.edits);
    fill(m, 0, 2, row);
    std::string trace;
    // The trace lists the case's edits, so a failing expectation shows which case it came from.
    for (const auto& [col, text] : c.edits) trace += std::to_string(col) + "=" + text + " ";
    EXPECT_EQ(message(m), c.expected) << trace;
  }
}

// Loading turns the unknown priority "Medium" into Normal, keeps "Low", and fills a missing
// priority with Normal. Format gets None, On Command and On Timer get N, and the Destination stays
// empty.
TEST(Knx, PriorityNormalisedOnLoadRequiredAttributesStayEmpty) {
  testing_support::TempDir dir;
  testing_support::write_bytes(dir / "KNX_SetAccess.xml",
                               "<BACnet_to_KNX><KNX_in_Write>"
                               "<row Enable=\"y\" Source_Address=\"1.1.1\" Priority=\"Medium\"/>"
                               "<row Source_Address=\"1.1.2\" Priority=\"Low\"/>"
                               "<row Source_Address=\"1.1.3\"/>"
                               "</KNX_in_Write></BACnet_to_KNX><!--SW_VERSION = 1.000-->");
  ModuleRules m(modules::knx_module());
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  // Fields in order are Enable, Source, Destination, APCI, Priority, Format, Extended, ReTest, On
  // Command, On Change, On Timer, Poll Time, Position, Bit Mode, Length, Mnemonic.
  EXPECT_EQ(row_text(m.table(0), 1), "y|1.1.1|||Normal|None|||N||N|||||");
  EXPECT_EQ(m.table(0).cell(2, modules::kKnxPriority), "Low");
  EXPECT_EQ(m.table(0).cell(3, modules::kKnxPriority), "Normal");
  // The Position column's choice list ends at the last valid position.
  EXPECT_EQ(m.table(0).column_items(modules::kKnxPosition).back(), "1559");
  // The lowercase-y rule is skipped; the others fail on their empty destination.
  EXPECT_EQ(
      message(m),
      "Error row 2!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 230.240)");
  // Changing row 1's Enable to "Y" brings that row into validation, so it now reports the first
  // failure.
  m.table(0).set_cell(1, 1, "Y");
  EXPECT_EQ(
      message(m),
      "Error row 1!! [KNX in Write] Destination Address must be a valid KNX Address (Ex. 230.240)");
}

// The KNX section sits indented inside the root element. An empty section is written on one line,
// attributes follow column order, and the version comment follows the root.
TEST(Knx, FileLayoutHasTheSectionUnderTheRoot) {
  ModuleRules m(modules::knx_module());
  m.reset_and_prepare({});
  EXPECT_EQ(m.document_text(),
            "<BACnet_to_KNX>\n  <KNX_in_Write></KNX_in_Write>\n</BACnet_to_KNX>\n<!--SW_VERSION = "
            "1.000-->\n");
  fill(m, 0, 1, kRule);
  EXPECT_EQ(
      m.document_text(),
      "<BACnet_to_KNX>\n  <KNX_in_Write>\n"
      "    <row Enable=\"Y\" Source_Address=\"1.1.20\" Destination_Address=\"1/2/3\" "
      "APCI=\"Write\" "
      "Priority=\"Normal\" Format=\"None\" Extended=\"N\" ReTest=\"N\" On_Command=\"N\" "
      "On_Change=\"Y\" On_Timer=\"N\" Poll_Time=\"\" Position=\"0\" Bit_Mode=\"No\" Length=\"2\" "
      "Mnemonic=\"m\"></row>\n"
      "  </KNX_in_Write>\n</BACnet_to_KNX>\n<!--SW_VERSION = 1.000-->\n");
}

}  // namespace
