/*
 * Tests for the address checks. Check_IP_Address splits a dotted text into four parts and reports
 * whether each is an octet in 0..255. Check_KNX_Address validates a KNX address in group or
 * individual form, and its flag decides whether an all-zero individual address is allowed.
 * Is_KNX_Group_Form picks the form from the text.
 */
#include "rules/address_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

struct IpCase {
  const char* text;
  bool valid;
  std::array<const char*, 4> parts;
};

// Blanks around each part are trimmed, and hexadecimal forms are accepted. The parts are returned
// even when the text fails. An extra dot leaves the rest in the fourth part ("1.5"), a text with
// two dots fills only the first two parts, and a text without dots fills none.
TEST(CheckIPAddress, Cases) {
  const IpCase cases[] = {
      {"192.168.1.125", true, {"192", "168", "1", "125"}},
      {"  192 . 168 . 1 . 125  ", true, {"192", "168", "1", "125"}},
      {"\t192.168.1.125\r\n", true, {"192", "168", "1", "125"}},
      {"192.168.1", false, {"192", "168", "", ""}},
      {"192.168.1.1.5", false, {"192", "168", "1", "1.5"}},
      {"0x1F.0.0.1", true, {"0x1F", "0", "0", "1"}},
      {"$FF.x10.+1.0", true, {"$FF", "x10", "+1", "0"}},
      {"0.0.0.0", true, {"0", "0", "0", "0"}},
      {"255.255.255.255", true, {"255", "255", "255", "255"}},
      {"192.168.1.256", false, {"192", "168", "1", "256"}},
      {"192.168.-1.1", false, {"192", "168", "-1", "1"}},
      {"192.168..1", false, {"192", "168", "", "1"}},
      {"a.b.c.d", false, {"a", "b", "c", "d"}},
      {"", false, {"", "", "", ""}},
      {"19216811", false, {"", "", "", ""}},
  };
  for (const IpCase& c : cases) {
    const rules::IpCheck r = rules::Check_IP_Address(c.text);
    EXPECT_EQ(r.valid, c.valid) << '"' << c.text << '"';
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(r.parts[i], c.parts[i]) << '"' << c.text << "\" part " << i;
  }
}

struct KnxCase {
  const char* text;
  bool group;
  bool all_zero;
  bool valid;
};

// In group form, a/b allows 31/2047 and a/b/c allows 31/7/255. A single number must be within
// 1..65535, and zero is refused even with the all-zero flag. In individual form, a.b.c allows
// 15.15.255, and 0.0.0 passes only with the flag. Blanks around the parts are accepted.
TEST(CheckKNXAddress, Cases) {
  const KnxCase cases[] = {
      // group form
      {"0/0", true, false, false},
      {"31/2047", true, false, true},
      {"32/0", true, false, false},
      {"0/1", true, false, true},
      {"1/2048", true, false, false},
      {"0/0/1", true, false, true},
      {"0/0/0", true, true, false},
      {"31/7/255", true, false, true},
      {"1/8/0", true, false, false},
      {"1/2/256", true, false, false},
      {"1/2/3/4", true, false, false},
      {"5", true, false, true},
      {"65535", true, false, true},
      {"0", true, false, false},
      {"65536", true, false, false},
      {"1.2", true, false, false},
      {" 1 / 2 ", true, false, true},
      {"a/1", true, false, false},
      // individual form
      {"1.1.20", false, false, true},
      {"0.0.0", false, false, false},
      {"0.0.0", false, true, true},
      {"15.15.255", false, false, true},
      {"16.0.1", false, true, false},
      {"1.16.1", false, true, false},
      {"1.1.256", false, true, false},
      {"230.240", false, false, true},
      {"x.y", false, false, true},
      {"1.1.1.1", false, true, false},
      {"1/1", false, true, false},
      {"65535", false, false, true},
      {"0", false, true, false},
      {"", false, true, false},
  };
  for (const KnxCase& c : cases)
    EXPECT_EQ(rules::Check_KNX_Address(c.text, c.group, c.all_zero), c.valid)
        << '"' << c.text << "\" group=" << c.group << " all_zero=" << c.all_zero;
}

// A dot anywhere in the text selects the individual form; without one, the text is taken as the
// group form.
TEST(IsKNXGroupForm, DotDecides) {
  EXPECT_TRUE(rules::Is_KNX_Group_Form("1/2/3"));
  EXPECT_TRUE(rules::Is_KNX_Group_Form("1234"));
  EXPECT_FALSE(rules::Is_KNX_Group_Form("1.1.20"));
  EXPECT_FALSE(rules::Is_KNX_Group_Form("1/2.3"));
}

}  // namespace
