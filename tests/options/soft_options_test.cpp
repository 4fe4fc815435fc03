/*
 * Tests the logic behind the software options dialog: which boxes are enabled for given checks,
 * how the checks are stored into app::ConfSettings and read back, and the text shown after an
 * update check.
 */
#include "options/soft_options.h"

#include <gtest/gtest.h>

namespace {

using options::ConnectionEnables;
using options::OptionChecks;

TEST(SoftOptions, EnabledStatesForEveryCombination) {
  // Only the two connection boxes matter; the table boxes never change them.
  for (int mask = 0; mask < 16; ++mask) {
    // The four mask bits map in order to the four fields, so all 16 combinations are tried. The
    // update box follows the connection box alone, and the check button needs both.
    OptionChecks c{(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0};
    const ConnectionEnables e = options::connection_enables(c);
    SCOPED_TRACE(mask);
    EXPECT_EQ(e.CB_Update, c.CB_En_Con);
    EXPECT_EQ(e.Btn_Check_Update, c.CB_En_Con && c.CB_Update);
  }
}

TEST(SoftOptions, StoreKeepsDisabledUpdateMarkAndTouchesNothingElse) {
  app::ConfSettings s;
  s.Active_Project = "Plant";
  s.ipaddress = "10.0.0.7";
  s.language = "English";
  s.enable_internet = true;
  s.Double_Click_Auto_Size = true;
  // Internet off: the update box is disabled but still ticked.
  options::store_options(s, "Italiano", OptionChecks{false, true, true, false});
  app::ConfSettings want;
  want.Active_Project = "Plant";
  want.ipaddress = "10.0.0.7";
  want.language = "Italiano";
  want.enable_internet = false;
  want.enable_update = true;
  want.enable_jump_field_tables = true;
  want.Double_Click_Auto_Size = false;
  EXPECT_EQ(s, want);
  // Reading the settings back gives the same four checks, so storing and loading make a round
  // trip.
  EXPECT_EQ(options::checks_from_settings(s), (OptionChecks{false, true, true, false}));
}

TEST(SoftOptions, CheckUpdateTextFollowsTheTable) {
  lang::LangTable t;
  auto newer = options::check_update_text(true, t);
  EXPECT_TRUE(newer.is_link);
  EXPECT_EQ(newer.target, "http://www.zozevoride.com/Home/download/download.asp#GW40710");
  EXPECT_EQ(newer.text, "New Version Available. Click Here for more Details");
  auto none = options::check_update_text(false, t);
  EXPECT_FALSE(none.is_link);
  EXPECT_EQ(none.target, "");
  EXPECT_EQ(none.text, "No Update Available");

  // A loaded entry replaces the built-in wording. The key written with a leading zero still counts
  // as string 315.
  t.apply_text("STR0315 = Nessun aggiornamento\n");
  EXPECT_EQ(options::check_update_text(false, t).text, "Nessun aggiornamento");
}

TEST(SoftOptions, VendorHomePage) {
  EXPECT_EQ(options::vendor_home_url(),
            "http://www.zozevoride.com/HOME/default.asp?frompg=CF40710");
}

}  // namespace
