/*
 * Checks the BACnet engineering-unit tables. Desc_Unit maps a numeric code to its name and returns
 * "unknown" for any code without one. bacnet_unit_types groups the codes into 23 named types.
 * bacnet_unit_code and bacnet_unit_labels index those groups by type and position, and give
 * nullopt or an empty list when either index is past the end.
 */
#include "modules/bacnet_units.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Code 207 is a gap inside the named range: 206 and 208 have names, but 207 reads "unknown", as do
// negative codes and codes from 237 up. Code 51 is expected exactly as spelled here.
TEST(BacnetUnits, DescriptionTable) {
  struct C {
    std::int64_t code;
    const char* name;
  };
  const C cases[] = {{0, "square-meters"},
                     {62, "degrees-Celsius"},
                     {116, "square-centimeters"},
                     {172, "ohm-meters"},
                     {206, "millimeters-of-water"},
                     {207, "unknown"},
                     {208, "grams-per-gram"},
                     {236, "minutes-per-degree-kelvin"},
                     {237, "unknown"},
                     {-1, "unknown"},
                     {300, "unknown"},
                     {51, "housepower"}};
  for (const C& c : cases) EXPECT_EQ(modules::Desc_Unit(c.code), c.name) << c.code;
  int named = 0;
  // Scanning -5 through 399 should find 236 named codes, which is the 237 codes 0..236 minus the
  // unnamed 207.
  for (int code = -5; code < 400; ++code) named += modules::Desc_Unit(code) != "unknown";
  EXPECT_EQ(named, 236);
}

TEST(BacnetUnits, TypesUnitsAndLabels) {
  const auto types = modules::bacnet_unit_types();
  ASSERT_EQ(types.size(), 23u);
  EXPECT_STREQ(types[0].name, "Acceleration");
  EXPECT_STREQ(types[22].name, "Other");
  // Expected code count per type, in table order. They sum to 237, so 237 distinct codes also
  // means that no code sits in two types.
  const std::size_t counts[] = {1, 4, 10, 35, 15, 5, 4, 1, 6, 2,  7, 7,
                                5, 9, 8,  12, 9,  9, 1, 9, 6, 13, 59};
  std::set<int> all;
  for (std::size_t t = 0; t < types.size(); ++t) {
    EXPECT_EQ(types[t].codes.size(), counts[t]) << types[t].name;
    all.insert(types[t].codes.begin(), types[t].codes.end());
  }
  EXPECT_EQ(all.size(), 237u);  // every code 0..236 once
  EXPECT_EQ(*all.rbegin(), 236);

  // Area, second unit.
  EXPECT_EQ(modules::bacnet_unit_code(1, 1), 116);
  EXPECT_EQ(modules::bacnet_unit_labels(1)[1], "square-centimeters");
  // Electrical: "ohms-meters" labels code 172.
  const auto electrical = modules::bacnet_unit_labels(3);
  // Labels and descriptions are separate texts: label 11 of Electrical reads "ohms-meters", while
  // Desc_Unit gives "ohm-meters" for the same code 172.
  EXPECT_EQ(electrical[11], "ohms-meters");
  EXPECT_EQ(modules::bacnet_unit_code(3, 11), 172);
  // Other: per-mille is 207, and the two megajoule labels.
  const auto other = modules::bacnet_unit_labels(22);
  EXPECT_EQ(other[29], "per-mille");
  EXPECT_EQ(modules::bacnet_unit_code(22, 29), 207);
  EXPECT_EQ(other[9], "megajoules-per-square-meter");
  EXPECT_EQ(other[10], "megajoules-per-square-foot");
  EXPECT_EQ(modules::Desc_Unit(139), "megajoules-hours-per-square-meter");
  // Type 23 is one past the last type, and position 1 of Acceleration is one past its single code.
  EXPECT_EQ(modules::bacnet_unit_code(23, 0), std::nullopt);
  EXPECT_EQ(modules::bacnet_unit_code(0, 1), std::nullopt);
  EXPECT_TRUE(modules::bacnet_unit_labels(23).empty());
}

}  // namespace
