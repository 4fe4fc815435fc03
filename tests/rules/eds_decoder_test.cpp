#include "rules/eds_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lang/lang_table.h"
#include "support/temp_dir.h"

using rules::ConnPath;
using rules::EdsDecodeResult;
using rules::EdsRowTexts;
using rules::EdsStatus;
using rules::TConnData;
using testing_support::TempDir;

namespace {

const std::string kDataDir = CF_TEST_DATA_DIR;

// "20 04 24 01" from the stored bytes of a path.
std::string hex_of(const ConnPath& p) {
  std::string s;
  char buf[4];
  for (std::size_t i = 0; i < p.n; ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p.bytes[i]);
    s += buf;
  }
  return s;
}

ConnPath path_of(std::string_view text) {
  ConnPath p;
  rules::parse_path_tokens(text, p);
  return p;
}

// ---- path tokens

TEST(EdsPathTokens, Cases) {
  struct Case {
    const char* text;
    const char* bytes;
  };
  const Case cases[] = {
      {"20 04 24 01 2C 65 2C 64", "20 04 24 01 2C 65 2C 64"},
      {"   20    04  ", "20 04"},                   // runs of blanks
      {"ff aB 0 00000000000000FF", "FF AB 00 FF"},  // any case, leading zeros
      {"100 1FF FFFFFFFF 20", "20"},                // above FF: dropped
      {"0x20 $20 x20 -1 +2 G1 2C. 21", "21"},       // read as 0x<token>: only bare hex
      {"2C\t65 66", "66"},                          // a tab does not separate tokens
      {"\t2C 65\t", "2C 65"},                       // but is trimmed off a token's ends
      {"", ""},
      {"   ", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hex_of(path_of(c.text)), c.bytes) << "path text: " << c.text;
}

TEST(EdsPathTokens, StopsStoringAtTheBufferEnd) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += (i < 1001 ? "01 " : "02 ");
  ConnPath p = path_of(text);
  EXPECT_EQ(p.n, rules::kPathSize);
  EXPECT_EQ(p.bytes[0], 1);
  EXPECT_EQ(p.bytes[1000], 1);  // the 1002nd token and later are not stored
}

// ---- path decoding

struct PathCase {
  const char* path;
  bool decodes;
  std::int32_t inst_ot, cp_ot, inst_to, cp_to;
};

TEST(EdsPathDecode, Segments) {
  const PathCase cases[] = {
      // 8-bit segments; the instance serves both directions.
      {"20 04 24 01 2C 65 2C 64", true, 1, 101, 1, 100},
      // A second instance segment serves T > O.
      {"20 04 24 96 2C 65 24 64 2C 66", true, 150, 101, 100, 102},
      // An instance value that looks like a connection point type is a value.
      {"20 04 24 2C 2C 65 2C 64", true, 44, 101, 44, 100},
      // No instance segment: instance 1, the scan restarts at byte 2.
      {"20 04 2C 65 2C 64", true, 1, 101, 1, 100},
      // Bytes between segments are skipped.
      {"20 04 24 01 00 00 2C 65 FF 2C 64", true, 1, 101, 1, 100},
      // 16-bit class: the instance starts at position 4.
      {"21 00 04 00 24 07 2C 65 2C 64", true, 7, 101, 7, 100},
      // 16-bit segments: the value starts at the next even position.
      {"20 04 25 00 96 00 2C 65 2C 64", true, 150, 101, 150, 100},
      {"20 04 24 01 2D 00 C8 00 2C 64", true, 1, 200, 1, 100},
      {"21 00 04 00 25 00 96 00 2D 00 C8 00 2D 00 C9 00", true, 150, 200, 150, 201},
      {"20 04 24 01 2C 65 25 00 34 12 2C 64", true, 1, 101, 4660, 100},  // pad byte skipped
      {"20 04 24 01 2C 65 00 25 34 12 2C 64", true, 1, 101, 4660, 100},  // already even
      // 32-bit segments: the value starts at the next multiple of 4 in the path.
      {"20 04 26 00 10 27 00 00 2C 65 2C 64", true, 10000, 101, 10000, 100},
      {"21 00 04 00 26 00 00 00 E8 03 00 00 2C 65 2C 64", true, 1000, 101, 1000, 100},
      {"20 04 24 01 2E 00 00 00 A0 86 01 00 2C 64", true, 1, 100000, 1, 100},
      {"20 04 26 00 FF FF FF FF 2C 65 2C 64", true, -1, 101, -1, 100},
      // 32-bit class: the instance is read at position 8.
      {"22 00 04 00 00 00 00 00 24 09 2C 65 2C 64", true, 9, 101, 9, 100},
      // ... so a 6-byte class segment leaves a connection point at 8: instance 1.
      {"22 00 04 00 00 00 24 05 2C 65 2C 64", true, 1, 101, 1, 100},
      // No connection:
      {"20 04 24 01 2C", false, 0, 0, 0, 0},                 // five bytes
      {"24 01 2C 65 2C 64", false, 0, 0, 0, 0},              // no class segment
      {"30 04 24 01 2C 65 2C 64", false, 0, 0, 0, 0},        // unknown class type
      {"20 04 24 01 2C 65 00 00", false, 0, 0, 0, 0},        // one connection point
      {"20 04 24 01 2C 65 00 2C", false, 0, 0, 0, 0},        // type byte without value
      {"20 04 24 01 00 00 00 2C", false, 0, 0, 0, 0},        // first one without value
      {"20 04 24 01 2C 65 24 02 00 00", false, 0, 0, 0, 0},  // T > O instance, no point
      {"20 04 24 01 2C 65 24 02 00 2C", false, 0, 0, 0, 0},
      // A segment's value is read at the positions above even where they run
      // past the stored bytes, which read as 0. The last connection point
      // then still counts:
      {"20 04 24 01 2C 65 2D 00 C8", true, 1, 101, 1, 200},
      {"20 04 24 01 2C 65 2E 00 00 00 01", true, 1, 101, 1, 65536},
      // ... also where a complete 32-bit segment is aligned differently: its
      // value is taken from positions 12..15, not 10..13.
      {"20 04 24 01 2C 65 24 02 2E 00 64 00 00 00", true, 1, 101, 2, 0},
      // A 32-bit class leaves the instance position beyond a 6-byte path: a
      // zero there is no instance segment, so instance 1 and the scan goes on.
      {"22 00 2C 65 2C 64", true, 1, 101, 1, 100},
      // An earlier segment that runs past the stored bytes leaves nothing to scan.
      {"20 04 26 00 10 27", false, 0, 0, 0, 0},
      {"20 04 24 01 2D 00 C8", false, 0, 0, 0, 0},
      {"20 04 24 01 2C 65 24 02 25 00 01", false, 0, 0, 0, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<rules::PathValues> v = rules::decode_path(path_of(c.path));
    ASSERT_EQ(v.has_value(), c.decodes);
    if (!v) continue;
    EXPECT_EQ(v->InstanceOT, c.inst_ot);
    EXPECT_EQ(v->ConnPointOT, c.cp_ot);
    EXPECT_EQ(v->InstanceTO, c.inst_to);
    EXPECT_EQ(v->ConnPointTO, c.cp_to);
  }
}

TEST(EdsPathDecode, SegmentsAtTheBufferEnd) {
  // Filler up to the last positions of the 1001-byte buffer, then a
  // connection point; tokens behind the buffer are not stored.
  auto path = [](int last_cp_at) {
    std::string t = "20 04 24 01 2C 65";
    for (int i = 6; i < last_cp_at; ++i) t += " 00";
    return t + " 2C 64 2C 63 2C 62";
  };
  std::optional<rules::PathValues> v = rules::decode_path(path_of(path(999)));
  ASSERT_TRUE(v);
  EXPECT_EQ(v->ConnPointTO, 100);  // type at 999, value at 1000, the last byte
  EXPECT_FALSE(rules::decode_path(path_of(path(1000))));  // its value would be byte 1001

  // A 32-bit connection point at 996 takes its value from 1000..1003: the
  // stored last byte, and zeros for the positions behind the buffer.
  std::string t = "20 04 24 01 2C 65";
  for (int i = 6; i < 996; ++i) t += " 00";
  ConnPath p = path_of(t + " 2E 00 00 00 12 2C 64");
  ASSERT_EQ(p.n, rules::kPathSize);
  v = rules::decode_path(p);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->ConnPointTO, 0x12);
}

TEST(EdsSegmentReaders, MovePositionToTheLastByte) {
  ConnPath p = path_of("24 05 25 00 34 12 2D 00 C8 00 00 00 2E 00 00 00 78 56 34 12 99");
  std::int32_t ot = 0, to = 0;
  std::size_t pos = 0;
  rules::Get_Instance(p, pos, ot, to, true, false);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(ot, 5);
  EXPECT_EQ(to, 0);  // only the selected output is written
  pos = 2;
  rules::Get_Instance(p, pos, ot, to, false, true);
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(to, 0x1234);
  EXPECT_EQ(ot, 5);
  std::int32_t cp = 0;
  pos = 6;
  rules::Get_ConnectionPoint(p, pos, cp);
  EXPECT_EQ(pos, 9u);
  EXPECT_EQ(cp, 200);
  pos = 12;
  rules::Get_ConnectionPoint(p, pos, cp);
  EXPECT_EQ(pos, 19u);
  EXPECT_EQ(cp, 0x12345678);
  // Not a segment of the reader's kind.
  pos = 20;
  rules::Get_Instance(p, pos, ot, to, true, true);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(ot, 1);
  EXPECT_EQ(to, 1);
  pos = 20;
  cp = 77;
  rules::Get_ConnectionPoint(p, pos, cp);
  EXPECT_EQ(pos, 20u);
  EXPECT_EQ(cp, 77);
  // Behind n the bytes read as 0, which is no segment.
  pos = p.n;
  rules::Get_ConnectionPoint(p, pos, cp);
  EXPECT_EQ(pos, p.n);
  EXPECT_EQ(cp, 77);
  ot = to = 0;
  rules::Get_Instance(p, pos, ot, to, true, true);
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(ot, 1);
  EXPECT_EQ(to, 1);
  // A segment running past n takes zeros for the missing bytes.
  ConnPath cut = path_of("00 00 2D 00 C8");
  pos = 2;
  rules::Get_ConnectionPoint(cut, pos, cp);
  EXPECT_EQ(pos, 5u);
  EXPECT_EQ(cp, 200);
}

// ---- one entry

// An entry with the given connection parameters and path, fields 2..11 empty.
std::string entry(const std::string& params, const std::string& tail) {
  return "0x04010002, " + params + ", ,,, ,,, ,, ,, " + tail;
}

TEST(EdsEntry, HeaderFormats) {
  struct Case {
    const char* params;
    int ot, to;
    const char* ot_text;
    const char* to_text;
  };
  const Case cases[] = {
      {"0x44640405", 4, 0, "Default", "Default"},
      {"0x00000200", 2, 0, "2", "Default"},
      {"0x00004400", 4, 4, "Default", "4"},
      {"0x00007000", 0, 7, "0", "7"},
      {"0x00000800", 0, 0, "0", "Default"},  // bit 11 and bit 15 are no part of a format
      {"0x00008C00", 4, 0, "Default", "Default"},
      {"0x00003100", 1, 3, "1", "3"},
      {"1147405317", 4, 0, "Default", "Default"},  // decimal 0x44640405
      {"$5600", 6, 5, "6", "5"},
      {"-1", 7, 7, "7", "7"},
      {"0xFFFFFFFF", 7, 7, "7", "7"},
      {"Param9", 7, 7, "7", "7"},  // not a number
      {"", 7, 7, "7", "7"},
      {"0x100000000", 7, 7, "7", "7"},  // more than 32 bits
      {"0x0205 x", 7, 7, "7", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params);
    std::vector<TConnData> list;
    ASSERT_TRUE(
        rules::DecodeConnStr(entry(c.params, "\"N\", \"H\", \"20 04 24 01 2C 65 2C 64\";"), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].DimHeaderOT, c.ot);
    EXPECT_EQ(list[0].DimHeaderTO, c.to);
    EdsRowTexts row = rules::eds_row_texts(list[0], 1);
    EXPECT_EQ(row[7], c.ot_text);
    EXPECT_EQ(row[8], c.to_text);
  }
}

TEST(EdsEntry, Fields) {
  struct Case {
    std::string text;
    bool decodes;
    const char* name;
    const char* help;
  };
  const std::string p = "\"20 04 24 01 2C 65 2C 64\"";
  const Case cases[] = {
      {entry("0x44640405", "\"Exclusive Owner\", \"Help text\", " + p + ";"), true,
       "\"Exclusive Owner\"", "\"Help text\""},
      {entry("0x44640405", "   Owner  ,  \"\"  , " + p + " ;"), true, "Owner", "\"\""},
      {entry("0x44640405", ",," + p + ";"), true, "", ""},
      // The path ends at a "," before the ";" and at the ";".
      {entry("0x44640405", "\"A\",\"B\"," + p + ",\"rest\";"), true, "\"A\"", "\"B\""},
      {entry("0x44640405", "\"A\",\"B\"," + p + "; \"C\", 1, 2;"), true, "\"A\"", "\"B\""},
      // Quotation marks are removed from the path before it is split.
      {entry("0x44640405", "\"A\",\"B\",\"20 04\" \"24 01 2C 6\"5 2C 64;"), true, "\"A\"", "\"B\""},
      {entry("0x44640405", "\"A\",\"B\",20 04 24 01 2C 65 2C 64;"), true, "\"A\"", "\"B\""},
      // Too few fields: the drops stop at the last ",", name and help stay empty.
      {"0x04010002, 0x44640405, \"Name\", " + p + ";", true, "", ""},
      // A "," or ";" inside a quoted text is text.
      {entry("0x44640405", "\"A\",\"B, C\"," + p + ";"), true, "\"A\"", "\"B, C\""},
      {entry("0x44640405", "\"A; 1\",\";\"," + p + ";"), true, "\"A; 1\"", "\";\""},
      // A string left open runs to the end: no path.
      {entry("0x44640405", "\"A\",\"B," + p + ";"), false, "", ""},
      // Without ";" there is no path.
      {entry("0x44640405", "\"A\",\"B\"," + p), false, "", ""},
      {"", false, "", ""},
      {",,,,,,,,,,,,,,;", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<TConnData> list(2);
    ASSERT_EQ(rules::DecodeConnStr(c.text, list), c.decodes);
    ASSERT_EQ(list.size(), c.decodes ? 3u : 2u);
    if (!c.decodes) continue;
    const TConnData& d = list[2];
    EXPECT_EQ(d.ConnIndex, 3);  // count before adding, plus 1
    EXPECT_EQ(d.ConnName, c.name);
    EXPECT_EQ(d.HelpStr, c.help);
    EXPECT_EQ(d.NumClass, 0);
    EXPECT_EQ(d.InstanceOT, 1);
    EXPECT_EQ(d.ConnPointOT, 101);
    EXPECT_EQ(d.InstanceTO, 1);
    EXPECT_EQ(d.ConnPointTO, 100);
  }
}

// ---- the file reader's accumulation of entries

// "name:instOT/cpOT/instTO/cpTO" per decoded connection.
std::vector<std::string> summary(const EdsDecodeResult& r) {
  std::vector<std::string> s;
  for (const TConnData& c : r.List_Conn)
    s.push_back(c.ConnName + ":" + std::to_string(c.InstanceOT) + "/" +
                std::to_string(c.ConnPointOT) + "/" + std::to_string(c.InstanceTO) + "/" +
                std::to_string(c.ConnPointTO));
  return s;
}

const std::string kTail = ",,,,,,,,,,";  // fields 2..11

TEST(EdsReader, Accumulation) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::string e1 =
      "Connection1 = 0x04010002,0x44640405," + kTail + "A,,\"20 04 24 01 2C 65 2C 64\";\n";
  const std::string e2 =
      "Connection2 = 0x04010002,0x44640405," + kTail + "B,,\"20 04 24 02 2C 66 2C 67\";\n";
  const Case cases[] = {
      {"one-line entries", "[Connection Manager]\n" + e1 + e2, {"A:1/101/1/100", "B:2/102/2/103"}},
      {"entries before the section are ignored",
       e1 + "[Connection Manager]\n" + e2,
       {"B:2/102/2/103"}},
      {"the section name anywhere in a line",
       "xx [Connection Manager] yy\n" + e1,
       {"A:1/101/1/100"}},
      {"the section name is case-sensitive", "[connection manager]\n" + e1, {}},
      {"the section name inside a comment", "$ [Connection Manager]\n" + e1, {}},
      {"a section line ends the section and the entry",
       "[Connection Manager]\nConnection1 = 0x04010002,0x44640405," + kTail +
           "A,,\n\"20 04 24 01 2C 65 2C 64\";\n[Capacity]\n" + e2,
       {"A:1/101/1/100"}},
      {"a second section is read as well, the numbering goes on",
       "[Connection Manager]\n" + e1 + "[Port]\n" + e2 + "[Connection Manager]\n" + e2,
       {"A:1/101/1/100", "B:2/102/2/103"}},
      {"the entry key is case-sensitive",
       "[Connection Manager]\nconnection1 = 0x04010002,0x44640405," + kTail +
           "A,,\"20 04 24 01 2C 65 2C 64\";\n",
       {}},
      {"comments after every field, blank and comment-only lines",
       "[Connection Manager]\r\n  Connection1 =   $ first\r\n\t0x04010002,   $ t&t\r\n\r\n $ only "
       "a comment\r\n"
       "\t0x44640405, $ params\r\n" +
           kTail +
           " $ rates\r\n \"Name A\" , $ name\r\n\"\", $ help\r\n \"20 04 24 01 2C 65 2C 64\" ; $ "
           "path\r\n",
       {"\"Name A\":1/101/1/100"}},
      {"a '$' inside a quoted name is text",
       "[Connection Manager]\nConnection1 =\n0x04010002,0x44640405," + kTail +
           "\n\"A $ B\",\n\"\",\n\"20 04 24 01 2C 65 2C 64\";\n",
       {"\"A $ B\":1/101/1/100"}},
      {"a '$' behind a closed string starts a comment",
       "[Connection Manager]\nConnection1 =\n0x04010002,0x44640405," + kTail +
           "\n\"A\" $ \"B\",\n,\n\"20 04 24 01 2C 65 2C 64\";\n",
       {"\"A\":1/101/1/100"}},
      {"continuation lines are glued without separator",
       "[Connection Manager]\nConnection1 = 0x04010002,0x44640405," + kTail +
           "A,,\"20 04 24 01 2C 6\n5 2C 64\";\n",
       {"A:1/101/1/100"}},
      {"a glued token above FF is dropped",
       "[Connection Manager]\nConnection1 = 0x04010002,0x44640405," + kTail +
           "A,,\"20 04 24 01 2C 65\n2C 64\";\n",
       {}},
      {"lines with '=' are ignored and do not end the entry",
       "[Connection Manager]\nConnection1 = 0x04010002,0x44640405,\nObject_Name = \"x\";\n" +
           kTail + "A,,\"20 04 24 01 2C 65 2C 64\";\n",
       {"A:1/101/1/100"}},
      {"other keys' continuation lines land behind the ';'",
       "[Connection Manager]\n" + e1 + "Vendor_Info =\n\"x\",\n20 04 24 09 2C 01 2C 02;\n",
       {"A:1/101/1/100"}},
      {"a key line without '=' starts the entry with the whole line",
       "[Connection Manager]\nConnection1\n0x04010002,0x44640405," + kTail +
           "A,,\"20 04 24 01 2C 65 2C 64\";\n",
       {"A:1/101/1/100"}},
      {"an entry that does not decode leaves the others",
       "[Connection Manager]\nConnection1 = 0x04010002,0x44640405," + kTail +
           "X,,\"24 01 2C 65 2C 64\";\n" + e2,
       {"B:2/102/2/103"}},
      {"CR line ends",
       "[Connection Manager]\rConnection1 =\r0x04010002,0x44640405," + kTail +
           "\rA,,\r20 04 24 01 2C 65 2C 64;",
       {"A:1/101/1/100"}},
      {"the last entry without a line end",
       "[Connection Manager]\n" + e1.substr(0, e1.size() - 1),
       {"A:1/101/1/100"}},
      {"no section", e1 + e2, {}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EdsDecodeResult r = rules::decode_eds_text(c.text);
    EXPECT_EQ(summary(r), c.expected);
    EXPECT_EQ(r.status, c.expected.empty() ? EdsStatus::NoConnection : EdsStatus::Ok);
    ASSERT_EQ(r.rows.size(), r.List_Conn.size());
    for (std::size_t k = 0; k < r.List_Conn.size(); ++k)
      EXPECT_EQ(r.List_Conn[k].ConnIndex, static_cast<int>(k) + 1);
  }
}

// ---- whole files

EdsRowTexts row(std::string c0, std::string c1, std::string c2, std::string c3, std::string c4,
                std::string c5, std::string c6, std::string c7, std::string c8) {
  return {c0, c1, c2, c3, c4, c5, c6, c7, c8};
}

void expect_rows(const EdsDecodeResult& r, const std::vector<EdsRowTexts>& expected) {
  ASSERT_EQ(r.status, EdsStatus::Ok);
  EXPECT_TRUE(r.section_found);
  ASSERT_EQ(r.rows.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k)
    for (std::size_t c = 0; c < expected[k].size(); ++c)
      EXPECT_EQ(r.rows[k][c], expected[k][c]) << "row " << k + 1 << ", column " << c;
}

TEST(EdsFile, ValveTerminal) {
  // CR LF, entries over many lines with comments, sections on both sides.
  EdsDecodeResult r = rules::decode_eds_file(kDataDir + "/valve_terminal.eds");
  expect_rows(r, {
                     row("Connection1", "\"Exclusive Owner\"", "\"\"", "102", "101", "102", "100",
                         "Default", "Default"),
                     row("Connection2", "\"Input Only\"", "\"Valve status without outputs\"", "102",
                         "254", "102", "100", "3", "Default"),
                     row("Connection3", "\"Listen Only\"", "\"\"", "102", "255", "102", "100", "3",
                         "Default"),
                 });
  EXPECT_EQ(r.List_Conn[1].DimHeaderOT, 3);
  EXPECT_EQ(r.List_Conn[1].DimHeaderTO, 0);
  EXPECT_EQ(r.List_Conn[2].ConnIndex, 3);
}

TEST(EdsFile, Utf8WithByteOrderMark) {
  // 16-bit and 32-bit segments, the header formats, a decimal parameter field,
  // and a "," in a help string.
  expect_rows(rules::decode_eds_file(kDataDir + "/io_block_utf8_bom.eds"),
              {
                  row("Connection1", "\"Ein- und Ausg\xC3\xA4nge\"",
                      "\"Eing\xC3\xA4nge 8 Bit und Ausg\xC3\xA4nge 8 Bit\"", "150", "200", "150",
                      "201", "Default", "Default"),
                  row("Connection2", "\"Nur Eing\xC3\xA4nge\"", "\"\"", "1", "198", "151", "199",
                      "2", "Default"),
                  row("Connection3", "\"Diagnose\"", "\"Z\xC3\xA4hlerst\xC3\xA4nde\"", "10000",
                      "101", "10000", "100", "Default", "4"),
                  row("Connection4", "\"Klasse 32 Bit\"", "\"\"", "1", "101", "1", "100", "Default",
                      "Default"),
                  row("Connection5", "\"Ein- und Ausg\xC3\xA4nge (2)\"", "\"8 Bit ein, 8 Bit aus\"",
                      "1", "101", "1", "100", "Default", "Default"),
                  row("Connection6", "\"Ausg\xC3\xA4nge\"", "\"\"", "2", "112", "2", "113",
                      "Default", "Default"),
              });
}

TEST(EdsFile, Windows1252) {
  // Split paths, a quoted "$" in a name, broken entries, other keys in the section.
  expect_rows(rules::decode_eds_file(kDataDir + "/drive_cp1252.eds"),
              {
                  row("Connection1",
                      "\"Vitesse r\xC3\xA9gl\xC3\xA9"
                      "e\"",
                      "\"Consigne \xC2\xB5-pas \xE2\x80\x93 \xC3\xA9tat\"", "5", "20", "5", "70",
                      "Default", "Default"),
                  row("Connection2", "\"Drive $ status\"", "\"\"", "5", "21", "5", "71", "Default",
                      "Default"),
                  row("Connection3", "\"Position\"", "\"Path split over two lines\"", "5", "22",
                      "5", "72", "Default", "Default"),
                  row("Connection4", "\"Status word\"", "\"\"", "6", "26", "6", "76", "2", "2"),
                  row("Connection5", "\"Bad parameters\"", "\"\"", "7", "27", "7", "77", "7", "7"),
              });
}

TEST(EdsFile, Utf16WithByteOrderMark) {
  expect_rows(rules::decode_eds_file(kDataDir + "/utf16le_bom.eds"),
              {row("Connection1", "\"Ausg\xC3\xA4nge\"",
                   "\"\xC3\x9C"
                   "bersicht\"",
                   "3", "150", "3", "100", "Default", "Default")});
}

TEST(EdsFile, NothingDecodes) {
  EdsDecodeResult none = rules::decode_eds_file(kDataDir + "/no_connection_manager.eds");
  EXPECT_EQ(none.status, EdsStatus::NoConnection);
  EXPECT_FALSE(none.section_found);
  EXPECT_TRUE(none.List_Conn.empty());

  EdsDecodeResult broken = rules::decode_eds_file(kDataDir + "/nothing_decodes.eds");
  EXPECT_EQ(broken.status, EdsStatus::NoConnection);
  EXPECT_TRUE(broken.section_found);
  EXPECT_TRUE(broken.List_Conn.empty());
  EXPECT_TRUE(broken.rows.empty());
}

TEST(EdsFile, MissingAndUnreadable) {
  TempDir dir;
  EdsDecodeResult missing = rules::decode_eds_file(dir / "none.eds");
  EXPECT_EQ(missing.status, EdsStatus::Missing);
  EXPECT_FALSE(missing.reason.empty());

  EdsDecodeResult directory = rules::decode_eds_file(dir.path());
  EXPECT_EQ(directory.status, EdsStatus::Unreadable);
  EXPECT_FALSE(directory.reason.empty());

  std::string text = testing_support::read_bytes(kDataDir + "/valve_terminal.eds");
  testing_support::write_bytes(dir / "big.eds", text);
  EdsDecodeResult too_large = rules::decode_eds_file(dir / "big.eds", text.size() - 1);
  EXPECT_EQ(too_large.status, EdsStatus::Unreadable);
  EXPECT_FALSE(too_large.reason.empty());
  EXPECT_TRUE(too_large.List_Conn.empty());
  EXPECT_EQ(rules::decode_eds_file(dir / "big.eds", text.size()).List_Conn.size(), 3u);
}

TEST(EdsFile, BytesAndFileAgree) {
  std::string bytes = testing_support::read_bytes(kDataDir + "/drive_cp1252.eds");
  EXPECT_EQ(rules::decode_eds_bytes(bytes).rows,
            rules::decode_eds_file(kDataDir + "/drive_cp1252.eds").rows);
}

// ---- quoted strings and parameter references, as the chooser lists them

// A file with the given "[Params]" lines and one entry per name/help/path.
std::string eds_file(const std::string& params, const std::string& connections) {
  return "[File]\n  DescText = \"Test\";\n[Params]\n" + params + "[Connection Manager]\n" +
         connections + "[Capacity]\n  MaxIOConnections = 1;\n";
}

std::string connection(int k, const std::string& name, const std::string& help,
                       const std::string& path) {
  return "  Connection" + std::to_string(k) + " = 0x04010002, 0x44640405, Param1, 8, Assem150," +
         " Param1, 8, Assem100, , , , , " + name + ", " + help + ", " + path + ";\n";
}

const std::string kParam7 =
    "  Param7 = 0,,,0x0000,0xC6,1,\"Input Only CP\",\"\",\"help\",193,193,193,,,,,,,,,;\n";
const std::string kPath7 = "\"20 04 24 AB 2C [Param7] 2C 64\"";
// The chooser's row of an "Input Only" entry with kPath7 when Param7 stands for 193.
const EdsRowTexts kRow7 =
    row("Connection1", "\"Input Only\"", "\"\"", "171", "193", "171", "100", "Default", "Default");

TEST(EdsFile, QuotedStringsAndParameterReferences) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<EdsRowTexts> rows;  // empty: "No Valid Connection found"
  };
  const Case cases[] = {
      {"a help string with ','",
       eds_file("", connection(1, "\"Exclusive Owner\"",
                               "\"Output Assembly (Originator --> Target, %IW)\"",
                               "\"20 04 24 96 2C 65 2C 64\"")),
       {row("Connection1", "\"Exclusive Owner\"",
            "\"Output Assembly (Originator --> Target, %IW)\"", "150", "101", "150", "100",
            "Default", "Default")}},
      {"a name with '$' and ';'",
       eds_file("", connection(1, "\"Slot 1; 4 $ DI\"", "\"\"", "\"20 04 24 01 2C 65 2C 64\"") +
                        connection(2, "\"Two\"", "\"\"", "\"20 04 24 02 2C 66 2C 67\"")),
       {row("Connection1", "\"Slot 1; 4 $ DI\"", "\"\"", "1", "101", "1", "100", "Default",
            "Default"),
        row("Connection2", "\"Two\"", "\"\"", "2", "102", "2", "103", "Default", "Default")}},
      {"[Param7] of size 1",
       eds_file(kParam7, connection(1, "\"Input Only\"", "\"\"", kPath7)),
       {kRow7}},
      {"[Param8] of size 2 in a 16-bit connection point, default in hex",
       eds_file("  Param8 = 0,,,0x0000,0xC7,2,\"CP\",\"\",\"\",0,65535,0x1234,,,,,,,,,;\n",
                connection(1, "\"N\"", "\"H\"", "\"20 04 24 01 2D 00 [Param8] 2C 64\"")),
       {row("Connection1", "\"N\"", "\"H\"", "1", "4660", "1", "100", "Default", "Default")}},
      {"[Param2] of size 4 in a 32-bit instance",
       eds_file("  Param2 = 0,,,0x0000,0xC8,4,\"I\",\"\",\"\",0,100000,70000,,,,,,,,,;\n",
                connection(1, "\"N\"", "\"H\"", "\"20 04 26 00 [Param2] 2C 65 2C 64\"")),
       {row("Connection1", "\"N\"", "\"H\"", "70000", "101", "70000", "100", "Default",
            "Default")}},
      {"a reference to a missing parameter",
       eds_file("  Param6 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",193,193,193;\n",
                connection(1, "\"Input Only\"", "\"\"", kPath7)),
       {}},
      {"a parameter without a default",
       eds_file("  Param7 = 0,,,0x0000,0xC6,1,\"Input Only CP\",\"\",\"help\",193,193,,,,,,,,,,;\n",
                connection(1, "\"Input Only\"", "\"\"", kPath7)),
       {}},
      {"a default that does not fit its size",
       eds_file("  Param7 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,300,300;\n",
                connection(1, "\"Input Only\"", "\"\"", kPath7)),
       {}},
      {"a size other than 1, 2 or 4 counts as 1",
       eds_file("  Param7 = 0,,,0x0000,0xC6,3,\"\",\"\",\"\",193,193,193;\n",
                connection(1, "\"Input Only\"", "\"\"", kPath7)),
       {kRow7}},
      {"[param3] in lower case, the key in capitals",
       eds_file("  PARAM3 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,255,0x66,,,;\n",
                connection(1, "\"N\"", "\"\"", "\"20 04 24 01 2C 65 2C [param3]\"")),
       {row("Connection1", "\"N\"", "\"\"", "1", "101", "1", "102", "Default", "Default")}},
      {"[params3] names no parameter: no byte",
       eds_file("  Param3 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,255,0x66,,,;\n"
                "  Params3 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,255,0x66,,,;\n",
                connection(1, "\"N\"", "\"\"", "\"20 04 24 01 2C 65 2C [params3]\"")),
       {}},
      {"entries spread over several lines, quoted ',', ';' and '$' in the parameter",
       "[Connection Manager]\n"
       "  Connection1 =\n"
       "    0x04010002, 0x44640405,   $ trigger, parameters\n"
       "    Param1, 8, Assem150,\n"
       "    Param1, 8, Assem100,\n"
       "    ,, ,,\n"
       "    \"Input, only\",          $ name\n"
       "    \"\",\n"
       "    \"20 04 24 AB 2C [Param7] 2C 64\"\n"
       "    ;\n"
       "[Params]\n"
       "  Param7 =\n"
       "    0,,,0x0000,0xC6,1,\n"
       "    \"CP; $ connection point, T>O\",  $ name\n"
       "    \"\", \"help\",\n"
       "    193, 193,\n"
       "  Enum7 = 193,\"A\";          $ another key: skipped, ends nothing\n"
       "    193,,,,,,,,,;\n",
       {row("Connection1", "\"Input, only\"", "\"\"", "171", "193", "171", "100", "Default",
            "Default")}},
      {"the first of two entries of a name counts, a later section adds more",
       eds_file("  Param7 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,255,0x10;\n"
                "  Param7 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,255,0x20;\n",
                connection(1, "\"N\"", "\"\"", "\"20 04 24 01 2C [Param7] 2C [Param9]\"")) +
           "[Params]\n  Param9 = 0,,,0x0000,0xC6,1,\"\",\"\",\"\",0,255,0x30;\n",
       {row("Connection1", "\"N\"", "\"\"", "1", "16", "1", "48", "Default", "Default")}},
      {"parameters outside a [Params] section are not read",
       "[Connection Manager]\n" + kParam7 + connection(1, "\"Input Only\"", "\"\"", kPath7),
       {}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::write_bytes(dir / "a.eds", c.text);
    EdsDecodeResult r = rules::decode_eds_file(dir / "a.eds");
    EXPECT_TRUE(r.section_found);
    EXPECT_EQ(r.rows, c.rows);
    EXPECT_EQ(r.status, c.rows.empty() ? EdsStatus::NoConnection : EdsStatus::Ok);
  }
}

TEST(EdsParams, EntryBytes) {
  struct Case {
    const char* text;
    const char* bytes;  // what a reference stands for
  };
  const Case cases[] = {
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,255,193,,,,,,,,,;", "C1"},
      {"0,,,0x0000,0xC7,2,\"n\",\"\",\"h\",0,65535,0x1234;", "34 12"},
      {"0,,,0x0000,0xC8,4,\"n\",\"\",\"h\",0,0,0x12345678;", "78 56 34 12"},
      {"0,,,0x0000,0xC8,4,\"n\",\"\",\"h\",0,0,0xFFFFFFFF;", "FF FF FF FF"},
      {"0,,,0x0000,0xC7,2,\"n\",\"\",\"h\",0,0,65535;", "FF FF"},
      {"0,,,0x0000,0xC7,2,\"n\",\"\",\"h\",0,0,65536;", ""},  // does not fit
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0,256;", ""},
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0,-1;", ""},
      {"0,,,0x0000,0xC6,,\"n\",\"\",\"h\",0,0,7;", "07"},   // no size: 1
      {"0,,,0x0000,0xC6,x,\"n\",\"\",\"h\",0,0,7;", "07"},  // not a number: 1
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0,;", ""},     // no default
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0", ""},       // too few fields
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0,abc;", ""},  // not a number
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0,5", "05"},   // no ";": the whole text
      {"0,,,0x0000,0xC6,1,\"n\",\"\",\"h\",0,0;,5", ""},    // the entry ends at ";"
      // Quoted ",", ";" in the texts; the link path field holds a quoted path.
      {"0,6,\"20 04, 24\",0x0000,0xC6,1,\"a;b\",\"c,d\",\"e\",0,0,9;", "09"},
  };
  for (const Case& c : cases) {
    rules::ParamBytes b = rules::decode_param_entry(c.text);
    ConnPath p;
    for (std::uint8_t i = 0; i < b.n; ++i) p.bytes[p.n++] = b.bytes[i];
    EXPECT_EQ(hex_of(p), c.bytes) << "entry: " << c.text;
  }
}

TEST(EdsPathTokens, ParameterReferences) {
  rules::EdsParams params;
  params["param1"] = rules::decode_param_entry("0,,,0,0xC6,1,\"\",\"\",\"\",0,0,0x2C;");
  params["param2"] = rules::decode_param_entry("0,,,0,0xC7,2,\"\",\"\",\"\",0,0,0x0102;");
  params["param3"] = rules::decode_param_entry("0,,,0,0xC6,1,\"\",\"\",\"\",0,0,;");
  struct Case {
    const char* text;
    const char* bytes;
    const char* without_params;
  };
  const Case cases[] = {
      {"20 [Param1] 21", "20 2C 21", "20 21"},
      {"[PARAM2] [param1]", "02 01 2C", ""},
      {"20 [Param3] [Param4] 21", "20 21", "20 21"},       // no default, missing
      {"20 [Param1]21 x[Param1] [ Param1 ]", "20", "20"},  // only a whole token refers
  };
  for (const Case& c : cases) {
    ConnPath p;
    rules::parse_path_tokens(c.text, p, &params);
    EXPECT_EQ(hex_of(p), c.bytes) << "path text: " << c.text;
    EXPECT_EQ(hex_of(path_of(c.text)), c.without_params) << "path text: " << c.text;
  }
}

// ---- outside input

TEST(EdsRobustness, BinaryAndHugeInput) {
  // Pseudo-random bytes with NULs and line ends, after a valid section start.
  std::string noise = "[Connection Manager]\nConnection1 = ";
  std::uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(x >> 24));
  }
  EdsDecodeResult r = rules::decode_eds_bytes(noise);
  EXPECT_EQ(r.ok(), !r.List_Conn.empty());
  EXPECT_EQ(r.rows.size(), r.List_Conn.size());

  // One large entry: a path of 200000 tokens, then an entry of many empty fields.
  std::string big = "[Connection Manager]\nConnection1 = 0x04010002,0x44640405," + kTail +
                    "A,,\"20 04 24 01 2C 65 2C 64";
  for (int i = 0; i < 200000; ++i) big += " 7F";
  big += "\";\nConnection2 = " + std::string(500000, ',') + "\n";
  EdsDecodeResult b = rules::decode_eds_text(big);
  ASSERT_EQ(summary(b), std::vector<std::string>{"A:1/101/1/100"});
}

// ---- chooser texts

TEST(EdsTexts, ColumnTitlesFromTheLanguageTable) {
  lang::LangTable table;
  EdsRowTexts titles = rules::eds_column_titles(table);
  EXPECT_EQ(titles, (EdsRowTexts{"Connection", "Connection Name", "Help String", "Instance O > T",
                                 "Conn. Point O > T", "Instance T > O", "Conn. Point T > O",
                                 "Dim Header O > T", "Dim Header T > O"}));
  table.apply_text("STR2308 = Hilfetext\r\nSTR2314 = Kopf T > O");
  titles = rules::eds_column_titles(table);
  EXPECT_EQ(titles[2], "Hilfetext");
  EXPECT_EQ(titles[8], "Kopf T > O");
  EXPECT_EQ(table.text(rules::kEdsNoConnectionEntry), "Error!! No Valid Connection found");
}

TEST(EdsTexts, RowNumbersAndValues) {
  TConnData c;
  c.ConnIndex = 7;
  c.ConnName = "\"N\"";
  c.HelpStr = "h";
  c.InstanceOT = -1;
  c.ConnPointOT = 65535;
  c.InstanceTO = 70000;
  c.ConnPointTO = 0;
  c.DimHeaderOT = 0;
  c.DimHeaderTO = 4;
  EXPECT_EQ(rules::eds_row_texts(c, 12),
            row("Connection12", "\"N\"", "h", "-1", "65535", "70000", "0", "0", "4"));
}

}  // namespace
