#pragma once
#include "common/file_dialogs.h"

namespace ui {

// File dialogs of the desktop. "Description|*.ext" filters become Qt's form.
class QtFileDialogs : public common::FileDialogs {
 public:
  std::optional<std::string> open_file(const std::string& title, const std::string& start_dir,
                                       const std::string& filter) override;
  std::optional<std::string> save_file(const std::string& title, const std::string& start_dir,
                                       const std::string& filter, const std::string& default_ext) override;
};

}  // namespace ui
