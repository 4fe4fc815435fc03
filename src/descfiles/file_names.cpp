/*
 * Helpers for a target file name chosen by the user: adding a default extension, and finding the
 * first character a file name cannot hold.
 */
#include "descfiles/file_names.h"

#include <filesystem>
#include <string_view>

namespace descfiles {

std::string with_default_extension(const std::string& chosen, const std::string& ext) {
  if (std::filesystem::path(chosen).filename().has_extension()) return chosen;
  return chosen + "." + ext;
}

std::string bad_file_name_char(const std::string& text) {
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) return "code " + std::to_string(c);
    if (std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos)
      return std::string("\"") + ch + "\"";
  }
  return {};
}

}  // namespace descfiles
