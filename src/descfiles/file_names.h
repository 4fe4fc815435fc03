#pragma once
#include <string>

namespace descfiles {

// `chosen` + "." + `ext` when the file name part of `chosen` has no extension,
// as a save dialog with a default extension does.
std::string with_default_extension(const std::string& chosen, const std::string& ext);

}  // namespace descfiles
