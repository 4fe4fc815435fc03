#pragma once
// The reachability test of the update dialog: echo requests to the converter
// for about five seconds at most, the latest attempt deciding.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "update/icmp_echo.h"

namespace update {

// Millisecond tick and pause, so tests can run the test on a fake clock.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t now_ms() = 0;
  virtual void sleep_ms(int ms) = 0;
};

class SteadyClock final : public Clock {
 public:
  std::uint64_t now_ms() override;
  void sleep_ms(int ms) override;
};

// Values of the dialog's `ping_res`.
inline constexpr int kPingNone = 0;         // no reply outcome yet
inline constexpr int kPingAnswered = 1;     // the latest request was answered
inline constexpr int kPingNotAnswered = 2;  // the latest request was not answered

// `PingReply`: the `ping_res` an echo outcome gives (answered only when the
// reply carried more than 0 bytes; a time-out reports 0 bytes).
int PingReply(const EchoResult& result);

struct PingOutcome {
  bool success = false;  // the latest attempt was answered
  int ping_res = kPingNone;
  int attempts = 0;            // echo requests that reported an outcome
  int answered = 0;            // of those, the answered ones
  bool cancelled = false;      // the event callback asked to stop
  std::string error;           // the echo client's failure that ended the test
  bool not_permitted = false;  // that failure: no ICMP socket may be opened by this program
};

// Runs between attempts while the pause lasts; returns false to stop the test
// (for example when the dialog is being closed).
using ProcessEvents = std::function<bool()>;

// The four address fields joined with dots, as they stand.
std::string join_address(const std::array<std::string, 4>& fields);

// `Send_Ping`: sends echo requests with the target text as data and sequence 0
// until two have been answered or, after an attempt, more than 5000 ms have
// passed since the start. Between attempts it pauses 10 ms at a time and calls
// `process_events`. Success exactly when the latest attempt was answered; an
// echo client failure ends the test with failure and keeps `ping_res`.
PingOutcome Send_Ping(std::string_view target, EchoClient& client, Clock& clock,
                      const ProcessEvents& process_events);

// What the dialog shows after a failed test.
struct PingMessage {
  enum class Kind { None, Warning, Error };
  Kind kind = Kind::None;
  int entry = -1;  // language entry
};
// 1036 as a warning when the converter did not answer, 1037 as an error when
// there is no reply outcome (echo client failure); nothing on success or when
// the test was stopped. When the echo client failed because this program may
// not open an ICMP socket, the address is not at fault: 1120 (how to allow
// it) as an error instead of 1037.
PingMessage ping_failure_message(const PingOutcome& outcome);

}  // namespace update
