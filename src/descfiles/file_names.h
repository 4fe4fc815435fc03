#pragma once
#include <string>

namespace descfiles {

// `chosen` + "." + `ext` when the file name part of `chosen` has no extension,
// as a save dialog with a default extension does.
std::string with_default_extension(const std::string& chosen, const std::string& ext);

// The first character of `text` that a file name cannot hold on Windows or
// Linux (/ \ : * ? " < > | and the control characters), described for a
// message: the character in double quotes, or "code N" for a control
// character. Empty when every character may stand in a file name.
std::string bad_file_name_char(const std::string& text);

}  // namespace descfiles
