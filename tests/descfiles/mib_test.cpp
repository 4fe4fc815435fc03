/*
 * Checks the MIB writer against SNMP_Trap.xml contents built in a temporary project. It covers a
 * byte comparison with a fixture file, parsing of the output by an external SMI reader script,
 * which rows count as read objects, the fixed parts written when no rules exist, refusal of names
 * that are invalid or clash, and the default extension rule. Most cases build their XML with
 * snmp(), write g.mib through write_mib_file, then inspect the Outcome and the file.
 */
#include <gtest/gtest.h>

#include "desc_fixture.h"
#include "descfiles/mib_writer.h"

namespace {

using desctest::Project;
using testing_support::read_bytes;

// One row of a trap section; each field is copied verbatim into its attribute, so blanks and
// letter case reach the reader unchanged.
struct Rule {
  std::string enable, type, description;
};

// Builds the whole SNMP_Trap.xml text: read rules go into SNMP_Trap_Read and write rules into
// SNMP_Trap_Write, each row with the same community name. A comment follows the root element, so
// the reader must accept content after it. Attribute values are not escaped, so rules must not
// hold quotes or markup.
std::string snmp(const std::vector<Rule>& read, const std::vector<Rule>& write) {
  auto rows = [](const std::vector<Rule>& rules) {
    std::string s;
    for (const auto& r : rules)
      s += "<row Enable=\"" + r.enable + "\" Community_Name=\"Public\" Type=\"" + r.type +
           "\" Description=\"" + r.description + "\"/>";
    return s;
  };
  return "<SNMP_Trap><SNMP_Trap_Read>" + rows(read) + "</SNMP_Trap_Read><SNMP_Trap_Write>" +
         rows(write) + "</SNMP_Trap_Write></SNMP_Trap><!--SW_VERSION = 1.000-->";
}

// Two enabled read rules (the first an integer, the second without a
// description, a disabled one between them) and one write rule.
std::string two_read_one_write() {
  // The third row has an empty description; as the second enabled read rule it is expected to come
  // out as the generated object bufferinval2, which shows generated names count enabled rules, not
  // rows.
  return snmp({{"Y", "Int", "temp1"}, {"N", "Int", "skipped"}, {"y", "String", ""}},
              {{"Y", "String", "level"}});
}

TEST(Mib, ReadAndWriteRulesMatchTheFixture) {
  Project p;
  p.put("SNMP_Trap.xml", two_read_one_write());
  const auto f = p.out("g.mib");
  // ASSERT ends the test when writing fails, so the fixture comparison never reads a file that was
  // not written.
  ASSERT_TRUE(descfiles::write_mib_file(p.dir, f).ok());
  EXPECT_EQ(read_bytes(f), desctest::fixture("mib_two_read_one_write.mib"));
}

TEST(Mib, ParsesWithTheSmiParser) {
  Project p;
  p.put("SNMP_Trap.xml", two_read_one_write());
  const auto f = p.out("g.mib");
  ASSERT_TRUE(descfiles::write_mib_file(p.dir, f).ok());
#ifdef _WIN32
  GTEST_SKIP()
      << "the validator (Python's pysmi) is a Linux program; the writer's bytes are compared "
         "with the Linux build's in cli_windows_parity";
#endif
  std::string out;
  // run_reader returns the script's exit code and fills out with its printed output; the finds
  // below include the newline so that a name which only starts with the expected one does not
  // count.
  const int rc = desctest::run_reader("parse_mib.py", f, out);
  ASSERT_EQ(rc, 0) << out;
  // Expected declarations: the module and its identity, one object per enabled rule (temp1, the
  // generated bufferinval2, level) and two notifications.
  for (const char* decl :
       {"module GATEWAY\n", "moduleIdentityClause identity\n", "objectTypeClause temp1\n",
        "objectTypeClause bufferinval2\n", "objectTypeClause level\n",
        "notificationTypeClause trapval1\n", "notificationTypeClause trapval2\n"})
    EXPECT_NE(out.find(decl), std::string::npos) << decl << out;
}

// The longest name a MIB may hold is written and parsed; one more character
// is refused (above) and writes nothing.
TEST(Mib, LongestObjectNameParses) {
  // Exactly 64 characters: a lower-case first letter, 62 upper-case letters and a final digit, so
  // it also shows that upper case and digits are allowed after the first character.
  const std::string name = "a" + std::string(62, 'B') + "9";
  Project p;
  p.put("SNMP_Trap.xml", snmp({{"Y", "Int", name}}, {}));
  const auto f = p.out("g.mib");
  ASSERT_TRUE(descfiles::write_mib_file(p.dir, f).ok());
#ifdef _WIN32
  GTEST_SKIP() << "the validator (Python's pysmi) is a Linux program";
#endif
  std::string out;
  const int rc = desctest::run_reader("parse_mib.py", f, out);
  ASSERT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("objectTypeClause " + name + "\n"), std::string::npos) << out;
}

// Reads the inputs without writing. Enable must be exactly Y in either case, with no trimming. The
// type counts as integer when it is Int in any case, but not with a trailing blank; an enabled
// rule that is not an integer is still listed.
TEST(Mib, ReadsEnabledRulesOnly) {
  struct Case {
    const char* what;
    Rule rule;
    bool listed;
    bool is_int;
  } cases[] = {
      {"Y", {"Y", "Int", "a"}, true, true},
      {"small y", {"y", "INT", "a"}, true, true},
      {"blank before Y", {" Y", "Int", "a"}, false, false},
      {"N", {"N", "Int", "a"}, false, false},
      {"String", {"Y", "String", "a"}, true, false},
      {"int with blank", {"Y", "Int ", "a"}, true, false},
  };
  for (const auto& c : cases) {
    Project p;
    p.put("SNMP_Trap.xml", snmp({c.rule}, {}));
    descfiles::MibInputs in;
    descfiles::Outcome out;
    // read_mib_inputs reports success by its return value and leaves its results in in and out;
    // only in.read is inspected here.
    ASSERT_TRUE(descfiles::read_mib_inputs(p.dir, in, out));
    ASSERT_EQ(in.read.size(), c.listed ? 1u : 0u) << c.what;
    if (c.listed) {
      EXPECT_EQ(in.read[0].is_int, c.is_int) << c.what;
    }
  }
}

// An empty string stands for no SNMP_Trap.xml at all, and a root without sections must give the
// same output. Both finds include the CR LF breaks, so they also check the line endings and that
// the text ends with END.
TEST(Mib, WithoutFileOrSectionsHoldsTheFixedPartsOnly) {
  for (const std::string& file : {std::string(), std::string("<SNMP_Trap/>")}) {
    Project p;
    if (!file.empty()) p.put("SNMP_Trap.xml", file);
    const auto f = p.out("g.mib");
    ASSERT_TRUE(descfiles::write_mib_file(p.dir, f).ok());
    const std::string text = read_bytes(f);
    EXPECT_NE(text.find(" bufferinval OBJECT IDENTIFIER::= { bufferin 9 }\r\nbufferout OBJECT"),
              std::string::npos);
    EXPECT_NE(text.find(" trapsval OBJECT IDENTIFIER::= { traps 1 }\r\nEND\r\n"),
              std::string::npos);
  }
}

// Entry 1140 marks a name that breaks the naming rules (upper-case first letter, underscore, more
// than 64 characters). Entry 1141 marks a name that clashes with another enabled rule, a fixed
// declaration or a generated name. The detail names the section and the row number counted over
// all rows, disabled ones included, as the underscore case shows with row 2.
TEST(Mib, RefusesNamesThatCannotNameOneObject) {
  struct Case {
    const char* what;
    std::vector<Rule> read, write;
    int entry;  // 0: written
    const char* detail;
  } cases[] = {
      {"upper-case first letter",
       {{"Y", "Int", "Temp1"}},
       {},
       1140,
       "[SNMP Read] row 1: \"Temp1\""},
      {"underscore",
       {},
       {{"N", "Int", "x"}, {"Y", "Int", "a_b"}},
       1140,
       "[SNMP Write] row 2: \"a_b\""},
      {"same in read and write",
       {{"Y", "Int", "level"}},
       {{"Y", "Int", "level"}},
       1141,
       "[SNMP Write] row 1: \"level\""},
      {"fixed name", {{"Y", "Int", "countin"}}, {}, 1141, "[SNMP Read] row 1: \"countin\""},
      {"name of a rule without description",
       {{"Y", "Int", "bufferinval2"}, {"Y", "Int", ""}},
       {},
       1141,
       "[SNMP Read] row 1: \"bufferinval2\""},
      {"notification name",
       {{"Y", "Int", "trapval1"}},
       {},
       1141,
       "[SNMP Read] row 1: \"trapval1\""},
      {"disabled duplicates do not count",
       {{"N", "Int", "a"}, {"Y", "Int", "a"}},
       {{"N", "Int", "a"}},
       0,
       ""},
      {"case differs", {{"Y", "Int", "levelA"}}, {{"Y", "Int", "levela"}}, 0, ""},
      {"unused generated name",
       {{"Y", "Int", "bufferinval7"}, {"Y", "Int", "trapval9"}},
       {},
       0,
       ""},
      {"empty descriptions", {{"Y", "Int", ""}, {"Y", "Int", ""}}, {{"Y", "Int", ""}}, 0, ""},
      {"64 characters", {{"Y", "Int", "a" + std::string(63, 'B')}}, {}, 0, ""},
      {"65 characters",
       {},
       {{"Y", "Int", "a" + std::string(64, 'B')}},
       1140,
       "[SNMP Write] row 1: \"a"
       "BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\""},
  };
  // Each case uses a fresh project, so a refused case can also check that no g.mib was left.
  for (const auto& c : cases) {
    Project p;
    p.put("SNMP_Trap.xml", snmp(c.read, c.write));
    const auto f = p.out("g.mib");
    const descfiles::Outcome o = descfiles::write_mib_file(p.dir, f);
    // Entry 0 means the file must be written. Such cases show that the comparison is
    // case-sensitive, that disabled rows and generated names not produced by this input do not
    // clash, and that several empty descriptions each get a name of their own.
    if (c.entry == 0) {
      EXPECT_TRUE(o.ok()) << c.what;
      continue;
    }
    EXPECT_EQ(o.status, descfiles::Outcome::Status::BadRule) << c.what;
    EXPECT_EQ(o.entry, c.entry) << c.what;
    EXPECT_EQ(o.detail, c.detail) << c.what;
    // A refused rule must leave no partial file behind.
    EXPECT_FALSE(std::filesystem::exists(f)) << c.what;
  }
}

// An extension is added only when the last path component has none; a dot in a directory name does
// not count, and an existing extension such as .txt is kept.
TEST(Mib, TargetNameGetsTheDefaultExtension) {
  EXPECT_EQ(descfiles::mib_target_name("/d/agent"), "/d/agent.mib");
  EXPECT_EQ(descfiles::mib_target_name("/d/agent.txt"), "/d/agent.txt");
  EXPECT_EQ(descfiles::mib_target_name("/d.x/agent"), "/d.x/agent.mib");
}

}  // namespace
