/*
 * Tests for the EDE writer, each built on a throwaway Project directory holding ParGen.xml and
 * BACnet_Slave_SetAccess.xml. Most tests call write_ede_file and inspect the CSV bytes, while
 * DeviceValuesAndLongNames calls read_ede_inputs to see the parsed objects before they are
 * formatted. Tests that compare whole files or headers hold a FixedClock so the timestamp line
 * does not change between runs. On POSIX hosts the Python reader read_ede.py parses written files
 * to show that each object is one seven-field record.
 */
#include <gtest/gtest.h>

#include "desc_fixture.h"
#include "descfiles/ede_writer.h"

namespace {

using desctest::Project;
using testing_support::read_bytes;

struct Obj {
  std::string type, unit, mnemonic;
};

// Builds BACnet_Slave_SetAccess.xml with the read rows before the write rows. Position, Bit,
// Length and Swap are constant, so only type, unit and mnemonic vary. Values are pasted in
// unescaped, so callers can pass entities such as &quot; or &#10; to put quotes and line breaks
// into attributes.
std::string bacnet(const std::vector<Obj>& read, const std::vector<Obj>& write) {
  auto rows = [](const std::vector<Obj>& objs) {
    std::string s;
    for (const auto& o : objs)
      s += "<row Data_Type=\"" + o.type + "\" Eng_Unit=\"" + o.unit +
           "\" Position=\"0\" Bit=\"0\" Length=\"4\" Swap=\"N\" Mnemonic=\"" + o.mnemonic + "\"/>";
    return s;
  };
  return "<BACnet_to_Modbus><BACnet_in_Read>" + rows(read) + "</BACnet_in_Read><BACnet_in_Write>" +
         rows(write) + "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.002-->";
}

// The types include a padded, lower-case multi-state entry and an unknown "Whatever", so the
// fixture also pins how trimming and the fallback type come out in the file.
TEST(Ede, ExamplesMatchTheFixture) {
  desctest::FixedClock clock;
  Project p;
  p.put("ParGen.xml",
        "<Par_Gen><BACnet_Type>0</BACnet_Type><BACnet_DEV_IDE>1234</BACnet_DEV_IDE>"
        "<BACnet_Ser_DEV_IDE>77</BACnet_Ser_DEV_IDE></Par_Gen>");
  p.put("BACnet_Slave_SetAccess.xml",
        bacnet({{"Analog Input", "62", "temp"},
                {"Analog Value", "95", "flow"},
                {"Analog Value", "95", "press"},
                {"Binary Input", "95", "door"},
                {"  multi state value ", "95", "mode"},
                {"Whatever", "95", "other"}},
               {{"Analog Out", "62", "supplyairtemperature"}, {"Analog Value", "62", "setpoint"}}));
  const auto f = p.out("e.csv");
  ASSERT_TRUE(descfiles::write_ede_file(p.dir, "Plant", f).ok());
  EXPECT_EQ(read_bytes(f), desctest::fixture("ede_examples.csv"));
}

// Matching ignores letter case and surrounding blanks. A doubled inner blank, an empty string and
// unknown text such as "Octet String" all yield 0, the same value as Analog Input.
TEST(Ede, ObjectTypeTable) {
  struct Case {
    const char* text;
    int type;
  } cases[] = {{"Analog Input", 0},         {"ANALOG OUT", 1},
               {"analog value", 2},         {"Binary Input", 3},
               {"Binary Out", 4},           {"Binary Value", 5},
               {"Multi State Input", 13},   {"Multi State Output", 14},
               {" multi state value ", 19}, {"Life Safety Point", 21},
               {"Life Safety Zone", 22},    {"Accumulator", 23},
               {"Access Door", 30},         {"CharacterString Value", 40},
               {"DateTime Value", 44},      {"Integer Value", 45},
               {"Large Analog Value", 46},  {"Positive Integer Value", 48},
               {"Octet String", 0},         {"", 0},
               {"Analog  Input", 0}};
  for (const auto& c : cases) EXPECT_EQ(descfiles::EDE_Object_Type(c.text), c.type) << c.text;
}

// The device instance depends on BACnet_Type. Type 1, written as 1 or 0x1, takes
// BACnet_Ser_DEV_IDE, type 2 takes BACnet_DEV_IDE, and with no ParGen.xml the instance is empty.
// The object name is cut to 16 characters unless BACnet_Desc_Chars_Limit reads 1, which allows 32;
// " 1" with a leading blank still gives 16.
TEST(Ede, DeviceValuesAndLongNames) {
  struct Case {
    std::string par_gen;
    std::string device;
    std::string name;
  } cases[] = {
      {"", "", "abcdefghijklmnop"},
      {"<P><BACnet_Type>1</BACnet_Type><BACnet_DEV_IDE>5</BACnet_DEV_IDE><BACnet_Ser_DEV_IDE>9</"
       "BACnet_Ser_DEV_IDE></P>",
       "9", "abcdefghijklmnop"},
      {"<P><BACnet_Type>0x1</BACnet_Type><BACnet_Ser_DEV_IDE>9</BACnet_Ser_DEV_IDE></P>", "9",
       "abcdefghijklmnop"},
      {"<P><BACnet_Type>2</BACnet_Type><BACnet_DEV_IDE>5</"
       "BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></P>",
       "5", "abcdefghijklmnopqrstuvwxyz0123456"},
      {"<P><BACnet_Desc_Chars_Limit> 1</BACnet_Desc_Chars_Limit></P>", "", "abcdefghijklmnop"},
  };
  for (const auto& c : cases) {
    Project p;
    if (!c.par_gen.empty()) p.put("ParGen.xml", c.par_gen);
    p.put("BACnet_Slave_SetAccess.xml",
          bacnet({{"Analog Input", "1", "abcdefghijklmnopqrstuvwxyz0123456789"}}, {}));
    descfiles::EdeInputs in;
    descfiles::Outcome out;
    ASSERT_TRUE(descfiles::read_ede_inputs(p.dir, in, out));
    ASSERT_EQ(in.objects.size(), 1u);
    EXPECT_EQ(in.objects[0].DevObjInstance, c.device) << c.par_gen;
    // substr(0, 32) leaves the 16-character expectations as they are and trims the 33-character
    // one to 32.
    EXPECT_EQ(in.objects[0].ObjectName, c.name.substr(0, 32)) << c.par_gen;
    EXPECT_EQ(in.objects[0].Description, in.objects[0].ObjectName);
    // The key name keeps the full mnemonic, never cut, between the device instance and "_0"; an
    // empty device makes it start with "_".
    EXPECT_EQ(in.objects[0].Keyname, c.device + "_abcdefghijklmnopqrstuvwxyz0123456789_0");
  }
}

// Semicolons in the unit, mnemonic and project name become commas, and the line feed and carriage
// return entities become spaces. For example, "a;b&#10;c&#13;d" is written as "a,b c d", so the
// object stays on one CRLF-terminated line.
TEST(Ede, EveryObjectStaysOneLineOfSevenFields) {
  desctest::FixedClock clock;
  Project p;
  p.put("BACnet_Slave_SetAccess.xml", bacnet({{"Analog Input", "6;2", "a;b&#10;c&#13;d"}}, {}));
  const auto f = p.out("e.csv");
  ASSERT_TRUE(descfiles::write_ede_file(p.dir, "P;1", f).ok());
  const std::string text = read_bytes(f);
  EXPECT_EQ(text.substr(0, 40), "PROJECT_NAME; Zozevoride-DU40970-P,1;;;;");
  // With no ParGen.xml the key starts with "_" and the device field is empty; the unit "6;2"
  // appears as "6,2".
  EXPECT_NE(text.find("\r\n_a,b c d_0;;a,b c d;0;0;a,b c d;6,2;\r\n"), std::string::npos) << text;
}

// Collisions are checked on the written forms. "a;b" and "a,b" clash once ';' becomes ','. Object
// names clash after the 16-character cut but not under the 32 limit. "Temp" and "temp" do not
// clash. The detail names both rows by section and 1-based row number, then the shared value.
TEST(Ede, RefusesTwoObjectsWithOneKeyNameOrObjectName) {
  const char* const dev = "<P><BACnet_DEV_IDE>1234</BACnet_DEV_IDE></P>";
  const char* const dev_long =
      "<P><BACnet_DEV_IDE>1234</BACnet_DEV_IDE><BACnet_Desc_Chars_Limit>1</"
      "BACnet_Desc_Chars_Limit></P>";
  struct Case {
    const char* what;
    const char* par_gen;
    std::vector<Obj> read, write;
    const char* detail;  // empty: written
  } cases[] = {
      {"same mnemonic and instance, two types",
       dev,
       {{"Analog Input", "1", "temp"}, {"Binary Input", "1", "temp"}},
       {},
       "[BACnet in Read] row 1 and [BACnet in Read] row 2: \"1234_temp_0\""},
      {"same after the cut to 16",
       dev,
       {{"Analog Input", "1", "abcdefghijklmnopX"}},
       {{"Analog Value", "1", "x"}, {"Analog Value", "1", "abcdefghijklmnopY"}},
       "[BACnet in Read] row 1 and [BACnet in Write] row 2: \"abcdefghijklmnop\""},
      {"distinct within 32",
       dev_long,
       {{"Analog Input", "1", "abcdefghijklmnopX"}},
       {{"Analog Value", "1", "abcdefghijklmnopY"}},
       ""},
      {"same mnemonic, read and write",
       dev,
       {{"Analog Input", "1", "temp"}},
       {{"Analog Input", "1", "temp"}},
       "[BACnet in Read] row 1 and [BACnet in Write] row 1: \"temp\""},
      {"same once written",
       dev,
       {{"Analog Input", "1", "a;b"}, {"Binary Input", "1", "a,b"}},
       {},
       "[BACnet in Read] row 1 and [BACnet in Read] row 2: \"1234_a,b_0\""},
      {"distinct",
       dev,
       {{"Analog Input", "1", "temp"}, {"Binary Input", "1", "Temp"}},
       {{"Analog Input", "1", "temp1"}},
       ""},
  };
  for (const auto& c : cases) {
    Project p;
    p.put("ParGen.xml", c.par_gen);
    p.put("BACnet_Slave_SetAccess.xml", bacnet(c.read, c.write));
    const auto f = p.out("e.csv");
    const descfiles::Outcome o = descfiles::write_ede_file(p.dir, "P", f);
    const std::string detail = c.detail;
    // A refused file is not created at all.
    EXPECT_EQ(o.ok(), detail.empty()) << c.what;
    EXPECT_EQ(std::filesystem::exists(f), detail.empty()) << c.what;
    if (detail.empty()) {
#ifndef _WIN32
      std::string out;
      EXPECT_EQ(desctest::run_reader("read_ede.py", f, out), 0) << c.what << out;
      // The reader prints "objects N", where N must equal the read rows plus the write rows.
      EXPECT_NE(out.find("objects " + std::to_string(c.read.size() + c.write.size()) + "\n"),
                std::string::npos)
          << c.what << out;
#endif
      continue;
    }
    // A default LangTable yields the English texts compared here.
    const lang::LangTable texts;
    EXPECT_EQ(descfiles::outcome_message(o, texts),
              "Error! The EDE file was not written: these two rows give their objects the same key "
              "name or the same object name: " +
                  detail)
        << c.what;
  }
}

// '"' becomes "'" in every field and an object line never begins with "#":
// a CSV reader finds exactly one record of seven fields per object.
TEST(Ede, QuotesAndCommentMarksDoNotBreakTheFile) {
  // The device text goes into the key with the same rules. A quote becomes "'", and "#1" and " #1"
  // gain a leading "_" so that no line begins with "#". "1" and a quote get no prefix.
  struct Case {
    const char* device;
    const char* key;  // first object's key name as written
  } cases[] = {{"&quot;", "'_'m_0"}, {"#1", "_#1_'m_0"}, {" #1", "_ #1_'m_0"}, {"1", "1_'m_0"}};
  for (const auto& c : cases) {
    Project p;
    p.put("ParGen.xml", "<P><BACnet_DEV_IDE>" + std::string(c.device) + "</BACnet_DEV_IDE></P>");
    p.put("BACnet_Slave_SetAccess.xml",
          bacnet({{"Analog Input", "1", "&quot;m"}, {"Analog Input", "2&quot;", "x&quot;y"}},
                 {{"Binary Out", "3", "&quot;&quot;"}}));
    const auto f = p.out("e.csv");
    // The project name also carries a '"', which must not survive anywhere in the file.
    ASSERT_TRUE(descfiles::write_ede_file(p.dir, "P\"1", f).ok()) << c.device;
    const std::string text = read_bytes(f);
    EXPECT_EQ(text.find('"'), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n" + std::string(c.key) + ";"), std::string::npos) << text;
#ifndef _WIN32
    std::string out;
    ASSERT_EQ(desctest::run_reader("read_ede.py", f, out), 0) << c.device << out;
    // The reader must count all three objects and report the first key as expected.
    EXPECT_NE(out.find("objects 3\n" + std::string(c.key) + "\n"), std::string::npos) << out;
#endif
  }
#ifndef _WIN32
  // The reader sees the faults the writer avoids: with '"' in place of "'" a
  // line is cut into other cells, a "#" line is lost as a comment.
  Project p;
  // The five header lines follow the writer's layout, so only the object line differs between the
  // two runs below.
  const auto bad = p.out("bad.csv");
  const std::string head =
      "PROJECT_NAME; x;;;;;;\r\nVERSION_OF_REFERENCEFILE;1.0;;;;;;\r\n"
      "TIMESTAMP_OF_LAST_CHANGE;x;;;;;;\r\nAUTHOR_OF_LAST_CHANGE;x;;;;;;\r\n"
      "VERSION_OF_LAYOUT;2;;;;;;\r\n";
  std::string out;
  testing_support::write_bytes(bad, head + "1_\"m_0;1;\"m;0;0;\"m;1;\r\n");
  EXPECT_EQ(desctest::run_reader("read_ede.py", bad, out), 1) << out;
  testing_support::write_bytes(bad, head + "#1_m_0;#1;m;0;0;m;1;\r\n");
  EXPECT_EQ(desctest::run_reader("read_ede.py", bad, out), 0) << out;
  EXPECT_EQ(out, "objects 0\n");
#endif
}

// Without BACnet_Slave_SetAccess.xml the writer still succeeds, and the output equals the fixture
// up to its first object line "1234_temp". The header therefore depends only on the project name
// and the fixed clock.
TEST(Ede, MissingObjectsFileGivesTheHeaderLinesOnly) {
  desctest::FixedClock clock;
  Project p;
  const auto f = p.out("e.csv");
  ASSERT_TRUE(descfiles::write_ede_file(p.dir, "Plant", f).ok());
  const std::string fix = desctest::fixture("ede_examples.csv");
  EXPECT_EQ(read_bytes(f), fix.substr(0, fix.find("1234_temp")));
}

// The name limit counts characters, not UTF-8 bytes. The 19-byte mnemonic is 17 characters, so the
// name keeps the first 16 and drops the euro sign, while the key keeps all 17. Each character is
// written as one byte, 0xE9 and 0x80 here.
TEST(Ede, NonAsciiMnemonicIsCutByCharactersAndWrittenInTheCodePage) {
  Project p;
  // 17 characters, the first an e acute, the 17th a euro sign.
  p.put("BACnet_Slave_SetAccess.xml", bacnet({{"Analog Input", "1",
                                               "\xc3\xa9"
                                               "bcdefghijklmnop\xe2\x82\xac"}},
                                             {}));
  const auto f = p.out("e.csv");
  ASSERT_TRUE(descfiles::write_ede_file(p.dir, "P", f).ok());
  EXPECT_NE(read_bytes(f).find("\r\n_\xe9"
                               "bcdefghijklmnop\x80_0;;\xe9"
                               "bcdefghijklmnop;0;0;"),
            std::string::npos);
}

// ".csv" is appended unless the name already ends in it, in any letter case; "data.txt" keeps its
// extension and is extended rather than renamed.
TEST(Ede, TargetNameRule) {
  struct Case {
    const char* chosen;
    const char* target;
  } cases[] = {{"data.CSV", "data.CSV"},
               {"data", "data.csv"},
               {"data.txt", "data.txt.csv"},
               {"x.Csv", "x.Csv"}};
  for (const auto& c : cases) EXPECT_EQ(descfiles::ede_target_name(c.chosen), c.target) << c.chosen;
}

// An unclosed root makes ParGen.xml invalid, so the status is NotXml and no output file appears.
TEST(Ede, MalformedParameterFileWritesNothing) {
  Project p;
  p.put("ParGen.xml", "<P>");
  const auto f = p.out("e.csv");
  EXPECT_EQ(descfiles::write_ede_file(p.dir, "P", f).status, descfiles::Outcome::Status::NotXml);
  EXPECT_FALSE(std::filesystem::exists(f));
}

}  // namespace
