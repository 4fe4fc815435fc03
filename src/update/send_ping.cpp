/*
 * Runs the reachability test. Send_Ping asks the EchoClient for one echo at a time and maps each
 * result to a ping_res with PingReply. It pauses through the Clock while calling process_events,
 * and stops on enough answers, the time limit, cancellation or a client error.
 * ping_failure_message turns the resulting PingOutcome into the dialog's message entry.
 */
#include "update/send_ping.h"

#include <chrono>
#include <thread>

namespace update {

std::uint64_t SteadyClock::now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A Timeout, or a Reply that reports 0 bytes, counts as not answered.
int PingReply(const EchoResult& result) {
  return result.status == EchoResult::Status::Reply && result.bytes > 0 ? kPingAnswered
                                                                        : kPingNotAnswered;
}

std::string join_address(const std::array<std::string, 4>& fields) {
  return fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
}

PingOutcome Send_Ping(std::string_view target, EchoClient& client, Clock& clock,
                      const ProcessEvents& process_events) {
  PingOutcome out;
  const std::uint64_t start = clock.now_ms();
  for (;;) {
    const std::uint64_t attempt = clock.now_ms();
    // The target text doubles as the payload, so only a reply that echoes the address text back
    // matches.
    EchoResult r = client.echo(target, target, kEchoSequence);
    if (r.status == EchoResult::Status::Error) {
      out.error = r.error.empty() ? "echo request failed" : r.error;
      out.not_permitted = r.not_permitted;
      return out;
    }
    out.ping_res = PingReply(r);
    ++out.attempts;

    // Pause and keep the window responsive; with a synchronous client the
    // outcome is already known, so this is one pause per attempt.
    do {
      clock.sleep_ms(kPauseMs);
      if (process_events && !process_events()) {
        out.cancelled = true;
        return out;
      }
    } while (out.ping_res == kPingNone && clock.now_ms() - attempt <= kReceiveTimeoutMs);

    if (out.ping_res == kPingAnswered) {
      ++out.answered;
      if (out.answered >= kAnswersForSuccess) break;
    }
    // Checked only after an attempt completes, so an attempt started just before the limit still
    // runs to its end.
    if (clock.now_ms() - start > static_cast<std::uint64_t>(kTestLimitMs)) break;
  }
  out.success = out.ping_res == kPingAnswered;
  return out;
}

PingMessage ping_failure_message(const PingOutcome& outcome) {
  if (outcome.success || outcome.cancelled) return {};
  // Not-answered is checked before not_permitted, so a client failure that follows a not-answered
  // attempt still shows the warning.
  if (outcome.ping_res == kPingNotAnswered)
    return {PingMessage::Kind::Warning, kEntryDeviceNotFound};
  if (outcome.not_permitted) return {PingMessage::Kind::Error, kEntryEchoNotPermitted};
  return {PingMessage::Kind::Error, kEntryCheckAddress};
}

}  // namespace update
