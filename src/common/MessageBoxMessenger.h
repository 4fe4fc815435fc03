#pragma once
#include "common/messages.h"

namespace ui {

// The message interface shown as the desktop's message boxes.
class MessageBoxMessenger : public common::Messenger {
 public:
  void error(const std::string& text) override;
  void warning(const std::string& text) override;
  void information(const std::string& text) override;
  Answer ask_yes_no(const std::string& text) override;
  Answer ask_yes_no_cancel(const std::string& text) override;
};

}  // namespace ui
