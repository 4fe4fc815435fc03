#pragma once
#include <deque>
#include <string>
#include <vector>

namespace common {

// How core logic and dialogs talk to the user: the program's four kinds of
// message box. Widgets implement it with message boxes, the command line with
// its output streams, tests with Recorder.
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

// Records every message and answers questions from a queue (No when empty).
class RecordingMessenger : public Messenger {
 public:
  struct Entry {
    enum class Kind { Error, Warning, Information, YesNo, YesNoCancel } kind;
    std::string text;
  };
  std::vector<Entry> log;
  std::deque<Answer> answers;

  void error(const std::string& text) override { log.push_back({Entry::Kind::Error, text}); }
  void warning(const std::string& text) override { log.push_back({Entry::Kind::Warning, text}); }
  void information(const std::string& text) override { log.push_back({Entry::Kind::Information, text}); }
  Answer ask_yes_no(const std::string& text) override {
    log.push_back({Entry::Kind::YesNo, text});
    return next();
  }
  Answer ask_yes_no_cancel(const std::string& text) override {
    log.push_back({Entry::Kind::YesNoCancel, text});
    return next();
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const auto& e : log) out.push_back(e.text);
    return out;
  }
  void clear() { log.clear(); }

 private:
  Answer next() {
    if (answers.empty()) return Answer::No;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace common
