#pragma once
#include <cstdint>
#include <functional>

namespace shell {

inline constexpr std::uint32_t kUpdateFirstIntervalMs = 60000;     // first check after switching on
inline constexpr std::uint32_t kUpdateRepeatIntervalMs = 7200000;  // every further check

// Timer_Update of the main window and the state of its notice LL_Update.
// The timer counts from the moment it is switched on (or from the end of the
// last check); switching it on while it is on changes nothing, and switching it
// off and on again keeps the interval reached so far. The widget drives it with
// a QTimer (interval_ms / remaining_ms) or by calling poll() regularly.
class UpdateTimer {
 public:
  using NowMs = std::function<std::uint64_t()>;
  using CheckVersion = std::function<bool()>;

  // Off, interval 60000 ms, notice hidden. `now_ms` is a monotonic millisecond
  // tick (steady_clock when empty).
  explicit UpdateTimer(NowMs now_ms = {});

  bool enabled() const { return enabled_; }
  std::uint32_t interval_ms() const { return interval_ms_; }
  bool notice_visible() const { return notice_visible_; }

  // Timer_Update.Enabled: off -> on starts counting now; on -> on and
  // off -> off change nothing.
  void set_enabled(bool on);
  // Timer_Update.Interval: a new value restarts the count when the timer is on.
  void set_interval(std::uint32_t ms);

  // Milliseconds until the next tick; 0 when due. Meaningless while off.
  std::uint64_t remaining_ms() const;
  // On and the interval has passed.
  bool due() const;

  // The tick, Timer_UpdateTimer: off; run the check; show the notice when it
  // reports a newer version, hide it otherwise; interval 7200000 ms; on.
  // Returns the check's answer.
  bool Timer_UpdateTimer(const CheckVersion& check_version);

  // Runs the tick when it is due; returns whether it ran.
  bool poll(const CheckVersion& check_version);

 private:
  std::uint64_t now() const;

  NowMs now_ms_;
  bool enabled_ = false;
  std::uint32_t interval_ms_ = kUpdateFirstIntervalMs;
  std::uint64_t started_ms_ = 0;
  bool notice_visible_ = false;
};

}  // namespace shell
