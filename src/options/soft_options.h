#pragma once
#include <string>

#include "lang/lang_table.h"
#include "app/settings.h"

namespace options {

// The four check boxes of the options dialog.
struct OptionChecks {
  bool CB_En_Con = false;                 // enable_internet
  bool CB_Update = false;                 // enable_update
  bool CB_Soft_Set_Jump_Table = false;    // enable_jump_field_tables
  bool CB_DoubleClick_Auto_Size = false;  // Double_Click_Auto_Size
  bool operator==(const OptionChecks&) const = default;
};

// The check marks as the dialog shows them when it opens.
OptionChecks checks_from_settings(const app::ConfSettings& s);

// Btn_OK: the language chosen in the dialog and every check mark, CB_Update's
// also while the box is disabled. Nothing else of the record changes.
void store_options(app::ConfSettings& s, const std::string& language_in_use, const OptionChecks& c);

// Enabled states of the connection controls: CB_Update only with internet use
// on; the check button only when the update box is enabled and ticked.
struct ConnectionEnables {
  bool CB_Update = false;
  bool Btn_Check_Update = false;
  bool operator==(const ConnectionEnables&) const = default;
};
ConnectionEnables connection_enables(const OptionChecks& c);

// What LL_Check_Update shows after "Check Available Update": a link to the
// download page with entry 314 when a newer version exists, else entry 315 as
// plain text.
struct UpdateCheckText {
  bool is_link = false;
  std::string target;  // the link's target; empty without a link
  std::string text;    // the visible text
};
UpdateCheckText check_update_text(bool newer, const lang::LangTable& t);

// The vendor's home page opened by the About box: "/HOME/default.asp?frompg=CF40710".
std::string vendor_home_url();

}  // namespace options
