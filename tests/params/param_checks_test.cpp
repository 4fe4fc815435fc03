/*
 * Tests for the parameter checks and the file error messages. check_params and check_octets return
 * the message entry of the first octet that fails, in the order address, mask, then gateway, which
 * gives entries 450 to 461, or 0 when all pass. The gateway octets are checked only while the
 * gateway is enabled, and no other field is checked. The message functions build their text from
 * an XmlLoad or WriteResult through a LangTable.
 */
#include "lang/file_messages.h"
#include "params/param_checks.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "lang/lang_table.h"

using params::ParamSet;

namespace {

// Each case edits a copy of the defaults for a missing file, so one change alone decides the
// result.
struct CheckCase {
  const char* name;
  std::function<void(ParamSet&)> change;  // applied to the file-absent defaults
  int entry;                              // expected first failing entry, 0 = accepted
};

// The cases show the octet rules. A leading blank, a sign on zero, and the hexadecimal forms "0x",
// "$" and "X" are accepted. A trailing blank, an empty text, a negative value or a value above 255
// fails. "0xFFFFFFFF" reads as -1 and fails.
TEST(ParamChecks, FirstFailingCheckInOrder) {
  const std::vector<CheckCase> cases = {
      {"defaults", [](ParamSet&) {}, 0},
      {"fourth address octet 256, bad mask behind it",
       [](ParamSet& p) {
         p.ip = {"192", "168", "0", "256"};
         p.mask[0] = "x";
       },
       453},
      {"empty first address octet", [](ParamSet& p) { p.ip[0] = ""; }, 450},
      {"second address octet negative", [](ParamSet& p) { p.ip[1] = "-1"; }, 451},
      {"third address octet with trailing blank", [](ParamSet& p) { p.ip[2] = "7 "; }, 452},
      {"first mask octet of letters", [](ParamSet& p) { p.mask[0] = "abc"; }, 454},
      {"second mask octet $100", [](ParamSet& p) { p.mask[1] = "$100"; }, 455},
      {"third mask octet 0xFFFFFFFF (-1)", [](ParamSet& p) { p.mask[2] = "0xFFFFFFFF"; }, 456},
      {"fourth mask octet 1000 before the gateway",
       [](ParamSet& p) {
         p.mask[3] = "1000";
         p.gateway_enabled = true;
         p.gateway[0] = "";
       },
       457},
      {"accepted octet forms",
       [](ParamSet& p) {
         p.ip = {" 7", "0x1F", "$FF", "+0"};
         p.mask = {"-0", "X0", "255", "  0"};
       },
       0},
      {"disabled gateway of letters",
       [](ParamSet& p) {
         p.gateway = {"abc", "", "999", "-1"};
       },
       0},
      {"enabled gateway, empty first octet",
       [](ParamSet& p) {
         p.gateway_enabled = true;
         p.gateway[0] = "";
       },
       458},
      {"enabled gateway, second octet 256",
       [](ParamSet& p) {
         p.gateway_enabled = true;
         p.gateway[1] = "256";
       },
       459},
      {"enabled gateway, third octet blank",
       [](ParamSet& p) {
         p.gateway_enabled = true;
         p.gateway[2] = " ";
       },
       460},
      {"enabled gateway, fourth octet 300",
       [](ParamSet& p) {
         p.gateway_enabled = true;
         p.gateway[3] = "300";
       },
       461},
      {"nothing else checked",
       [](ParamSet& p) {
         p.id_device = "300";
         p.parity = 1;
         p.stop_bits = 1;
         p.baud_rate = 9;
         p.serial = -1;
         p.port = "";
       },
       0},
      {"slave address 0", [](ParamSet& p) { p.id_device = "0"; }, 0},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    ParamSet p = params::file_absent_defaults();
    c.change(p);
    EXPECT_EQ(params::check_params(p), c.entry);
    // Both entry points must agree, since check_params is given the same octets and gateway
    // switch.
    EXPECT_EQ(params::check_octets(p.ip, p.mask, p.gateway, p.gateway_enabled), c.entry);
  }
}

// A field index maps to entry 450 + field. For example, field 9 is gateway[1] and gives 459. With
// the gateway enabled, every one of the twelve octets reaches its own check.
TEST(ParamChecks, EachOctetFieldHasItsOwnEntry) {
  const lang::LangTable texts;
  for (int field = 0; field < 12; ++field) {
    ParamSet p = params::file_absent_defaults();
    p.gateway_enabled = true;
    std::string& octet = field < 4   ? p.ip[field]
                         : field < 8 ? p.mask[field - 4]
                                     : p.gateway[field - 8];
    octet = "256";
    const int entry = params::check_params(p);
    EXPECT_EQ(entry, 450 + field);
    EXPECT_NE(texts.text(entry).find("must be between 0 and 255"), std::string::npos) << entry;
  }
}

// The malformed-file text joins the path, line, column and parser reason. The write-failure text
// adds the system's reason in parentheses.
TEST(ParamChecks, FileProblemMessages) {
  const lang::LangTable texts;
  common::XmlLoad load;
  load.status = common::XmlLoad::Status::Malformed;
  load.file = "/p/ParGen.xml";
  load.line = 3;
  load.column = 9;
  load.reason = "Start-end tags mismatch";
  EXPECT_EQ(lang::file_error_text(load, texts),
            "Error! The file is not a valid XML document: /p/ParGen.xml (line 3, column 9): "
            "Start-end tags mismatch");
  EXPECT_EQ(lang::write_error_text({false, "/p/ParGen.xml", "No space left on device"}, texts),
            "Error! The file could not be written: /p/ParGen.xml (No space left on device)");
}

}  // namespace
