/*
 * Tests for the GSDML writer. They cover the file name built from user text and a date, the
 * station name from ParGen.xml, the module lengths from EtherNetIP_Master_Rules.xml, the escaping
 * and encoding of the written XML, and refusal when either input is malformed. A two-module
 * project is compared byte for byte with a fixture; other tests count fragments of the text.
 */
#include <gtest/gtest.h>

#include "desc_fixture.h"
#include "descfiles/gsdml_writer.h"

namespace {

using desctest::Project;
using testing_support::read_bytes;

// The default row is disabled, yet ReadsItsInputsWithTheirFallbacks shows that such rows still
// become modules.
std::string rules(int rows,
                  const std::string& row = "<row Enable=\"N\" Num_Input=\"4\" Num_Output=\"2\"/>") {
  std::string s = "<EtherNetIP_Master_Access>";
  for (int i = 0; i < rows; ++i) s += row;
  return s + "</EtherNetIP_Master_Access><!--SW_VERSION = 1.009-->";
}

std::string par_gen(const std::string& station) {
  return "<Par_Gen><EtherNetIP_Master_IP1>192</EtherNetIP_Master_IP1><PROFINET_NAME_STA>" +
         station + "</PROFINET_NAME_STA></Par_Gen>";
}

// Returns the count as a string so EXPECT_EQ can compare it with a literal. The search restarts
// one byte after each hit, so overlapping hits are counted too.
std::string count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return std::to_string(n);
}

// tm_year counts from 1900 and tm_mon from 0, so 124/0/15 is 15 January 2024, giving
// "-20240115.xml". Blank user text is ignored. Otherwise the text follows a "_", a leading "_" in
// it is not doubled, and its blanks are kept.
TEST(Gsdml, ComposesTheFileName) {
  std::tm day{};
  day.tm_year = 124;
  day.tm_mon = 0;
  day.tm_mday = 15;
  const std::string fix2 = descfiles::gsdml_fixed_part2(day);
  EXPECT_EQ(fix2, "-20240115.xml");
  struct Case {
    const char* user;
    const char* name;
  } cases[] = {{"", "GSDML-V2.31-Velmor-GW40810-20240115.xml"},
               {"   ", "GSDML-V2.31-Velmor-GW40810-20240115.xml"},
               {"abc", "GSDML-V2.31-Velmor-GW40810_abc-20240115.xml"},
               {"_abc", "GSDML-V2.31-Velmor-GW40810_abc-20240115.xml"},
               {" a b ", "GSDML-V2.31-Velmor-GW40810_ a b -20240115.xml"}};
  for (const auto& c : cases)
    EXPECT_EQ(descfiles::compose_gsdml_name(c.user, fix2), c.name) << c.user;
}

TEST(Gsdml, TwoModuleProjectMatchesTheFixture) {
  Project p;
  p.put("ParGen.xml", par_gen("gw-station"));
  p.put("EtherNetIP_Master_Rules.xml",
        "<EtherNetIP_Master_Access><row Enable=\"Y\" Num_Input=\"32\" Num_Output=\"16\"/>"
        "<row Enable=\"Y\" Num_Input=\"0\" Num_Output=\"8\"/></EtherNetIP_Master_Access>");
  const auto f = p.out("g.xml");
  ASSERT_TRUE(descfiles::write_gsdml_file(p.dir, f).ok());
  EXPECT_EQ(read_bytes(f), desctest::fixture("gsdml_two_modules.xml"));
}

// The station falls back to "SERIAL" when ParGen.xml is absent, the name is blank, or the element
// has child elements; otherwise the name is kept untrimmed. At most ten rows become modules,
// disabled ones included. A length that is absent or not a number reads as 0, "0x10" reads as 16
// and " 7" as 7, and a comment in the root is skipped.
TEST(Gsdml, ReadsItsInputsWithTheirFallbacks) {
  struct Case {
    const char* what;
    std::string par_gen;  // empty: no file
    std::string rules;    // empty: no file
    std::string station;
    std::vector<std::pair<int, int>> modules;
  } cases[] = {
      {"no files", "", "", "SERIAL", {}},
      {"blank name", par_gen(" \t "), "", "SERIAL", {}},
      {"name kept untrimmed", par_gen(" st 1 "), "", " st 1 ", {}},
      {"name with children",
       "<Par_Gen><PROFINET_NAME_STA>a<b/></PROFINET_NAME_STA></Par_Gen>",
       "",
       "SERIAL",
       {}},
      {"twelve rows, disabled ones too", "", rules(12), "SERIAL",
       std::vector<std::pair<int, int>>(10, {4, 2})},
      {"lengths not numbers", "", rules(1, "<row Num_Input=\"x\"/>"), "SERIAL", {{0, 0}}},
      {"hexadecimal length",
       "",
       rules(1, "<row Num_Input=\"0x10\" Num_Output=\" 7\"/>"),
       "SERIAL",
       {{16, 7}}},
      {"comment in the root", "", "<R><!--c--><row Num_Input=\"1\"/></R>", "SERIAL", {{1, 0}}},
  };
  for (const auto& c : cases) {
    Project p;
    if (!c.par_gen.empty()) p.put("ParGen.xml", c.par_gen);
    if (!c.rules.empty()) p.put("EtherNetIP_Master_Rules.xml", c.rules);
    descfiles::GsdmlInputs in;
    descfiles::Outcome out;
    ASSERT_TRUE(descfiles::read_gsdml_inputs(p.dir, in, out)) << c.what;
    EXPECT_EQ(in.station_name, c.station) << c.what;
    std::vector<std::pair<int, int>> got;
    for (const auto& m : in.modules) got.push_back({m.input_length, m.output_length});
    EXPECT_EQ(got, c.modules) << c.what;
  }
}

// Nine empty modules are followed by a tenth with input 3 and output -1. Module ten carries 10 in
// its ID, its hexadecimal ident and its slot. Each empty module gets an empty IOData element, the
// negative output writes no Output element, and every module carries the Value text counted here.
TEST(Gsdml, ModuleTenAndModulesWithoutData) {
  Project p;
  std::string rows;
  for (int i = 0; i < 9; ++i) rows += "<row Num_Input=\"0\" Num_Output=\"0\"/>";
  p.put("EtherNetIP_Master_Rules.xml",
        "<R>" + rows + "<row Num_Input=\"3\" Num_Output=\"-1\"/></R>");
  const auto f = p.out("g.xml");
  ASSERT_TRUE(descfiles::write_gsdml_file(p.dir, f).ok());
  const std::string text = read_bytes(f);
  EXPECT_NE(text.find("<VirtualSubmoduleItem ID=\"IDM_10\" SubmoduleIdentNumber=\"0x0000000A\">"),
            std::string::npos);
  EXPECT_NE(text.find("<ModuleItemRef ModuleItemTarget=\"IDM_10\" FixedInSlots=\"10\"/>"),
            std::string::npos);
  EXPECT_EQ(count(text, "<IOData IOPS_Length=\"1\" IOCS_Length=\"1\">\r\n\t\t\t\t\t\t\t</IOData>"),
            "9");
  EXPECT_EQ(count(text, "<Input>"), "1");
  EXPECT_EQ(count(text, "<Output>"), "0");
  EXPECT_EQ(count(text, "Value=\"device EthernetIPSlave"), "10");
}

// Modules read for one project must not carry over into a later call for a project that has no
// rules file.
TEST(Gsdml, SecondProjectWithoutRulesHasNoModules) {
  Project a, b;
  a.put("EtherNetIP_Master_Rules.xml", rules(3));
  ASSERT_TRUE(descfiles::write_gsdml_file(a.dir, a.out("a.xml")).ok());
  ASSERT_TRUE(descfiles::write_gsdml_file(b.dir, b.out("b.xml")).ok());
  EXPECT_EQ(count(read_bytes(a.out("a.xml")), "<ModuleItem "), "3");
  EXPECT_EQ(count(read_bytes(b.out("b.xml")), "<ModuleItem "), "0");
}

// The file is written in ISO-8859-1. é is written as the byte 0xE9, the CJK character as a numeric
// reference, and & < " > as entities. xmllint then parses the file, converts it to UTF-8 and reads
// the DNS_CompatibleName attribute back. That value must equal the station name as the parser read
// it from ParGen.xml.
TEST(Gsdml, AnyStationNameGivesWellFormedLatin1Xml) {
  Project p;
  // & < " and a character outside ISO-8859-1 (CJK) next to one inside it (e acute).
  p.put("ParGen.xml", par_gen("a&amp;b&lt;c\"d>\xc3\xa9\xe4\xb8\xad"));
  const auto f = p.out("g.xml");
  ASSERT_TRUE(descfiles::write_gsdml_file(p.dir, f).ok());
  const std::string text = read_bytes(f);
  EXPECT_NE(text.find("ImplementationType=\"a&amp;b&lt;c&quot;d&gt;\xe9&#20013;\""),
            std::string::npos);
#ifdef _WIN32
  GTEST_SKIP() << "the validator (xmllint) is a Linux program; the writer's bytes are compared "
                  "with the Linux build's in cli_windows_parity";
#endif
  std::string out;
  const int rc = testing_support::run_capture(
      "xmllint --noout --encode UTF-8 " + desctest::quoted(f) +
          " 2>&1 && xmllint --xpath "
          "'string(//*[local-name()=\"DeviceAccessPointItem\"]/@DNS_CompatibleName)' " +
          desctest::quoted(f),
      out);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_EQ(out, "a&b<c\"d>\xc3\xa9\xe4\xb8\xad\n");
}

// A malformed file of either kind gives NotXml, load.file names that file, and a target that
// already holds "old" is left as it was. rfind(..., 0) == 0 checks only the start of the message.
TEST(Gsdml, MalformedProjectFileWritesNothing) {
  for (const char* file : {"ParGen.xml", "EtherNetIP_Master_Rules.xml"}) {
    Project p;
    p.put(file, "<Par_Gen><a></Par_Gen>");
    const auto f = p.out("g.xml");
    testing_support::write_bytes(f, "old");
    const descfiles::Outcome o = descfiles::write_gsdml_file(p.dir, f);
    EXPECT_EQ(o.status, descfiles::Outcome::Status::NotXml) << file;
    EXPECT_NE(o.load.file.find(file), std::string::npos);
    const lang::LangTable texts;
    EXPECT_EQ(descfiles::outcome_message(o, texts).rfind(
                  "Error! The file is not a valid XML document: ", 0),
              0u);
    EXPECT_EQ(read_bytes(f), "old");
  }
}

}  // namespace
