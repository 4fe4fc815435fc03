/*
 * Copies the options dialog's four check marks between the settings record and the dialog, works
 * out which connection controls are enabled, and builds the text shown after an update check. None
 * of these functions keeps state between calls; only store_options writes the record.
 */
#include "options/soft_options.h"

#include "options/version_check.h"
#include "common/product.h"

namespace options {

namespace {
constexpr int kNewVersionText = 314;
constexpr int kNoUpdateText = 315;
}  // namespace

OptionChecks checks_from_settings(const app::ConfSettings& s) {
  return {s.enable_internet, s.enable_update, s.enable_jump_field_tables, s.Double_Click_Auto_Size};
}

void store_options(app::ConfSettings& s, const std::string& language_in_use,
                   const OptionChecks& c) {
  s.language = language_in_use;
  s.enable_internet = c.CB_En_Con;
  s.enable_update = c.CB_Update;
  s.enable_jump_field_tables = c.CB_Soft_Set_Jump_Table;
  s.Double_Click_Auto_Size = c.CB_DoubleClick_Auto_Size;
}

ConnectionEnables connection_enables(const OptionChecks& c) {
  ConnectionEnables e;
  e.CB_Update = c.CB_En_Con;
  // The check button needs the update box both enabled and ticked, e.g. internet off with update
  // ticked gives {false, false}.
  e.Btn_Check_Update = e.CB_Update && c.CB_Update;
  return e;
}

UpdateCheckText check_update_text(bool newer, const lang::LangTable& t) {
  if (newer) return {true, download_page_url(), t.text(kNewVersionText)};
  return {false, {}, t.text(kNoUpdateText)};
}

std::string vendor_home_url() {
  return std::string("http://") + product::kVendorHost +
         "/HOME/default.asp?frompg=" + product::kConfiguratorCode;
}

}  // namespace options
