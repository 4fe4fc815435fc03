#pragma once
// A scripted converter and a clock that only moves when told, so the
// reachability test runs exactly and at once.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/icmp_echo.h"
#include "update/send_ping.h"

namespace update_test {

class FakeClock : public update::Clock {
 public:
  std::uint64_t now = 1000;  // any start value
  std::vector<int> sleeps;
  std::uint64_t now_ms() override { return now; }
  void sleep_ms(int ms) override {
    sleeps.push_back(ms);
    now += static_cast<std::uint64_t>(ms);
  }
};

// What the converter does with one request: the outcome and how long it takes.
struct Step {
  update::EchoResult result;
  int duration_ms = 0;
};

inline Step answer(int after_ms = 1, std::size_t bytes = 17) {
  Step s;
  s.result.status = update::EchoResult::Status::Reply;
  s.result.bytes = bytes;
  s.duration_ms = after_ms;
  return s;
}
inline Step silence() {
  Step s;
  s.result.status = update::EchoResult::Status::Timeout;
  s.duration_ms = update::kReceiveTimeoutMs;
  return s;
}
inline Step failure(std::string why = "cannot resolve") {
  Step s;
  s.result.status = update::EchoResult::Status::Error;
  s.result.error = std::move(why);
  return s;
}

// No ICMP socket may be opened by this program.
inline Step not_permitted() {
  Step s =
      failure("ICMP datagram socket: Permission denied; raw ICMP socket: Operation not permitted");
  s.result.not_permitted = true;
  return s;
}

class FakeConverter : public update::EchoClient {
 public:
  struct Call {
    std::string target;
    std::string data;
    std::uint16_t sequence;
  };
  // `script(n)` gives the step for the n-th request (1-based).
  FakeConverter(FakeClock& clock, std::function<Step(int)> script)
      : clock_(clock), script_(std::move(script)) {}

  update::EchoResult echo(std::string_view target, std::string_view data,
                          std::uint16_t sequence) override {
    calls.push_back({std::string(target), std::string(data), sequence});
    Step s = script_(static_cast<int>(calls.size()));
    clock_.now += static_cast<std::uint64_t>(s.duration_ms);
    return s.result;
  }
  std::vector<Call> calls;

 private:
  FakeClock& clock_;
  std::function<Step(int)> script_;
};

}  // namespace update_test
