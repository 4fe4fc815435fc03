/*
 * Tests for the GSD writer, which reads PROFINET_NB_OUT and PROFINET_NB_IN from ParGen.xml and
 * turns each length into modules of at most 64 bytes. The tests check the module lines and totals
 * in the written text, the 255-module limit, refusal of lengths that are not counts, an unreadable
 * parameter file and the target-name rule. Every refusal leaves no output file.
 */
#include <gtest/gtest.h>

#include "desc_fixture.h"
#include "descfiles/gsd_writer.h"

namespace {

using desctest::Project;
using testing_support::read_bytes;

// An empty argument yields an empty element, which counts as length 0, as the "" cases below show.
std::string par_gen(const std::string& nb_out, const std::string& nb_in) {
  return "<Par_Gen><PROFINET_NB_OUT>" + nb_out + "</PROFINET_NB_OUT><PROFINET_NB_IN>" + nb_in +
         "</PROFINET_NB_IN></Par_Gen><!--SW_VERSION = 1.000-->";
}

// The module lines of the written file.
std::vector<std::string> module_lines(const std::string& text) {
  std::vector<std::string> out;
  // Each hit begins at a CRLF. The line is taken from two bytes later up to the next CRLF, and the
  // search resumes one byte further on.
  for (auto p = text.find("\r\nModule="); p != std::string::npos;
       p = text.find("\r\nModule=", p + 1))
    out.push_back(text.substr(p + 2, text.find("\r\n", p + 2) - p - 2));
  return out;
}

TEST(Gsd, Input100Output64MatchesTheFixture) {
  Project p;
  p.put("ParGen.xml", par_gen("100", "64"));
  const auto f = p.out("d.gsd");
  ASSERT_TRUE(descfiles::write_gsd_file(p.dir, f).ok());
  EXPECT_EQ(read_bytes(f), desctest::fixture("gsd_in100_out64.gsd"));
}

// NB_OUT yields "DI" modules and NB_IN yields "DO" modules. The second byte is the module length
// minus one, and the last byte is the port number. For example, 65 gives 64 bytes (0x3F) then 1
// byte (0x00), 129 gives 64, 64 and 1, and "0x10" reads as 16, written as 0x0F.
TEST(Gsd, CutsTheDataIntoModulesOf64Bytes) {
  struct Case {
    std::string nb_out, nb_in;
    std::vector<std::string> modules;
  } cases[] = {
      {"64", "", {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01"}},
      {"65",
       "",
       {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01",
        "Module=\"DI  (PORT2)    \" 0x42,0x00,0x00,0x02"}},
      {"1", "", {"Module=\"DI  (PORT1)    \" 0x42,0x00,0x00,0x01"}},
      {"0", "0", {}},
      {"", "0x10", {"Module=\"DO  (PORT1)    \" 0x82,0x0F,0x00,0x01"}},
      {"",
       "129",
       {"Module=\"DO  (PORT1)    \" 0x82,0x3F,0x00,0x01",
        "Module=\"DO  (PORT2)    \" 0x82,0x3F,0x00,0x02",
        "Module=\"DO  (PORT3)    \" 0x82,0x00,0x00,0x03"}},
  };
  for (const auto& c : cases) {
    Project p;
    p.put("ParGen.xml", par_gen(c.nb_out, c.nb_in));
    const auto f = p.out("d.gsd");
    ASSERT_TRUE(descfiles::write_gsd_file(p.dir, f).ok());
    const std::string text = read_bytes(f);
    EXPECT_EQ(module_lines(text), c.modules) << c.nb_out << "/" << c.nb_in;
    const std::string n = std::to_string(c.modules.size());
    // Max_Module must equal the module count, and no Slot numbered beyond it may appear.
    EXPECT_NE(text.find("\r\nMax_Module=" + n + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Slot(" + std::to_string(c.modules.size() + 1) + ")"), std::string::npos);
  }
}

// Absent elements count as length 0, so every total is 0 and the slot block is empty.
TEST(Gsd, MissingElementsGiveNoModules) {
  Project p;
  p.put("ParGen.xml", "<Par_Gen/>");
  const auto f = p.out("d.gsd");
  ASSERT_TRUE(descfiles::write_gsd_file(p.dir, f).ok());
  const std::string text = read_bytes(f);
  EXPECT_NE(text.find("Max_Module=0\r\nModul_Offset=1\r\nMax_Input_Len=0\r\nMax_Output_Len="
                      "0\r\nMax_Data_Len=0\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\r\n\r\n\r\n\r\nSlotDefinition\r\nEndSlotDefinition\r\n"),
            std::string::npos);
}

// The limit is 255 modules over both lengths together. 16320 is 255 × 64; 16321 needs 256. 8192
// gives 128 modules and 8129 gives 128 (127 full ones plus one byte), 256 in all. The message
// repeats both element texts.
TEST(Gsd, RefusesMoreModulesThanItCanNumber) {
  struct Case {
    const char* nb_out;
    const char* nb_in;
    bool written;
  } cases[] = {{"16320", "0", true},     // 255 modules
               {"16321", "0", false},    // 256
               {"8192", "8129", false},  // 128 + 128
               {"2147483647", "0", false}};
  for (const auto& c : cases) {
    Project p;
    p.put("ParGen.xml", par_gen(c.nb_out, c.nb_in));
    const auto f = p.out("d.gsd");
    const descfiles::Outcome o = descfiles::write_gsd_file(p.dir, f);
    EXPECT_EQ(o.ok(), c.written) << c.nb_out;
    EXPECT_EQ(std::filesystem::exists(f), c.written) << c.nb_out;
    if (c.written) continue;
    const lang::LangTable texts;
    EXPECT_EQ(descfiles::outcome_message(o, texts),
              "Error! The GSD file was not written: the data lengths need more than 255 modules: "
              "PROFINET_NB_OUT " +
                  std::string(c.nb_out) + ", PROFINET_NB_IN " + c.nb_in);
  }
}

// A length GSD readers would drop (negative) or that is no number at all is
// refused with the element and its text; nothing is written.
TEST(Gsd, RefusesLengthsThatAreNotCounts) {
  // A length is refused with BadRule when it is negative, not numeric, followed by a blank, or too
  // large, such as 0xFFFFFFFF or 4294967296. The detail quotes the element name and its text
  // unchanged.
  struct Case {
    std::string nb_out, nb_in;
    const char* detail;
  } cases[] = {{"-3", "8", "PROFINET_NB_OUT \"-3\""},
               {"0", "-5", "PROFINET_NB_IN \"-5\""},
               {"x", "0x10", "PROFINET_NB_OUT \"x\""},
               {"12 ", "0", "PROFINET_NB_OUT \"12 \""},
               {"64", "0xFFFFFFFF", "PROFINET_NB_IN \"0xFFFFFFFF\""},
               {"4294967296", "0", "PROFINET_NB_OUT \"4294967296\""}};
  for (const auto& c : cases) {
    Project p;
    p.put("ParGen.xml", par_gen(c.nb_out, c.nb_in));
    const auto f = p.out("d.gsd");
    const descfiles::Outcome o = descfiles::write_gsd_file(p.dir, f);
    EXPECT_EQ(o.status, descfiles::Outcome::Status::BadRule) << c.detail;
    EXPECT_FALSE(std::filesystem::exists(f)) << c.detail;
    const lang::LangTable texts;
    EXPECT_EQ(descfiles::outcome_message(o, texts),
              "Error! The GSD file was not written: this data length in the parameter file is not "
              "a number of 0 or more: " +
                  std::string(c.detail));
  }
  // Leading blanks and a plus sign belong to the number conversion.
  Project p;
  // " +2" is accepted as 2, and the NB_OUT value shows up as Max_Input_Len.
  p.put("ParGen.xml", par_gen(" +2", "0"));
  const auto f = p.out("d.gsd");
  ASSERT_TRUE(descfiles::write_gsd_file(p.dir, f).ok());
  EXPECT_NE(read_bytes(f).find("\r\nMax_Input_Len=2\r\n"), std::string::npos);
}

// A directory in place of ParGen.xml gives NotXml, and the message names the path and the reason.
TEST(Gsd, UnreadableParameterFileIsReported) {
  Project p;
  std::filesystem::create_directories(p.dir / "ParGen.xml");
  const auto f = p.out("d.gsd");
  const descfiles::Outcome o = descfiles::write_gsd_file(p.dir, f);
  EXPECT_EQ(o.status, descfiles::Outcome::Status::NotXml);
  const lang::LangTable texts;
  EXPECT_EQ(descfiles::outcome_message(o, texts),
            "Error! The file could not be read: " + (p.dir / "ParGen.xml").string() +
                ": it is a directory");
  EXPECT_FALSE(std::filesystem::exists(f));
}

// As the cases show, the chosen name is kept when ".gsd", in any letter case, is its only
// extension. Otherwise ".gsd" is appended, even to "a.gsd.gsd".
TEST(Gsd, TargetNameRule) {
  struct Case {
    const char* chosen;
    const char* target;
  } cases[] = {{"Device.GSD", "Device.GSD"},
               {"device", "device.gsd"},
               {"a.gsd.txt", "a.gsd.txt.gsd"},
               {"a.gsd.gsd", "a.gsd.gsd.gsd"},
               {"/p/x.Gsd", "/p/x.Gsd"}};
  for (const auto& c : cases) EXPECT_EQ(descfiles::gsd_target_name(c.chosen), c.target) << c.chosen;
}

}  // namespace
