#pragma once
#include <array>
#include <string>
#include <string_view>

namespace rules {

// Outcome of the dotted IPv4 check: valid or not, and the four part texts
// (trimmed, unconverted) as far as the text could be split.
struct IpCheck {
  bool valid = false;
  std::array<std::string, 4> parts;
};

// Dotted IPv4 check shared by the connection table, the update dialog and the
// module tables. Blanks around the dots and at both ends are allowed; every
// part must convert to 0..255 (hexadecimal forms included).
IpCheck Check_IP_Address(std::string_view text);

// KNX address check. Group form: "n" (1..65535), "main/sub" or
// "main/middle/sub". Individual form: "n" (1..65535), "a.b" (unchecked) or
// "area.line.device"; `all_zero_allowed` only matters for the last shape.
bool Check_KNX_Address(std::string_view text, bool group_form, bool all_zero_allowed);

// True when the text contains no "." and so is checked as a group address.
bool Is_KNX_Group_Form(std::string_view text);

}  // namespace rules
