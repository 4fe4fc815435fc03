#include "update/icmp_echo.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/messages.h"
#include "lang/lang_table.h"
#include "support/temp_dir.h"
#ifndef _WIN32
#include "update/netns.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#endif
#include "update/send_ping.h"
#include "update/update_session.h"
#include "support/recording_messenger.h"

using update::EchoResult;
using update::IcmpEchoClient;
#ifndef _WIN32
using update_test::ChildRun;
using update_test::NetnsSetup;
#endif

namespace {

using Bytes = std::vector<std::uint8_t>;

// One-line text of an outcome, used in assertion messages and as a child's output, which the
// namespace tests compare by prefix.
std::string describe(const EchoResult& r) {
  switch (r.status) {
    case EchoResult::Status::Reply:
      return "reply " + std::to_string(r.bytes);
    case EchoResult::Status::Timeout:
      return "timeout";
    case EchoResult::Status::Error:
      return "error: " + r.error;
  }
  return "?";
}

// Automatic prints as "none": the skip macro treats a client still showing Automatic after an
// error as one that opened no socket.
[[maybe_unused]] const char* kind_name(IcmpEchoClient::SocketKind k) {
  switch (k) {
    case IcmpEchoClient::SocketKind::Automatic:
      return "none";
    case IcmpEchoClient::SocketKind::Datagram:
      return "datagram";
    case IcmpEchoClient::SocketKind::Raw:
      return "raw";
  }
  return "?";
}

// An ICMP message of the given type, with a correct checksum unless told otherwise.
Bytes icmp_message(std::uint8_t type, std::uint16_t id, std::uint16_t seq, std::string_view data,
                   bool bad_checksum = false) {
  // Starts from a real echo request so identifier, sequence and data sit where the parser expects
  // them, then changes the type; the checksum field is zeroed before summing because the sum
  // covers the whole message, that field included.
  Bytes m = update::build_echo_request(id, seq, data);
  m[0] = type;
  m[2] = m[3] = 0;
  std::uint16_t sum = update::icmp_checksum(m);
  // XOR with 0x0101 alters both checksum bytes, so the message is otherwise intact but fails
  // verification.
  if (bad_checksum) sum ^= 0x0101;
  m[2] = static_cast<std::uint8_t>(sum >> 8);
  m[3] = static_cast<std::uint8_t>(sum & 0xFF);
  return m;
}

// `payload` behind an IPv4 header of `ihl` words.
Bytes ipv4_packet(const Bytes& payload, int ihl = 5, std::uint8_t protocol = IPPROTO_ICMP,
                  int version = 4, std::size_t padding = 0) {
  // The header takes ihl 32-bit words: 5 gives 20 bytes, 6 gives 24 with four zero option bytes, 4
  // gives 16, below any valid header.
  Bytes p(static_cast<std::size_t>(ihl) * 4, 0);
  // Version in the high nibble, header length in the low: version 4 with ihl 5 gives 0x45.
  p[0] = static_cast<std::uint8_t>((version << 4) | ihl);
  // The total length counts header and payload but not the padding, so the padded case checks that
  // bytes past it are cut off; a 20-byte header and a 16-byte message give 36.
  std::size_t total = p.size() + payload.size();
  p[2] = static_cast<std::uint8_t>(total >> 8);
  p[3] = static_cast<std::uint8_t>(total & 0xFF);
  // TTL at byte 8 and protocol at byte 9; both addresses stay zero.
  p[8] = 64;
  p[9] = protocol;
  p.insert(p.end(), payload.begin(), payload.end());
  p.insert(p.end(), padding, 0xEE);
  return p;
}

TEST(IcmpEcho, ParsesOnlyStrictDottedAddresses) {
  struct Case {
    const char* text;
    bool valid;
    std::array<std::uint8_t, 4> bytes;
  };
  // Only four decimal parts from 0 to 255 joined by single dots pass; signs, spaces, hexadecimal,
  // names and four-digit parts are rejected.
  const Case cases[] = {
      {"127.0.0.1", true, {127, 0, 0, 1}},
      {"192.168.001.010", true, {192, 168, 1, 10}},  // leading zeros are decimal, not octal
      {"255.255.255.255", true, {255, 255, 255, 255}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"256.0.0.1", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.", false, {}},
      {".1.2.3.4", false, {}},
      {"1..2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {" 1.2.3.4", false, {}},
      {"1.2.3.4 ", false, {}},
      {"1. 2.3.4", false, {}},
      {"0x7f.0.0.1", false, {}},
      {"1.2.3.0004", false, {}},
      {"+1.2.3.4", false, {}},
      {"1.2.3.-4", false, {}},
      {"a.b.c.d", false, {}},
      {"localhost", false, {}},
      {"", false, {}},
      {"...", false, {}},
  };
  for (const Case& c : cases) {
    auto parsed = update::parse_dotted_ipv4(c.text);
    EXPECT_EQ(parsed.has_value(), c.valid) << '"' << c.text << '"';
    // The bytes are compared only where parsing succeeded as expected, so a wrong validity is
    // reported once, by the check above.
    if (parsed && c.valid) {
      EXPECT_EQ(*parsed, c.bytes) << c.text;
    }
  }
}

TEST(IcmpEcho, ChecksumAndRequestLayout) {
  // The example of RFC 1071.
  const Bytes rfc = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
  EXPECT_EQ(update::icmp_checksum(rfc), 0x220d);
  // An odd length pads with a zero byte.
  EXPECT_EQ(update::icmp_checksum(Bytes{0x12}), static_cast<std::uint16_t>(~0x1200 & 0xFFFF));

  // Type 8, code 0, identifier 0x1234, sequence 0, data "ab": the words 0x0800, 0x1234, 0x0000 and
  // 0x6162 sum to 0x7B96, whose complement 0x8469 fills bytes 2 and 3.
  const Bytes expected = {0x08, 0x00, 0x84, 0x69, 0x12, 0x34, 0x00, 0x00, 'a', 'b'};
  EXPECT_EQ(update::build_echo_request(0x1234, 0, "ab"), expected);
  // A message carrying its own checksum sums to zero, which is how a receiver verifies it.
  EXPECT_EQ(update::icmp_checksum(expected), 0);
}

TEST(IcmpEcho, FindsTheIcmpMessageInRawPackets) {
  const Bytes icmp = icmp_message(0, 7, 0, "10.0.0.7");
  struct Case {
    const char* name;
    Bytes packet;
    Bytes expected;
  };
  Bytes with_options = ipv4_packet(icmp, 6);
  // Only a well-formed IPv4 packet carrying ICMP yields the message, without options or trailing
  // padding; the last two cases are a 22-byte cut of a packet whose header alone is 24 bytes, and
  // 10 bytes that cannot hold a header.
  const Case cases[] = {
      {"plain header", ipv4_packet(icmp), icmp},
      {"header with options", with_options, icmp},
      {"padding after the total length", ipv4_packet(icmp, 5, IPPROTO_ICMP, 4, 6), icmp},
      {"not ICMP", ipv4_packet(icmp, 5, IPPROTO_UDP), {}},
      {"IPv6 version", ipv4_packet(icmp, 5, IPPROTO_ICMP, 6), {}},
      {"header length below 20", ipv4_packet(icmp, 4), {}},
      {"header longer than the packet", Bytes(with_options.begin(), with_options.begin() + 22), {}},
      {"shorter than a header", Bytes(10, 0x45), {}},
  };
  for (const Case& c : cases) {
    auto got = update::icmp_of_ipv4_packet(c.packet);
    // The view returned is copied into Bytes for comparison; an empty result equals the empty
    // expectation.
    EXPECT_EQ(Bytes(got.begin(), got.end()), c.expected) << c.name;
  }
}

TEST(IcmpEcho, MatchesOnlyTheReplyToOurRequest) {
  const std::string data = "192.168.2.205";
  struct Case {
    const char* name;
    Bytes icmp;
    std::optional<std::uint16_t> id;
    bool match;
  };
  // Six bytes, shorter than the eight-byte ICMP header.
  Bytes truncated = icmp_message(0, 0x4242, 0, data);
  truncated.resize(6);
  // A match needs type 0, a valid checksum, sequence 0, exactly the same data and, where given,
  // the same identifier; std::nullopt accepts any identifier.
  const Case cases[] = {
      {"our reply", icmp_message(0, 0x4242, 0, data), 0x4242, true},
      {"identifier left to the kernel", icmp_message(0, 0x9999, 0, data), std::nullopt, true},
      {"other identifier", icmp_message(0, 0x4243, 0, data), 0x4242, false},
      {"other sequence", icmp_message(0, 0x4242, 1, data), 0x4242, false},
      {"other data, same length", icmp_message(0, 0x4242, 0, "192.168.2.206"), 0x4242, false},
      {"longer data", icmp_message(0, 0x4242, 0, data + "x"), 0x4242, false},
      {"shorter data", icmp_message(0, 0x4242, 0, "192.168.2.20"), 0x4242, false},
      {"our own request looped back", icmp_message(8, 0x4242, 0, data), 0x4242, false},
      {"destination unreachable", icmp_message(3, 0x4242, 0, data), 0x4242, false},
      {"bad checksum", icmp_message(0, 0x4242, 0, data, true), 0x4242, false},
      {"truncated header", truncated, 0x4242, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(update::is_matching_echo_reply(c.icmp, c.id, 0, data), c.match) << c.name;
}

TEST(IcmpEcho, UnusableTargetsFailWithoutSending) {
  IcmpEchoClient client;
  // Each target fails the strict parsing, so the client returns an error without opening a socket
  // and last_socket stays Automatic.
  for (const char* target : {"192.168.1.300", "10.0.0", "a.b.c.d", " 10.0.0.1", "10.0.0.1 ", ""}) {
    EchoResult r = client.echo(target, target, 0);
    EXPECT_EQ(r.status, EchoResult::Status::Error) << target;
    EXPECT_NE(r.error.find("not an IPv4 address"), std::string::npos) << r.error;
    EXPECT_EQ(client.last_socket(), IcmpEchoClient::SocketKind::Automatic) << target;
  }
}

// Real echo on this host's loopback; skipped where no ICMP socket may be opened.
#define SKIP_WITHOUT_SOCKET(client, result)                            \
  if ((result).status == EchoResult::Status::Error &&                  \
      (client).last_socket() == IcmpEchoClient::SocketKind::Automatic) \
  GTEST_SKIP() << "this system lets the test open no such ICMP socket: " << (result).error

TEST(IcmpEchoLoopback, AnswersWithTheAddressAsData) {
  IcmpEchoClient client;
  EchoResult r = client.echo("127.0.0.1", "127.0.0.1", 0);
  SKIP_WITHOUT_SOCKET(client, r);
  ASSERT_EQ(r.status, EchoResult::Status::Reply) << describe(r);
  EXPECT_EQ(r.bytes, 8u + 9u);
}

TEST(IcmpEchoLoopback, RawSocketAnswers) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sends echo requests through the IP helper library, not a socket";
#endif
  IcmpEchoClient::Options o;
  o.socket = IcmpEchoClient::SocketKind::Raw;
  IcmpEchoClient client(o);
  EchoResult r = client.echo("127.0.0.1", "127.0.0.1", 0);
  SKIP_WITHOUT_SOCKET(client, r);
  EXPECT_EQ(client.last_socket(), IcmpEchoClient::SocketKind::Raw);
  ASSERT_EQ(r.status, EchoResult::Status::Reply) << describe(r);
  // The same 17 bytes as with the automatic choice, so the count leaves out the IP header a raw
  // socket receives.
  EXPECT_EQ(r.bytes, 17u);
}

TEST(IcmpEchoLoopback, RequestSizeIsBoundedByThePacketSize) {
  IcmpEchoClient::Options o;
  o.packet_size = 100;  // room for 100 - 60 (largest IP header) - 8 = 32 data bytes
  IcmpEchoClient client(o);
  EchoResult fits = client.echo("127.0.0.1", std::string(32, 'd'), 0);
  SKIP_WITHOUT_SOCKET(client, fits);
  EXPECT_EQ(fits.status, EchoResult::Status::Reply) << describe(fits);
  EchoResult too_long = client.echo("127.0.0.1", std::string(33, 'd'), 0);
  EXPECT_EQ(too_long.status, EchoResult::Status::Error);
  EXPECT_NE(too_long.error.find("too long"), std::string::npos) << too_long.error;
}

TEST(IcmpEchoLoopback, ReachabilityTestPassesAfterTwoAnswers) {
  IcmpEchoClient probe;
  // A one-byte probe only decides whether to skip.
  EchoResult r = probe.echo("127.0.0.1", "x", 0);
  SKIP_WITHOUT_SOCKET(probe, r);
  IcmpEchoClient client;
  update::SteadyClock clock;
  int events = 0;
  // The callback returns true each time; two attempts, two answers and two calls are expected.
  update::PingOutcome out = update::Send_Ping("127.0.0.1", client, clock, [&] {
    ++events;
    return true;
  });
  EXPECT_TRUE(out.success) << out.error;
  EXPECT_EQ(out.ping_res, update::kPingAnswered);
  EXPECT_EQ(out.attempts, 2);
  EXPECT_EQ(out.answered, 2);
  EXPECT_EQ(events, 2);
}

#ifndef _WIN32
// ---- A silent converter: a private network namespace whose loopback ignores echo requests.

#define EXPECT_CHILD_DONE(run)                                                           \
  if ((run).kind == ChildRun::Kind::NotPermitted)                                        \
    GTEST_SKIP() << "cannot prepare a private network namespace here: " << (run).output; \
  ASSERT_EQ((run).kind, ChildRun::Kind::Done) << (run).output

// ignore_echo makes the namespace's loopback ignore echo requests, allow_datagram opens its ping
// group range, and expected must begin the child's output.
struct SilenceCase {
  bool ignore_echo;
  IcmpEchoClient::SocketKind socket;
  bool allow_datagram;
  const char* expected;  // "reply" or "timeout"
};

class PrivateNamespace : public ::testing::TestWithParam<SilenceCase> {};

TEST_P(PrivateNamespace, AnswersUnlessEchoIsIgnored) {
  const SilenceCase c = GetParam();
  // The lambda runs in the private namespace and writes its result to out; a namespace that cannot
  // be prepared turns into a skip.
  ChildRun run = update_test::run_in_private_netns(
      NetnsSetup{c.ignore_echo, c.allow_datagram}, [&](std::string& out) {
        IcmpEchoClient::Options o;
        o.socket = c.socket;
        IcmpEchoClient client(o);
        EchoResult r = client.echo("127.0.0.1", "127.0.0.1", 0);
        out = describe(r) + " via " + kind_name(client.last_socket());
        return 0;
      });
  EXPECT_CHILD_DONE(run);
  // rfind from position 0 returning 0 means the output starts with the expected text.
  EXPECT_EQ(run.output.rfind(c.expected, 0), 0u) << run.output;
  // The socket used is checked only where it is determined: a requested kind, or the automatic
  // choice with ping sockets allowed, which takes the datagram socket first.
  if (c.socket != IcmpEchoClient::SocketKind::Automatic || c.allow_datagram) {
    const char* via = c.socket == IcmpEchoClient::SocketKind::Raw ? " via raw" : " via datagram";
    EXPECT_NE(run.output.find(via), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sockets, PrivateNamespace,
    ::testing::Values(SilenceCase{false, IcmpEchoClient::SocketKind::Automatic, false, "reply 17"},
                      SilenceCase{true, IcmpEchoClient::SocketKind::Automatic, false, "timeout"},
                      SilenceCase{false, IcmpEchoClient::SocketKind::Raw, false, "reply 17"},
                      SilenceCase{true, IcmpEchoClient::SocketKind::Raw, false, "timeout"},
                      // Where the system allows unprivileged ping sockets, they are taken first.
                      SilenceCase{false, IcmpEchoClient::SocketKind::Automatic, true, "reply 17"},
                      SilenceCase{false, IcmpEchoClient::SocketKind::Datagram, true, "reply 17"},
                      SilenceCase{true, IcmpEchoClient::SocketKind::Datagram, true, "timeout"}));

// Takes CAP_NET_RAW away from this process (effective and permitted), as for
// an ordinary user without the raw-socket capability.
bool drop_raw_socket_capability(std::string& why) {
  // Version 3 of the interface holds each capability set in two 32-bit words, hence two data
  // entries; pid 0 means the calling process.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) {
    why = std::string("capget: ") + std::strerror(errno);
    return false;
  }
  // The capability number picks the word by division by 32 and the bit by the remainder.
  const unsigned bit = 1u << (CAP_NET_RAW % 32);
  data[CAP_NET_RAW / 32].effective &= ~bit;
  data[CAP_NET_RAW / 32].permitted &= ~bit;
  if (::syscall(SYS_capset, &header, data) != 0) {
    why = std::string("capset: ") + std::strerror(errno);
    return false;
  }
  return true;
}

// Neither an unprivileged ping socket (the namespace's ping group range is
// empty) nor a raw socket (no CAP_NET_RAW): the failure says it is a matter of
// permission, and the reachability test turns it into entry 1120. With the
// ping group range open, the same process pings through the datagram socket.
TEST(PrivateNamespace, NoPermissionForAnyIcmpSocketIsRecognised) {
  for (bool allow_datagram : {false, true}) {
    SCOPED_TRACE(allow_datagram ? "ping group range open" : "ping group range empty");
    ChildRun run =
        update_test::run_in_private_netns(NetnsSetup{false, allow_datagram}, [&](std::string& out) {
          // A child that cannot drop the capability returns kNotPermitted, which the check below
          // turns into a skip.
          if (!drop_raw_socket_capability(out)) return update_test::kNotPermitted;
          IcmpEchoClient client;
          EchoResult r = client.echo("127.0.0.1", "127.0.0.1", 0);
          update::SteadyClock clock;
          const update::PingOutcome ping =
              update::Send_Ping("127.0.0.1", client, clock, [] { return true; });
          const update::PingMessage m = update::ping_failure_message(ping);
          out = describe(r) + (r.not_permitted ? " not-permitted" : "") + " message " +
                std::to_string(m.entry);
          return 0;
        });
    EXPECT_CHILD_DONE(run);
    // With ping sockets allowed the echo is answered and no failure message is chosen, giving
    // entry -1.
    if (allow_datagram)
      EXPECT_EQ(run.output, "reply 17 message -1");
    else
      EXPECT_EQ(run.output.rfind("error", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("not-permitted message 1120") != std::string::npos, !allow_datagram)
        << run.output;
  }
}

// Sends ICMP messages that are not our reply to 127.0.0.1 until stopped.
class Flood {
 public:
  // Without a raw socket, ok() is false and no thread starts.
  explicit Flood(std::uint16_t our_id) {
    fd_ = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd_ < 0) return;
    const std::string data = "127.0.0.1";
    // Each message differs from the awaited reply in one way, so the client must read and discard
    // every one.
    messages_ = {
        icmp_message(0, our_id, 0, "127.0.0.2"),    // other data
        icmp_message(0, our_id, 1, data),           // other sequence
        icmp_message(0, our_id + 1, 0, data),       // other identifier
        icmp_message(0, our_id, 0, data, true),     // corrupted
        icmp_message(8, our_id + 7, 0, "ping"),     // someone else's request
        icmp_message(0, our_id, 0, data + "tail"),  // longer data
    };
    // The thread starts only after messages_ is filled, since run reads it.
    thread_ = std::thread([this] { run(); });
  }
  // stop_ is set and the thread joined before the socket closes, so run never sends on a closed
  // descriptor.
  ~Flood() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  long sent() const { return sent_; }

 private:
  void run() {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each round sends all six messages, counting only sends that went out, then sleeps 500 µs.
    while (!stop_) {
      for (const Bytes& m : messages_) {
        if (::sendto(fd_, m.data(), m.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to) > 0)
          ++sent_;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  int fd_ = -1;
  std::vector<Bytes> messages_;
  std::atomic<bool> stop_{false};
  std::atomic<long> sent_{0};
  std::thread thread_;
};

TEST(PrivateNamespace, TimeOutHoldsWhileOtherIcmpKeepsArriving) {
  for (bool ignore_echo : {true, false}) {
    SCOPED_TRACE(ignore_echo ? "silent converter" : "answering converter");
    ChildRun run = update_test::run_in_private_netns(
        NetnsSetup{ignore_echo, false},
        [](std::string& out) {
          constexpr std::uint16_t kId = 0x4242;
          Flood flood(kId);
          if (!flood.ok()) {
            out = "no raw socket for the flood";
            return 2;
          }
          while (flood.sent() < 100) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          IcmpEchoClient::Options o;
          o.socket = IcmpEchoClient::SocketKind::Raw;
          // The client uses the flood's identifier, so the flood's messages differ from the reply
          // only in sequence, data, checksum or type.
          o.identifier = kId;
          IcmpEchoClient client(o);
          EchoResult r = client.echo("127.0.0.1", "127.0.0.1", 0);
          // last_ignored counts the arriving messages discarded while waiting.
          out = describe(r) + " ignored " + std::to_string(client.last_ignored());
          return 0;
        },
        /*watchdog_seconds=*/15);
    EXPECT_CHILD_DONE(run);
    if (ignore_echo) {
      // Returned at all (a watchdog ends a hanging child), with a time-out,
      // after looking at and discarding the flood.
      EXPECT_EQ(run.output.rfind("timeout ignored ", 0), 0u) << run.output;
      EXPECT_NE(run.output, "timeout ignored 0");
    } else {
      // With echo answered, the reply still gets through the flood.
      EXPECT_EQ(run.output.rfind("reply 17", 0), 0u) << run.output;
    }
  }
}

TEST(PrivateNamespace, SilentConverterEndsTheUpdateWithDeviceNotFound) {
  ChildRun run = update_test::run_in_private_netns(NetnsSetup{true, false}, [](std::string& out) {
    testing_support::TempDir dir;
    // The maker's updater and firmware file in place.
    testing_support::write_bytes(dir / "Ethernet_Update.exe", "updater");
    std::filesystem::create_directories(dir / "MASTER");
    testing_support::write_bytes(dir / "MASTER" / "Sim40710.sim", "firmware");
    IcmpEchoClient client;
    update::SteadyClock clock;
    common::RecordingMessenger messenger;
    lang::LangTable lang;
    int events = 0;
    bool started = false;
    // The services are the real client and clock, an event callback counted in events, a recording
    // messenger, a language table and a start callback that only sets started.
    update::UpdateServices services{client,
                                    clock,
                                    [&] {
                                      ++events;
                                      return true;
                                    },
                                    messenger,
                                    lang,
                                    [&](const std::filesystem::path&) { started = true; }};
    // remembered and choices hold values other than the request's, so the result shows that a
    // failed update leaves them untouched.
    std::string remembered = "10.9.8.7";
    update::UpdateChoices choices{1, false};
    update::UpdateRequest request{{"127", "0", "0", "1"}, 0, true, {}};
    update::UpdateResult result =
        update::run_network_update(request, {dir.path(), dir / "MASTER", dir / "PROJECTS" / "P"},
                                   remembered, choices, services);
    out = "result=" + std::to_string(static_cast<int>(result));
    for (const auto& e : messenger.log)
      out += ";message=" + std::to_string(static_cast<int>(e.kind)) + ":" + e.text;
    out += ";file=" +
           std::string(std::filesystem::exists(dir / "Ethernet_Update.xml") ? "written" : "absent");
    out += ";started=" + std::string(started ? "yes" : "no");
    out += ";remembered=" + remembered + "," + std::to_string(choices.option) + "," +
           (choices.read_back ? "1" : "0");
    out += ";events>1=" + std::string(events > 1 ? "yes" : "no");
    return 0;
  });
  EXPECT_CHILD_DONE(run);
  const std::string warning =
      std::to_string(static_cast<int>(common::RecordingMessenger::Entry::Kind::Warning));
  // The update ends NotFound with one warning, no parameter file, no updater start, remembered
  // values unchanged, and the event callback called more than once while waiting.
  EXPECT_EQ(run.output,
            "result=" + std::to_string(static_cast<int>(update::UpdateResult::NotFound)) +
                ";message=" + warning +
                ":Device Not Found!;file=absent;started=no;remembered=10.9.8.7,1,0;events>1=yes");
}

#else
TEST(PrivateNamespace, SilentConverter) {
  // Without network namespaces no silent loopback can be set up, so this platform reports a skip.
  GTEST_SKIP() << "network namespaces are a Linux feature; no silent converter can be set up here";
}
#endif  // _WIN32

}  // namespace
