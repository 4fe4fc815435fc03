/*
 * Holds the update timer's on/off state, its interval and the tick at which counting started,
 * measured against an injectable monotonic millisecond clock. The tick runs the version check,
 * records whether the notice shows, and rearms the timer at the long repeat interval.
 */
#include "shell/update_timer.h"

#include <chrono>

namespace shell {

UpdateTimer::UpdateTimer(NowMs now_ms) : now_ms_(std::move(now_ms)) {}

std::uint64_t UpdateTimer::now() const {
  if (now_ms_) return now_ms_();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

void UpdateTimer::set_enabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (on) started_ms_ = now();
}

void UpdateTimer::set_interval(std::uint32_t ms) {
  interval_ms_ = ms;
  if (enabled_) started_ms_ = now();
}

std::uint64_t UpdateTimer::remaining_ms() const {
  const std::uint64_t passed = now() - started_ms_;
  // Example: interval 60000, started at 1000, now 31000: passed is 30000, so 30000 remain. At
  // 61000 or later the result is 0.
  return passed >= interval_ms_ ? 0 : interval_ms_ - passed;
}

bool UpdateTimer::due() const { return enabled_ && remaining_ms() == 0; }

bool UpdateTimer::Timer_UpdateTimer(const CheckVersion& check_version) {
  // Switched off for the check so that a poll reached from inside it finds nothing due. Turning it
  // back on afterwards starts the count at the end of the check.
  set_enabled(false);
  bool newer = false;
  try {
    newer = check_version && check_version();
  } catch (...) {
    newer = false;  // a failed check counts as no newer version
  }
  notice_visible_ = newer;
  set_interval(kUpdateRepeatIntervalMs);
  set_enabled(true);
  return newer;
}

bool UpdateTimer::poll(const CheckVersion& check_version) {
  if (!due()) return false;
  Timer_UpdateTimer(check_version);
  return true;
}

}  // namespace shell
