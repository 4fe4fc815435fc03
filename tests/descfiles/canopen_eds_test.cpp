/*
 * Tests the writer that turns a project's CANopen PDO table and SDO server tables into an EDS
 * file: CRLF INI sections for file and device info, fixed communication objects, communication,
 * mapping and mapped-variable objects for each PDO, and manufacturer objects built from the SDO
 * rows. Most tests write into a Project directory and then compare the whole file with a fixture,
 * pick sections out with section, or run an external Python reader over it. The others cover the
 * twelve-hour time and date helpers, refusals of objects that would appear twice, and the limits
 * applied when the PDO table is read.
 */
#include <gtest/gtest.h>

#include "desc_fixture.h"
#include "descfiles/canopen_eds_writer.h"

namespace {

using desctest::Project;
using testing_support::read_bytes;

// The example project: two receive PDOs, no transmit PDO, SDO rows (0x2000, 3)
// and (0x2000, 1) in the read table and (0x2001, 0) in the write table.
void example(const Project& p) {
  p.put("PDO_CANopen.xml",
        "<PDO_CANopen><Receive_PDO>"
        "<row COB-ID=\"0x201\" Dimension=\"2\" Address_B1=\"0\" Address_B2=\"1\" TimeOut=\"0\" "
        "Mnemonic=\"\"/>"
        "<row COB-ID=\"0x202\" Dimension=\"1\" Address_B1=\"2\" TimeOut=\"0\" Mnemonic=\"\"/>"
        "</Receive_PDO><Transmit_PDO/></PDO_CANopen><!--SW_VERSION = 1.001-->");
  p.put("SDO_Server_CANopen.xml",
        "<SDO_Server_CANopen><SDO_Read>"
        "<row Index=\"0x2000\" SubIndex=\"3\" NByte=\"1\"/><row Index=\"0x2000\" SubIndex=\"1\" "
        "NByte=\"2\"/>"
        "</SDO_Read><SDO_Write><row Index=\"0x2001\" SubIndex=\"0\" NByte=\"4\"/></SDO_Write>"
        "</SDO_Server_CANopen>");
}

// Returns the text from the [head] line up to, but not including, the next blank line. When no
// blank line follows, e is npos and substr takes the rest of the file; when the header is absent
// the result is empty.
std::string section(const std::string& text, const std::string& head) {
  const auto b = text.find("[" + head + "]\r\n");
  if (b == std::string::npos) return {};
  const auto e = text.find("\r\n\r\n", b);
  return text.substr(b, e - b);
}

// Any change in the written bytes, line endings and section order included, fails this comparison
// with the stored fixture.
TEST(CanopenEds, ExampleMatchesTheFixture) {
  desctest::FixedClock clock;
  Project p;
  example(p);
  const auto f = p.out("n.eds");
  ASSERT_TRUE(descfiles::write_canopen_eds_file(p.dir, f).ok());
  EXPECT_EQ(read_bytes(f), desctest::fixture("canopen_example.eds"));
}

TEST(CanopenEds, IsAValidIniFileWithEverySection) {
  desctest::FixedClock clock;
  Project p;
  example(p);
  // Replaces the example's PDO table with one receive PDO of 2 entries and two transmit PDOs. The
  // second has a Dimension that is not a number, which, as [1A01sub8] and [7051sub8] below show,
  // falls back to 8 entries.
  p.put("PDO_CANopen.xml",
        "<PDO_CANopen><Receive_PDO><row COB-ID=\"0x201\" Dimension=\"2\"/></Receive_PDO>"
        "<Transmit_PDO><row COB-ID=\"0x181\" Dimension=\"3\"/><row COB-ID=\"0x182\" "
        "Dimension=\"x\"/></Transmit_PDO>"
        "</PDO_CANopen>");
  const auto f = p.out("n.eds");
  ASSERT_TRUE(descfiles::write_canopen_eds_file(p.dir, f).ok());
#ifdef _WIN32
  GTEST_SKIP() << "the validator (Python's configparser) is a Linux program; the writer's bytes "
                  "are compared "
                  "with the Linux build's in cli_windows_parity";
#endif
  std::string out;
  // The reader prints headers and key=value lines ending in LF, whatever the file's CRLF, which is
  // why every probe ends in \n; exit status 0 means it accepted the file.
  const int rc = desctest::run_reader("read_eds.py", f, out);
  ASSERT_EQ(rc, 0) << out;
  for (const char* s : {"[FileInfo]",
                        "[DeviceInfo]",
                        "[Comments]",
                        "[DummyUsage]",
                        "[MandatoryObjects]",
                        "[OptionalObjects]",
                        "[ManufacturerObjects]",
                        "[1000]",
                        "[1001]",
                        "[1005]",
                        "[1006]",
                        "[1008]",
                        "[1014]",
                        "[1016]",
                        "[1016sub2]",
                        "[1017]",
                        "[1018]",
                        "[1018sub4]",
                        "[1029]",
                        "[1029sub1]",
                        "[1280]",
                        "[1280sub3]",
                        "[1400]",
                        "[1400sub3]",
                        "[1600sub2]",
                        "[1800]",
                        "[1801sub1]",
                        "[1A00]",
                        "[1A01sub8]",
                        "[7000sub2]",
                        "[7050sub3]",
                        "[7051sub8]",
                        "[2000sub3]",
                        "[2001sub0]"})
    EXPECT_NE(out.find(std::string(s) + "\n"), std::string::npos) << s;
  // A mapping value packs index, sub-index and bit length: 0x70510808 is object 0x7051, sub-index
  // 8, 8 bits, the last entry of the second transmit PDO. 0x00000181 is the first transmit PDO's
  // COB-ID taken from its row.
  for (const char* kv :
       {"NrOfRXPDO=1\n", "NrOfTXPDO=2\n", "SupportedObjects=17\n", "ParameterName=TPDO2\n",
        "ParameterName=Transmit PDO Mapping Parameter 2\n", "DefaultValue=0x70510808\n",
        "ParameterName=m8\n", "AccessType=rwr\n", "DefaultValue=0x00000181\n"})
    EXPECT_NE(out.find(kv), std::string::npos) << kv;
}

// Sub-indexes 10 and up in PDO sections are hexadecimal, as EDS readers take
// them; a reader that does so finds every mapping entry where sub0 says.
TEST(CanopenEds, PdoSubIndexesAreHexadecimal) {
  desctest::FixedClock clock;
  Project p;
  // Dimensions of 12 and 17 push sub-indexes past 9: entry 12 is written C and entry 17 is written
  // 11, and the mapping value for entry 12 carries 0C as its sub-index byte.
  p.put("PDO_CANopen.xml",
        "<P><Receive_PDO><row COB-ID=\"0x201\" Dimension=\"12\"/></Receive_PDO>"
        "<Transmit_PDO><row COB-ID=\"0x181\" Dimension=\"17\"/></Transmit_PDO></P>");
  const auto f = p.out("n.eds");
  ASSERT_TRUE(descfiles::write_canopen_eds_file(p.dir, f).ok());
  const std::string t = read_bytes(f);
  EXPECT_EQ(section(t, "1600subC"),
            "[1600subC]\r\nParameterName=Mapping Entry 12\r\nObjectType=0x07\r\n"
            "DataType=0x0007\r\nAccessType=ro\r\nDefaultValue=0x70000C08\r\nPDOMapping=0");
  EXPECT_EQ(section(t, "7050sub11"),
            "[7050sub11]\r\nParameterName=l17\r\nObjectType=0x07\r\nDataType=0x0005\r\n"
            "AccessType=rwr\r\nDefaultValue=0x00\r\nPDOMapping=1");
  // None of these decimal spellings may appear; entry 17, for instance, must be written sub11, not
  // sub17.
  for (const char* decimal : {"[1600sub10]", "[1600sub12]", "[7000sub11]", "[1A00sub17]"})
    EXPECT_EQ(t.find(decimal), std::string::npos) << decimal;
#ifdef _WIN32
  GTEST_SKIP() << "the validator (Python's configparser) is a Linux program";
#endif
  std::string out;
  ASSERT_EQ(desctest::run_reader("read_eds.py", f, out), 0) << out;
  for (const char* s : {"[1600subA]\n", "[1A00sub10]\n", "[1A00sub11]\n", "[7000subC]\n"})
    EXPECT_NE(out.find(s), std::string::npos) << s;

  // The same file with decimal sub-indexes is refused by the reader: sub0 of
  // 0x1600 announces 12 entries, the sections reach 0x12.
  std::string decimal = t;
  // Turns subA, subB and subC back into sub10, sub11 and sub12. The reader takes 12 as 0x12, which
  // is 18, above the 12 entries that sub0 announces, so it exits with 1.
  for (int j = 10; j <= 12; ++j) {
    const std::string hex = "[1600sub" + std::string(1, static_cast<char>('A' + j - 10)) + "]";
    decimal.replace(decimal.find(hex), hex.size(), "[1600sub" + std::to_string(j) + "]");
  }
  testing_support::write_bytes(p.out("decimal.eds"), decimal);
  EXPECT_EQ(desctest::run_reader("read_eds.py", p.out("decimal.eds"), out), 1);
  EXPECT_NE(out.find("EDS ERROR [1600] sub0 gives 12, highest sub-index is 18"), std::string::npos)
      << out;
}

TEST(CanopenEds, TimeOfDayOnTheTwelveHourClock) {
  struct Case {
    int hour, min;
    const char* text;
  } cases[] = {{0, 0, "00:00AM"},   {9, 5, "09:05AM"},  {11, 59, "11:59AM"}, {12, 0, "12:00PM"},
               {12, 59, "12:59PM"}, {13, 0, "01:00PM"}, {15, 7, "03:07PM"},  {23, 59, "11:59PM"}};
  // Hours 0 to 11 are AM and keep their number, so midnight reads 00:00AM; 12 stays 12 as PM, and
  // 13 to 23 drop 12, so 15:07 reads 03:07PM.
  for (const auto& c : cases) {
    std::tm t{};
    t.tm_hour = c.hour;
    t.tm_min = c.min;
    EXPECT_EQ(descfiles::eds_time(t), c.text);
  }
  // std::tm counts years from 1900 and months from 0, so tm_year 124 becomes a four-digit year by
  // adding 1900, and tm_mon 2 becomes month 03; the month is printed before the day.
  std::tm d{};
  d.tm_year = 124;
  d.tm_mon = 2;
  d.tm_mday = 5;
  EXPECT_EQ(descfiles::eds_date(d), "03-05-2024");
}

TEST(CanopenEds, ManufacturerObjects) {
  Project p;
  p.put("SDO_Server_CANopen.xml",
        "<S><SDO_Read><row Index=\"0x3000\" SubIndex=\"12\" NByte=\"3\"/>"
        "<row Index=\"0x3000\" SubIndex=\"2\" NByte=\"2\"/></SDO_Read><SDO_Write>"
        "<row Index=\"0x2FFF\" SubIndex=\"x\" NByte=\"1\"/><row Index=\"0x3000\" SubIndex=\"0\" "
        "NByte=\"1\"/>"
        "</SDO_Write></S>");
  const auto f = p.out("n.eds");
  ASSERT_TRUE(descfiles::write_canopen_eds_file(p.dir, f).ok());
  const std::string t = read_bytes(f);
  // Objects are listed in the order first seen, 0x3000 before 0x2FFF, not sorted by index.
  EXPECT_EQ(section(t, "ManufacturerObjects"),
            "[ManufacturerObjects]\r\nSupportedObjects=2\r\n1=0x3000\r\n2=0x2FFF");
  // Sub-index 0 present: no generated sub0, SubNumber is the count.
  EXPECT_EQ(section(t, "3000"),
            "[3000]\r\nSubNumber=3\r\nParameterName=App Vars\r\nObjectType=0x9");
  // Sub-sections come out sorted by sub-index, 0, 2, then C, although the read rows gave 12 before
  // 2.
  const auto s0 = t.find("[3000sub0]"), s2 = t.find("[3000sub2]"), sc = t.find("[3000subC]");
  ASSERT_NE(sc, std::string::npos);
  EXPECT_LT(s0, s2);
  EXPECT_LT(s2, sc);
  // An NByte of 3 is written as a 32-bit unsigned entry, DataType 0x0007, with the full 32-bit
  // range; rows of the read table are ro.
  EXPECT_EQ(
      section(t, "3000subC"),
      "[3000subC]\r\nParameterName=Application Variable\r\nObjectType=0x7\r\nDataType=0x0007\r\n"
      "LowLimit=0x00000000\r\nHighLimit=0xFFFFFFFF\r\nDefaultValue=0x00000000\r\nAccessType="
      "ro\r\nPDOMapping=0");
  // Rows of the write table are rw; the 0x2FFF row with SubIndex x still yields a sub0, and its
  // NByte of 1 gives DataType 0x0005.
  EXPECT_NE(section(t, "3000sub0").find("AccessType=rw"), std::string::npos);
  EXPECT_NE(section(t, "2FFFsub0").find("DataType=0x0005"), std::string::npos);
}

TEST(CanopenEds, RefusesObjectsThatWouldBeWrittenTwice) {
  struct Case {
    const char* what;
    std::string read, write;
    const char* detail;  // empty: written
  } cases[] = {
      {"same object in read and write", "<row Index=\"0x2000\" SubIndex=\"1\" NByte=\"1\"/>",
       "<row Index=\"8192\" SubIndex=\"0x01\" NByte=\"2\"/>", "Index 0x2000, SubIndex 0x01"},
      {"fixed object", "<row Index=\"0x1018\" SubIndex=\"1\" NByte=\"1\"/>", "", "Index 0x1018"},
      {"PDO object", "", "<row Index=\"0x7000\" SubIndex=\"9\" NByte=\"1\"/>", "Index 0x7000"},
      {"object of a PDO that is not there", "<row Index=\"0x7001\" SubIndex=\"1\" NByte=\"1\"/>",
       "", ""},
      {"same index, other sub-indices", "<row Index=\"0x2000\" SubIndex=\"1\" NByte=\"1\"/>",
       "<row Index=\"0x2000\" SubIndex=\"2\" NByte=\"1\"/>", ""},
  };
  // The first case spells 0x2000 as decimal 8192 and sub-index 1 as 0x01, so duplicates are found
  // only after both are parsed into numbers. Exactly one receive PDO exists, so 0x7000 clashes
  // while 0x7001 does not.
  for (const auto& c : cases) {
    Project p;
    p.put("PDO_CANopen.xml",
          "<P><Receive_PDO><row COB-ID=\"1\" Dimension=\"1\"/></Receive_PDO></P>");
    p.put("SDO_Server_CANopen.xml",
          "<S><SDO_Read>" + c.read + "</SDO_Read><SDO_Write>" + c.write + "</SDO_Write></S>");
    const auto f = p.out("n.eds");
    const descfiles::Outcome o = descfiles::write_canopen_eds_file(p.dir, f);
    EXPECT_EQ(o.ok(), std::string(c.detail).empty()) << c.what;
    // A refused file must not exist on disk at all, not even partly written.
    EXPECT_EQ(std::filesystem::exists(f), o.ok()) << c.what;
    if (o.ok()) continue;
    const lang::LangTable texts;
    EXPECT_EQ(descfiles::outcome_message(o, texts),
              "Error! The EDS file was not written: the SDO server tables give this object twice, "
              "or an object "
              "the file already holds: " +
                  std::string(c.detail))
        << c.what;
  }
}

TEST(CanopenEds, MissingFilesGiveTheFixedObjectsOnly) {
  Project p;
  // With neither input file present the writer still succeeds, giving zero PDOs, no manufacturer
  // objects and the 8 fixed optional objects.
  const auto f = p.out("n.eds");
  ASSERT_TRUE(descfiles::write_canopen_eds_file(p.dir, f).ok());
  const std::string t = read_bytes(f);
  EXPECT_NE(t.find("NrOfRXPDO=0\r\nNrOfTXPDO=0\r\n"), std::string::npos);
  EXPECT_NE(t.find("[OptionalObjects]\r\nSupportedObjects=8\r\n"), std::string::npos);
  EXPECT_NE(t.find("[ManufacturerObjects]\r\nSupportedObjects=0\r\n\r\n[1000]"), std::string::npos);
  // [1280sub3] runs straight into the end of the file's one extra empty line.
  const std::string tail =
      "[1280sub3]\r\nParameterName=Node ID of the SDO Server\r\nObjectType=0x07\r\n"
      "DataType=0x0005\r\nAccessType=rw\r\nPDOMapping=0\r\n\r\n";
  ASSERT_GE(t.size(), tail.size());
  EXPECT_EQ(t.substr(t.size() - tail.size()), tail);
}

TEST(CanopenEds, PdoFallbacksAndLimits) {
  Project p;
  std::string rows;
  // Builds 31 rows; the first has a COB-ID that is not a number and an empty Dimension. Only the
  // first 30 are kept, and the first is read as COB-ID 0 with 8 entries.
  for (int i = 0; i < 31; ++i)
    rows += "<row COB-ID=\"" + std::string(i == 0 ? "abc" : "0x1") + "\" Dimension=\"" +
            std::string(i == 0 ? "" : "1") + "\"/>";
  p.put("PDO_CANopen.xml", "<P><Receive_PDO>" + rows + "</Receive_PDO></P>");
  descfiles::CanopenInputs in;
  descfiles::Outcome out;
  ASSERT_TRUE(descfiles::read_canopen_inputs(p.dir, in, out));
  ASSERT_EQ(in.receive.size(), 30u);
  EXPECT_EQ(in.receive[0].cob_id, 0u);
  EXPECT_EQ(in.receive[0].dimension, 8);
  // A table without any Transmit_PDO element gives an empty transmit list, not a failure.
  EXPECT_TRUE(in.transmit.empty());
}

}  // namespace
