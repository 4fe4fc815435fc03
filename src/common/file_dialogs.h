#pragma once
#include <optional>
#include <string>

namespace common {

// File-open and save-file dialogs as a seam, so every modal step of a dialog
// can be driven by a test. Filters use the "Description|*.ext" form.
class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  virtual std::optional<std::string> open_file(const std::string& title,
                                               const std::string& start_dir,
                                               const std::string& filter) = 0;
  virtual std::optional<std::string> save_file(const std::string& title,
                                               const std::string& start_dir,
                                               const std::string& filter,
                                               const std::string& default_ext) = 0;
};

}  // namespace common
