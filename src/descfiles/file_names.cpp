#include "descfiles/file_names.h"

#include <filesystem>

namespace descfiles {

std::string with_default_extension(const std::string& chosen, const std::string& ext) {
  if (std::filesystem::path(chosen).filename().has_extension()) return chosen;
  return chosen + "." + ext;
}

}  // namespace descfiles
