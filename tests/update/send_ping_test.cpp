/*
 * Checks Send_Ping against a FakeConverter whose script gives the Step for each request number,
 * counting from 1, and a FakeClock that records every pause. The table test runs each script
 * through Send_Ping and compares the outcome fields with expected values. It also compares the
 * message that ping_failure_message picks from the outcome, the arguments of every request, the
 * pauses and the time spent. The smaller tests cover a fast converter, stopping from the event
 * callback, PingReply on its own and join_address.
 */
#include "update/send_ping.h"

#include <gtest/gtest.h>

#include "update/fakes.h"

using update::PingMessage;
using update::PingOutcome;
using update_test::answer;
using update_test::failure;
using update_test::FakeClock;
using update_test::FakeConverter;
using update_test::silence;
using update_test::Step;

namespace {

// One scripted converter and what Send_Ping must report for it; entry is -1 where no message is
// expected, and client_error says whether out.error must be non-empty.
struct Case {
  const char* name;
  std::function<Step(int)> script;
  bool success;
  int ping_res;
  int attempts;
  int answered;
  PingMessage::Kind message;
  int entry;
  bool client_error = false;
};

// Without answers an attempt takes 400 ms plus the 10 ms pause; the test stops
// once more than 5000 ms have passed after an attempt: after the 13th (5330 ms).
TEST(SendPing, LatestAttemptDecides) {
  using Kind = PingMessage::Kind;
  // The latest outcome decides. With answer(390) on request 13, twelve silent attempts take 4920
  // ms and the answer ends at 5330, past the limit, so it succeeds. With answer(1), request 13
  // ends at 4931 and a silent 14th decides against it. A client error after silence still yields
  // the warning, because ping_res keeps the earlier silent outcome.
  const Case cases[] = {
      {"answers every request", [](int) { return answer(); }, true, 1, 2, 2, Kind::None, -1},
      {"never answers", [](int) { return silence(); }, false, 2, 13, 0, Kind::Warning, 1036},
      {"answers only the first request", [](int n) { return n == 1 ? answer() : silence(); }, false,
       2, 14, 1, Kind::Warning, 1036},
      {"first answer on the last attempt", [](int n) { return n == 13 ? answer(390) : silence(); },
       true, 1, 13, 1, Kind::None, -1},
      {"a quick answer leaves time for one more, silent attempt",
       [](int n) { return n == 13 ? answer(1) : silence(); }, false, 2, 14, 1, Kind::Warning, 1036},
      {"answers need not be consecutive", [](int n) { return n == 2 ? silence() : answer(); }, true,
       1, 3, 2, Kind::None, -1},
      {"a reply without bytes is no answer", [](int) { return answer(400, 0); }, false, 2, 13, 0,
       Kind::Warning, 1036},
      {"client error at once", [](int) { return failure(); }, false, 0, 0, 0, Kind::Error, 1037,
       true},
      {"client error after an answer", [](int n) { return n == 1 ? answer() : failure(); }, false,
       1, 1, 1, Kind::Error, 1037, true},
      {"no ICMP socket may be opened", [](int) { return update_test::not_permitted(); }, false, 0,
       0, 0, Kind::Error, 1120, true},
      {"client error after silence", [](int n) { return n == 1 ? silence() : failure(); }, false, 2,
       1, 0, Kind::Warning, 1036, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock clock;
    const std::uint64_t start = clock.now;
    FakeConverter converter(clock, c.script);
    int events = 0;
    // The event callback counts its calls and returns true so that the test carries on.
    PingOutcome out = update::Send_Ping("10.0.0.7", converter, clock, [&] {
      ++events;
      return true;
    });
    EXPECT_EQ(out.success, c.success);
    EXPECT_EQ(out.ping_res, c.ping_res);
    EXPECT_EQ(out.attempts, c.attempts);
    EXPECT_EQ(out.answered, c.answered);
    EXPECT_FALSE(out.cancelled);
    // Only the client-error cases may leave text in out.error.
    EXPECT_EQ(!out.error.empty(), c.client_error);
    PingMessage m = update::ping_failure_message(out);
    EXPECT_EQ(m.kind, c.message);
    EXPECT_EQ(m.entry, c.entry);

    // Every request carries the target as data, sequence 0.
    for (const auto& call : converter.calls) {
      EXPECT_EQ(call.target, "10.0.0.7");
      EXPECT_EQ(call.data, "10.0.0.7");
      EXPECT_EQ(call.sequence, 0);
    }
    // One 10 ms pause with event processing after each reported outcome.
    EXPECT_EQ(events, c.attempts);
    // A failing request reports no outcome, so it adds neither an attempt nor a pause.
    EXPECT_EQ(clock.sleeps, std::vector<int>(static_cast<std::size_t>(c.attempts), 10));
    // About five seconds at most: no attempt starts after 5000 ms.
    EXPECT_LE(clock.now - start, 5000u + 400u + 10u);
  }
}

TEST(SendPing, AnsweringConverterPassesWellUnderASecond) {
  FakeClock clock;
  const std::uint64_t start = clock.now;
  FakeConverter converter(clock, [](int) { return answer(3); });
  PingOutcome out = update::Send_Ping("192.168.2.205", converter, clock, [] { return true; });
  EXPECT_TRUE(out.success);
  // Two answered attempts are needed, each 3 ms of answer plus the 10 ms pause: 26 ms.
  EXPECT_EQ(clock.now - start, 2u * (3u + 10u));
}

// The callback refuses after the first answered outcome. The run is then cancelled, not
// successful, and it produces no message even though ping_res says answered.
TEST(SendPing, StoppedByTheEventCallback) {
  FakeClock clock;
  FakeConverter converter(clock, [](int) { return answer(); });
  PingOutcome out = update::Send_Ping("10.0.0.7", converter, clock, [] { return false; });
  EXPECT_FALSE(out.success);
  EXPECT_TRUE(out.cancelled);
  EXPECT_EQ(out.ping_res, update::kPingAnswered);
  EXPECT_EQ(converter.calls.size(), 1u);
  EXPECT_EQ(update::ping_failure_message(out).kind, PingMessage::Kind::None);
}

// A Reply counts as answered only with at least one byte, and a Timeout never does.
TEST(SendPing, PingReplyNeedsBytes) {
  update::EchoResult r;
  r.status = update::EchoResult::Status::Reply;
  r.bytes = 1;
  EXPECT_EQ(update::PingReply(r), update::kPingAnswered);
  r.bytes = 0;
  EXPECT_EQ(update::PingReply(r), update::kPingNotAnswered);
  r.status = update::EchoResult::Status::Timeout;
  EXPECT_EQ(update::PingReply(r), update::kPingNotAnswered);
}

// The parts are joined with dots exactly as given, with no trimming and no check, so an empty part
// gives two dots in a row.
TEST(SendPing, AddressFieldsAreJoinedAsTheyStand) {
  EXPECT_EQ(update::join_address({"192", "168", "1", "10"}), "192.168.1.10");
  EXPECT_EQ(update::join_address({" 1", "", "x", "4 "}), " 1..x.4 ");
}

}  // namespace
