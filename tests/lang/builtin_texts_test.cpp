/*
 * Checks the table returned by lang::builtin_texts: ordering, UTF-8 encoding, which indices hold a
 * text, and the exact wording of selected entries. blocks() describes each window's index range,
 * the last index it uses and the indices it leaves blank. find_text looks entries up by binary
 * search, which only works because the first test proves the table is strictly sorted by index.
 * is_valid_utf8 is a strict decoder that the encoding test relies on, and it has its own test so
 * that it cannot pass everything unnoticed.
 */
#include "lang/builtin_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lang::builtin_texts;
using lang::BuiltinText;

// Index ranges that may hold built-in texts, one per window block.
// `last` is the highest index with a text of its own. Dense blocks have a text
// at every index of [first, last] except the listed holes; the two sparse blocks
// hold only some texts of the range they reserve.
struct Block {
  // Printed in failure messages so that a failing block can be identified.
  const char* name;
  // The block's first index, which EachBlockEndsAtItsLastText requires to have a text.
  int first;
  int reserved_last;  // end of the reserved range
  int last;           // highest index with a text
  // False means DenseBlocksHaveNoUnexpectedHoles skips the block, so only its reserved range and
  // its last text are checked.
  bool dense;
  // Indices in [first, last] that must have no text; they are read only for dense blocks.
  std::vector<int> holes;
};

const std::vector<Block>& blocks() {
  // A function-local static, built on the first call and shared after that. Example: "update"
  // reserves 1000..1042, and its eight holes leave 35 indices that must each have a text.
  static const std::vector<Block> kBlocks = {
      {"main window", 0, 54, 54, true, {}},
      {"new configuration", 100, 199, 116, true, {}},
      {"open configuration", 200, 207, 207, true, {}},
      {"software options", 300, 399, 322, true, {}},
      {"communication", 400, 767, 753, false, {}},
      {"EtherNet/IP connections", 800, 899, 861, true, {808, 809}},
      {"PROFINET file name", 900, 911, 911, true, {}},
      {"update", 1000, 1042, 1042, true, {1007, 1008, 1009, 1010, 1011, 1012, 1013, 1031}},
      {"shared messages",
       1100,
       1199,
       1199,
       true,
       {1111, 1112, 1113, 1114, 1115, 1116, 1117, 1118, 1119, 1121, 1122, 1123, 1124, 1125,
        1126, 1127, 1128, 1129, 1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138, 1139, 1144,
        1145, 1146, 1147, 1148, 1149, 1151, 1152, 1153, 1154, 1155, 1156, 1157, 1158, 1159,
        1160, 1161, 1162, 1163, 1164, 1165, 1166, 1167, 1168, 1169, 1170, 1171, 1172, 1173,
        1174, 1175, 1176, 1177, 1178, 1179, 1180, 1181, 1182, 1183, 1184, 1185, 1186, 1187,
        1188, 1189, 1190, 1191, 1192, 1193, 1194, 1195, 1196}},
      {"SNMP access", 1200, 1286, 1286, true, {}},
      {"CAN transmit", 1300, 1363, 1363, true, {}},
      {"CAN receive", 1400, 1458, 1458, true, {1433}},
      {"BACnet access", 1500, 1560, 1560, true, {}},
      {"BACnet engineering unit", 1600, 1608, 1608, true, {}},
      {"KNX access", 1700, 1760, 1760, true, {1739}},
      {"MQTT topics", 1800, 1882, 1882, true, {}},
      {"topic template", 1900, 1967, 1949, false, {}},
      {"PDO access", 2000, 2091, 2091, true, {}},
      {"SDO client", 2100, 2179, 2179, true, {}},
      {"SDO server", 2200, 2265, 2265, true, {}},
      {"EDS connection chooser", 2300, 2316, 2316, true, {}},
  };
  return kBlocks;
}

// Entry 70 sits outside the main window's text range but has a text of its own.
constexpr int kLooseEntry = 70;

// Uses lower_bound on the index, so it depends on ascending order; nullptr means the index has no
// text of its own.
const char* find_text(int index) {
  const auto texts = builtin_texts();
  const auto it = std::lower_bound(texts.begin(), texts.end(), index,
                                   [](const BuiltinText& t, int i) { return t.index < i; });
  // lower_bound yields the first entry not below index, which is the end or a larger index when
  // index itself is absent.
  if (it == texts.end() || it->index != index) return nullptr;
  return it->text;
}

// The lead byte fixes how many continuation bytes follow and which of its bits belong to the code
// point; the decoded value is then checked for overlong forms, range and surrogates.
bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    // A byte below 0x80 is a whole character and needs no further checks.
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // Continuation bytes in lead position and lead bytes of five or more bytes are rejected
      // here.
      return false;
    }
    // The last byte needed is at i + extra, so that position must be inside the string. Example:
    // "abc\xC2" has i = 3, extra = 1 and size 4, and 4 >= 4 rejects it.
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Every continuation byte must have the 10 prefix and adds its low six bits to the code
      // point.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // kMin[extra] is the smallest code point that needs extra + 1 bytes; a smaller one is
    // overlong. For "\xC0\xAF": 0xC0 & 0x1F = 0, and (0 << 6) | (0xAF & 0x3F) = 0x2F, which is
    // below 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

TEST(BuiltinTexts, IndicesStrictlyIncreasingWithinTable) {
  const auto texts = builtin_texts();
  ASSERT_FALSE(texts.empty());
  // Starting at -1 lets index 0 pass the first comparison.
  int previous = -1;
  for (const auto& t : texts) {
    // A strictly increasing check catches duplicates as well as entries out of order, both of
    // which would break find_text.
    EXPECT_GT(t.index, previous) << "entry " << t.index << " out of order or duplicated";
    EXPECT_GE(t.index, 0);
    // Every index must fit the 2400 entries 0..2399.
    EXPECT_LE(t.index, 2399);
    previous = t.index;
  }
}

TEST(BuiltinTexts, TextsAreNonEmptyValidUtf8AndNotTheDefaultBlank) {
  for (const auto& t : builtin_texts()) {
    ASSERT_NE(t.text, nullptr) << "entry " << t.index;
    const std::string_view text(t.text);
    // An empty text is also flagged, since an entry that exists should carry a text.
    EXPECT_FALSE(text.empty()) << "entry " << t.index;
    // A listed " " would only repeat the default of every unlisted entry.
    EXPECT_NE(text, " ") << "entry " << t.index;
    EXPECT_TRUE(is_valid_utf8(text)) << "entry " << t.index;
  }
}

TEST(BuiltinTexts, Utf8CheckRejectsMalformedInput) {
  // Guards the validator used above against accepting everything.
  EXPECT_TRUE(is_valid_utf8("Page \xC2\xB6 \xE2\x82\xAC"));
  EXPECT_FALSE(is_valid_utf8("\xB6"));          // lone continuation byte
  EXPECT_FALSE(is_valid_utf8("abc\xC2"));       // truncated sequence
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong form
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(is_valid_utf8("\xB0"));          // Latin-1 degree sign
}

TEST(BuiltinTexts, EveryIndexBelongsToABlockRange) {
  for (const auto& t : builtin_texts()) {
    // The whole reserved range counts, so texts of the sparse blocks beyond their listed last
    // index would still pass here.
    const bool in_block = std::any_of(blocks().begin(), blocks().end(), [&](const Block& b) {
      return t.index >= b.first && t.index <= b.reserved_last;
    });
    // Index 70 is the only index allowed outside every block.
    EXPECT_TRUE(in_block || t.index == kLooseEntry)
        << "entry " << t.index << " lies outside every block";
  }
}

TEST(BuiltinTexts, EachBlockEndsAtItsLastText) {
  for (const auto& b : blocks()) {
    // The table is scanned in ascending order, so the last match is the highest index in range; -1
    // remains when the block has no text and then differs from b.last.
    int highest = -1;
    for (const auto& t : builtin_texts()) {
      if (t.index >= b.first && t.index <= b.reserved_last) highest = t.index;
    }
    EXPECT_EQ(highest, b.last) << b.name;
    // Each block's first index must carry a text, which also catches a block whose range starts
    // too early.
    EXPECT_NE(find_text(b.first), nullptr) << b.name << " has no first entry";
  }
}

TEST(BuiltinTexts, DenseBlocksHaveNoUnexpectedHoles) {
  for (const auto& b : blocks()) {
    if (!b.dense) continue;
    const std::set<int> holes(b.holes.begin(), b.holes.end());
    // Only [first, last] is walked; indices past last up to reserved_last are covered by
    // EachBlockEndsAtItsLastText.
    for (int i = b.first; i <= b.last; ++i) {
      if (holes.count(i) != 0) {
        EXPECT_EQ(find_text(i), nullptr) << b.name << ": entry " << i << " should stay blank";
      } else {
        EXPECT_NE(find_text(i), nullptr) << b.name << ": entry " << i << " is missing";
      }
    }
  }
}

TEST(BuiltinTexts, RuleTableDialogsShareTheSixButtonCaptions) {
  static const char* const kCaptions[] = {"OK",         "Cancel",   "Delete Row",
                                          "Insert Row", "Copy Row", "Paste Row"};
  // Each number is the first of six consecutive entries, so 1202..1207 must read OK, Cancel,
  // Delete Row, Insert Row, Copy Row and Paste Row, in that order.
  for (int first : {1202, 1302, 1402, 1502, 1702, 1802, 2002, 2102, 2202}) {
    for (int k = 0; k < 6; ++k) {
      const char* text = find_text(first + k);
      ASSERT_NE(text, nullptr) << "entry " << first + k;
      EXPECT_STREQ(text, kCaptions[k]) << "entry " << first + k;
    }
  }
}

struct SpotCheck {
  int index;
  const char* text;
};

// Found by argument-dependent lookup, so a failing parameter is named by its index rather than by
// its raw bytes.
void PrintTo(const SpotCheck& c, std::ostream* os) { *os << "entry " << c.index; }

class BuiltinTextSpot : public ::testing::TestWithParam<SpotCheck> {};

TEST_P(BuiltinTextSpot, HasExactText) {
  const auto& c = GetParam();
  const char* text = find_text(c.index);
  ASSERT_NE(text, nullptr) << "entry " << c.index;
  // Both sides are turned into std::string so that EXPECT_EQ compares contents rather than
  // pointers.
  EXPECT_EQ(std::string(text), std::string(c.text)) << "entry " << c.index;
}

// Entries where extraction mistakes are likely: blanks at the ends, typos kept
// on purpose, texts generated from ranges, copies of other entries, embedded quotes.
INSTANTIATE_TEST_SUITE_P(
    Tricky, BuiltinTextSpot,
    ::testing::Values(
        SpotCheck{8, "Step 8"}, SpotCheck{9, "None Configuration Opened "},
        SpotCheck{11, "Opened Configuration of the Converter : "},
        SpotCheck{23, "Open an exists configuration"},
        SpotCheck{202, "List of Avaliable Configurations"}, SpotCheck{306, " / "},
        SpotCheck{453, "Error EtherNet/IP Master!! IP Address 4 must be between 0 and 255"},
        SpotCheck{831, "Error row "},
        SpotCheck{843, "Insert the Instance Target To Oginator (T > O). Default Value 1"},
        SpotCheck{1253, "Insert the Community Name for the SNMP Trap (Max 15 characters)"},
        SpotCheck{
            1279,
            "!! [SNMP Write] Descrtiption is not correct (allowed characters are \"a\"..\"z\", "
            "\"A\"..\"Z\" and \"0\"..\"9\"). First character must be a letter and must be "
            "lowercase"},
        SpotCheck{1330, "Paste the Copied Fields in the Selected Row"},
        SpotCheck{1333,
                  "Select the Type of CAN for each CAN Frame (2.0A 11 bits of CobID or 2.0B 29 "
                  "bits of CobID"},
        SpotCheck{1345, "Insert the position of array to place in byte 8 of CAN frame"},
        SpotCheck{1450, " or None"}, SpotCheck{1457, "!! Byte8 must be between 0 and "},
        SpotCheck{1510, "Confirm and save the SNMP Trap List"}, SpotCheck{1531, "Mnemonic"},
        SpotCheck{1757, "!! [KNX in Write] Bit Mode must be \"No\" or between 0 and 7"},
        SpotCheck{1856, "!! [MQTT Publish] Position must be beetween 0 and 1439"},
        SpotCheck{1903, "Set Template"},
        SpotCheck{2056, "Insert the Dimension in Byte of CANopen PDO Frame (from 1 to 8)"},
        SpotCheck{2137, "Add Byte4"},
        SpotCheck{2213, "Paste the Copied Fields in the Selected Row"},
        SpotCheck{2264, "!! [SDO in Write] Address Byte4 must be between 0 and "},
        SpotCheck{2315, "Error!! No Valid Connection found"}));

}  // namespace
