#pragma once
#include <string>
#include <string_view>

namespace common {

// Removes every character with a code of 32 or less from both ends. Works on
// UTF-8 as well, since multi-byte sequences never contain such bytes.
std::string_view trim_view(std::string_view s);
std::string trim(std::string_view s);

// Upper-casing and comparison that fold the letters a-z only.
char upper_ascii(char c);
std::string upper_ascii(std::string_view s);
bool equals_ascii_ci(std::string_view a, std::string_view b);

bool starts_with(std::string_view s, std::string_view prefix);

}  // namespace common
