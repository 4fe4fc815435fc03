/*
 * Drives shell::UpdateTimer with a millisecond clock that the test sets by hand and a check
 * callback that counts its calls, so the schedule can be stepped exactly. The timer starts off,
 * and the first check comes 60000 ms after it is switched on. After that first check the interval
 * becomes 7200000 ms, counted from the end of the check. The callback moves the clock on by 800 ms
 * and records whether the timer was enabled while it ran. Its return value decides whether the
 * notice is visible.
 */
#include "shell/update_timer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class UpdateTimerTest : public ::testing::Test {
 protected:
  std::uint64_t now = 5000;
  // The timer reads time only through this lambda, so tests advance `now` instead of waiting.
  shell::UpdateTimer timer{[this] { return now; }};
  int checks = 0;
  bool answer = false;
  bool enabled_during_check = true;
  // The check takes 800 ms of the clock, like a real exchange.
  shell::UpdateTimer::CheckVersion check = [this] {
    ++checks;
    // The first check test expects false here, meaning the timer is off while a check runs.
    enabled_during_check = timer.enabled();
    now += 800;
    return answer;
  };
};

TEST_F(UpdateTimerTest, OffAtCreation) {
  EXPECT_FALSE(timer.enabled());
  EXPECT_EQ(timer.interval_ms(), 60000u);
  EXPECT_FALSE(timer.notice_visible());
  now += 10000000;
  EXPECT_FALSE(timer.poll(check));
  EXPECT_EQ(checks, 0);
}

TEST_F(UpdateTimerTest, FirstCheckAfterAMinuteThenEveryTwoHours) {
  answer = true;
  timer.set_enabled(true);
  now += 59999;
  // The count started at set_enabled: 60000 - 59999 = 1 ms remains.
  EXPECT_EQ(timer.remaining_ms(), 1u);
  EXPECT_FALSE(timer.poll(check));
  now += 1;
  EXPECT_TRUE(timer.poll(check));
  EXPECT_EQ(checks, 1);
  EXPECT_FALSE(enabled_during_check);
  EXPECT_TRUE(timer.enabled());
  EXPECT_TRUE(timer.notice_visible());
  EXPECT_EQ(timer.interval_ms(), 7200000u);

  // Counted from the end of the check.
  now += 7200000 - 1;
  EXPECT_FALSE(timer.poll(check));
  now += 1;
  answer = false;
  EXPECT_TRUE(timer.poll(check));
  EXPECT_EQ(checks, 2);
  EXPECT_FALSE(timer.notice_visible());
}

// Switching off and on again restarts the count at whatever interval has been reached: 60000
// before the first check, 7200000 after it.
TEST_F(UpdateTimerTest, OffAndOnKeepsTheIntervalReached) {
  timer.set_enabled(true);
  now += 50000;
  timer.set_enabled(false);
  timer.set_enabled(true);  // counting starts again
  EXPECT_EQ(timer.interval_ms(), 60000u);
  EXPECT_EQ(timer.remaining_ms(), 60000u);

  now += 60000;
  timer.poll(check);
  timer.set_enabled(false);
  now += 100;
  timer.set_enabled(true);
  EXPECT_EQ(timer.interval_ms(), 7200000u);
  EXPECT_EQ(timer.remaining_ms(), 7200000u);
}

TEST_F(UpdateTimerTest, SwitchingOnWhileOnDoesNotRestart) {
  timer.set_enabled(true);
  now += 30000;
  timer.set_enabled(true);
  EXPECT_EQ(timer.remaining_ms(), 30000u);
}

TEST_F(UpdateTimerTest, NoticeStaysWhenChecksAreSwitchedOff) {
  answer = true;
  timer.set_enabled(true);
  now += 60000;
  timer.poll(check);
  timer.set_enabled(false);
  now += 100000000;
  EXPECT_FALSE(timer.poll(check));
  EXPECT_TRUE(timer.notice_visible());
}

TEST_F(UpdateTimerTest, FailingCheckHidesTheNoticeAndKeepsTheTimerGoing) {
  answer = true;
  // Timer_UpdateTimer runs a check without consulting the clock. A throwing check makes it return
  // false and hides the notice, while the timer stays on at 7200000.
  timer.Timer_UpdateTimer(check);
  EXPECT_TRUE(timer.notice_visible());
  EXPECT_FALSE(timer.Timer_UpdateTimer([]() -> bool { throw std::runtime_error("down"); }));
  EXPECT_FALSE(timer.notice_visible());
  EXPECT_TRUE(timer.enabled());
  EXPECT_EQ(timer.interval_ms(), 7200000u);
}

TEST_F(UpdateTimerTest, NewIntervalRestartsTheCountWhenOn) {
  timer.set_enabled(true);
  now += 40000;
  // Setting an interval while the timer is on restarts the count at the new value.
  timer.set_interval(1000);
  EXPECT_EQ(timer.remaining_ms(), 1000u);
}

}  // namespace
