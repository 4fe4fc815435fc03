/*
 * Drives the CAN receive and transmit rules through ModuleRules. Each case fills three rows, edits
 * row 3, runs validation and compares the single message it yields, so the expected text pins down
 * both which check fails and the order the checks run in. Two further tests load XML from a
 * temporary directory with FormShow. They check the defaults given to missing attributes, the
 * hidden OnCMD column, the Byte1 choice list and the exact text document_text would save.
 */
#include "modules/can_rules.h"

#include <gtest/gtest.h>

#include "module_test_support.h"
#include "support/temp_dir.h"

using namespace module_test;
using modules::ModuleRules;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// A receive rule that passes every check. Its Byte3 holds "None" because at dimension 2 the
// receive checks reach Byte3.
const Cells kRx = {"Y", "100", "2.0A (11 bits)", "2", "0", "0", "1", "None", "", "", "", "", "",
                   "",  "rx"};
// A transmit rule that passes. OnTimer (column 7) is "N", so its empty Time cell goes unchecked.
const Cells kTx = {
    "Y", "100", "2.0A (11 bits)", "2", "Y", "N", "N", "", "0", "1", "", "", "", "", "", "", "tx"};

struct Case {
  const char* name;
  Edits edits;
  std::string expected;  // message for the rule typed in row 3, "" = accepted
};

// Each case gets a fresh ModuleRules, so nothing carries over between cases. Rows 1 and 2 hold the
// unedited base, which leaves row 3 as the only place an error can come from.
void run_cases(const modules::ModuleDesc& desc, const Cells& base, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleRules m(desc);
    m.reset_and_prepare({});
    fill(m, 0, 1, base);
    fill(m, 0, 2, base);
    fill(m, 0, 3, edited(base, c.edits));
    EXPECT_EQ(message(m), c.expected);
  }
}

// Cases that change two cells show which check runs first: with a bad COB-ID and a bad dimension,
// the COB-ID message wins. Hex written with "0x" or "$" is accepted, but a trailing blank is not.
// An empty CAN type is held to the 29-bit limit. A row with Enable "n" is not validated, while " y
// " still enables its row.
TEST(CanReceive, ChecksInOrderWithExactMessages) {
  const std::string e = "Error row 3";
  run_cases(
      modules::can_receive_module(), kRx,
      {
          {"valid", {}, ""},
          {"standard 2047", {{2, "2047"}}, ""},
          {"hex 0x7FF", {{2, "0x7FF"}}, ""},
          {"dollar $7FF", {{2, "$7FF"}}, ""},
          {"trailing blank", {{2, "2047 "}}, e + "!! CobID must be between 0 and 2047"},
          {"standard 2048", {{2, "2048"}}, e + "!! CobID must be between 0 and 2047"},
          {"extended 2048", {{2, "2048"}, {3, "2.0B (29 bits)"}}, ""},
          {"empty type is extended", {{2, "536870911"}, {3, ""}}, ""},
          {"extended too big",
           {{2, "0x20000000"}, {3, "2.0B (29 bits)"}},
           e + "!! CobID must be between 0x00000000 and 0x1FFFFFFF"},
          {"cob before dimension", {{2, "x"}, {4, "9"}}, e + "!! CobID must be between 0 and 2047"},
          {"dimension 0", {{4, "0"}}, e + "!! Dimension must be between 1 and 8"},
          {"dimension 9", {{4, "9"}}, e + "!! Dimension must be between 1 and 8"},
          {"timeout 0 switches off", {{5, "0"}}, ""},
          {"timeout too big",
           {{5, "100000001"}},
           e + "!! TimeOut must be between 0 and 100000000 milliseconds"},
          {"byte3 checked at dim 2",
           {{8, "abc"}},
           e + "!! Byte3 must be between 0 and 1499 or None"},
          {"byte4 not checked at dim 2", {{9, "abc"}}, ""},
          {"byte1 1499", {{6, "1499"}}, ""},
          {"byte1 1500", {{6, "1500"}}, e + "!! Byte1 must be between 0 and 1499 or None"},
          {"byte2 -1", {{7, "-1"}}, e + "!! Byte2 must be between 0 and 1499 or None"},
          {"byte8 at dim 8",
           {{4, "8"}, {13, "x"}},
           e + "!! Byte8 must be between 0 and 1499 or None"},
          {"disabled invalid row", {{1, "n"}, {2, "x"}}, ""},
          {"enable trimmed lower",
           {{1, " y "}, {2, "x"}},
           e + "!! CobID must be between 0 and 2047"},
      });
}

// Time is checked only when OnTimer is "Y", and then 0 is accepted. Unlike receive, byte checks
// stop at the dimension: Byte3 is free at dimension 2. "None" with blanks around it is allowed for
// Byte1.
TEST(CanTransmit, ChecksInOrderWithExactMessages) {
  const std::string e = "Error row 3";
  run_cases(modules::can_transmit_module(), kTx,
            {
                {"valid", {}, ""},
                {"standard 2048", {{2, "2048"}}, e + "!! CobID must be between 0 and 2047"},
                {"extended", {{2, "2048"}, {3, "2.0B (29 bits)"}}, ""},
                {"dimension", {{4, "abc"}}, e + "!! Dimension must be between 1 and 8"},
                {"time unchecked without timer", {{7, "N"}, {8, "abc"}}, ""},
                {"time checked with timer",
                 {{7, "Y"}, {8, "abc"}},
                 e + "!! Time must be between 0 and 100000000 milliseconds"},
                {"time 0 with timer", {{7, "Y"}, {8, "0"}}, ""},
                {"byte3 not checked at dim 2", {{11, "abc"}}, ""},
                {"byte2 checked at dim 2",
                 {{10, "1500"}},
                 e + "!! Byte2 must be between 0 and 1499 or None"},
                {"byte1 none", {{9, " None "}}, ""},
            });
}

// The loaded rows take defaults for absent attributes: CAN type 2.0A, OnChange "Y", OnTimer "N".
// OnCMD shows "N" even where the file holds "Y". Row 2 sets OnTimer without a Time attribute and
// gets Time "0", while row 3's explicit empty Time stays empty.
TEST(CanTransmit, LoadDefaultsAndTheHiddenOnCmdColumn) {
  TempDir dir;
  write_bytes(dir / "CAN_Send_Frames.xml",
              "<Transmit_Frames>"
              "<row Enable=\"Y\" COBID=\"1\" Dim=\"1\" OnCMD=\"Y\" Byte1=\"5\"/>"
              "<row COBID=\"2\" Dim=\"1\" OnTimer=\"Y\"/>"
              "<row COBID=\"3\" Dim=\"1\" OnTimer=\"Y\" Time=\"\"/>"
              "</Transmit_Frames><!--SW_VERSION = 1.000-->");
  ModuleRules m(modules::can_transmit_module());
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  const rules::RuleTable& t = m.table(0);
  EXPECT_TRUE(t.is_hidden(modules::kTxOnCmd));
  EXPECT_EQ(row_text(t, 1), "Y|1|2.0A (11 bits)|1|Y|N|N||5||||||||");
  EXPECT_EQ(row_text(t, 2), "Y|2|2.0A (11 bits)|1|Y|N|Y|0|||||||||");
  EXPECT_EQ(row_text(t, 3), "Y|3|2.0A (11 bits)|1|Y|N|Y||||||||||");
  // Row 4, the first row past the loaded ones, shows only Enable pre-set to "Y".
  EXPECT_EQ(row_text(t, 4), "Y||||||||||||||||");
  // 1501 choices: "None" first, then 0 through 1499.
  EXPECT_EQ(t.column_items(modules::kTxByte1).size(), 1501u);
  EXPECT_EQ(t.column_items(modules::kTxByte1)[0], "None");
  EXPECT_EQ(t.column_items(modules::kTxByte1)[1500], "1499");

  // A row typed in with an empty OnCMD cell is saved with "N" as well.
  m.table(0).set_cell(3, modules::kTxOnCmd, "");
  m.table(0).set_cell(3, modules::kTxTime, "7");
  // Saving writes every attribute in schema order, with OnCMD "N" on each of the three rows, and
  // puts the version comment on its own line after the root.
  EXPECT_EQ(m.document_text(),
            "<Transmit_Frames>\n"
            "  <row Enable=\"Y\" COBID=\"1\" CAN_Type=\"2.0A (11 bits)\" Dim=\"1\" OnChange=\"Y\" "
            "OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Byte1=\"5\" Byte2=\"\" Byte3=\"\" Byte4=\"\" "
            "Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" Mnemonic=\"\"></row>\n"
            "  <row Enable=\"Y\" COBID=\"2\" CAN_Type=\"2.0A (11 bits)\" Dim=\"1\" OnChange=\"Y\" "
            "OnCMD=\"N\" OnTimer=\"Y\" Time=\"0\" Byte1=\"\" Byte2=\"\" Byte3=\"\" Byte4=\"\" "
            "Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" Mnemonic=\"\"></row>\n"
            "  <row Enable=\"Y\" COBID=\"3\" CAN_Type=\"2.0A (11 bits)\" Dim=\"1\" OnChange=\"Y\" "
            "OnCMD=\"N\" OnTimer=\"Y\" Time=\"7\" Byte1=\"\" Byte2=\"\" Byte3=\"\" Byte4=\"\" "
            "Byte5=\"\" Byte6=\"\" Byte7=\"\" Byte8=\"\" Mnemonic=\"\"></row>\n"
            "</Transmit_Frames>\n"
            "<!--SW_VERSION = 1.000-->\n");
}

// A COB-ID with a leading blank loads unchanged. area_size 1500 matches the 0..1499 byte address
// range checked above. Row 0 holds the column titles and hints after apply_language, and
// column_count counts column 0, which comes before Enable.
TEST(CanReceive, LoadDefaultsAndDescription) {
  TempDir dir;
  write_bytes(dir / "CAN_Rec_Frames.xml", "<Receive_Frames><row COBID=\" 12\"/></Receive_Frames>");
  ModuleRules m(modules::can_receive_module());
  ASSERT_TRUE(m.FormShow(dir.path()).ok());
  // Enable "Y", TimeOut "0", Mnemonic empty; the rest as reset.
  EXPECT_EQ(row_text(m.table(0), 1), "Y| 12|||0|||||||||");
  EXPECT_EQ(m.area_size, 1500);
  m.table(0).apply_language(lang_en());
  EXPECT_EQ(m.table(0).cell(0, 2), "CobID");
  EXPECT_EQ(m.table(0).hint_at(0, 5, lang_en()),
            "Insert the TimeOut in milliseconds of data for each CAN frames, insert 0 do disable "
            "the function");
  EXPECT_EQ(m.table(0).hint_at(0, 13, lang_en()),
            "Insert the position of array where put the byte 8 of CAN frame");
  EXPECT_EQ(m.table(0).column_count(), 15);
}

}  // namespace
