#pragma once
// What the window benchmarks share: file dialogs that are never answered.
#include <optional>
#include <string>

#include "common/file_dialogs.h"

namespace bench {

class NoFileDialogs : public common::FileDialogs {
 public:
  std::optional<std::string> open_file(const std::string&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> save_file(const std::string&, const std::string&, const std::string&,
                                       const std::string&) override {
    return std::nullopt;
  }
};

}  // namespace bench
