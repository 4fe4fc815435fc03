#pragma once
#include <string>

namespace common {

// How core logic and dialogs talk to the user: the program's four kinds of
// message box. Widgets implement it with message boxes, the command line with
// its output streams, tests with a recorder.
class Messenger {
 public:
  enum class Answer { Yes, No, Cancel };
  virtual ~Messenger() = default;
  virtual void error(const std::string& text) = 0;
  virtual void warning(const std::string& text) = 0;
  virtual void information(const std::string& text) = 0;
  // Only Yes counts as consent.
  virtual Answer ask_yes_no(const std::string& text) = 0;
  virtual Answer ask_yes_no_cancel(const std::string& text) = 0;
};

}  // namespace common
