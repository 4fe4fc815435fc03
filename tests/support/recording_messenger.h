/*
 * Implements common::Messenger by appending every message, with its kind, to `log` instead of
 * showing it. Yes/no and yes/no/cancel questions take their answers from the `answers` queue in
 * order, and give No once the queue is empty. Tests queue answers before the call and read log or
 * texts() afterwards.
 */
#pragma once
// The tests' stand-in for the message boxes.
#include <deque>
#include <string>
#include <vector>

#include "common/messages.h"

namespace common {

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
  void information(const std::string& text) override {
    log.push_back({Entry::Kind::Information, text});
  }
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
  // Only the log is emptied; queued answers stay.
  void clear() { log.clear(); }

 private:
  Answer next() {
    // Each question uses up one queued answer. Tests that queue nothing rely on getting No.
    if (answers.empty()) return Answer::No;
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace common
