#pragma once
// ICMP echo (ping) for IPv4: the interface the reachability test uses and the
// real client over an ICMP socket.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_constants.h"

namespace update {

struct EchoResult {
  enum class Status { Reply, Timeout, Error };
  Status status = Status::Timeout;
  std::size_t bytes = 0;  // size of the matching echo reply (ICMP header + data); 0 otherwise
  std::string error;      // why the request could not be made (Status::Error)
  // Status::Error because this program may open no ICMP socket at all: every
  // kind tried was refused for lack of permission (EPERM or EACCES).
  bool not_permitted = false;
};

// Sends one echo request and waits, up to the client's receive time-out, for
// the reply that matches it.
class EchoClient {
 public:
  virtual ~EchoClient() = default;
  // `target` is a dotted IPv4 address; `data` is the request's payload.
  virtual EchoResult echo(std::string_view target, std::string_view data,
                          std::uint16_t sequence) = 0;
};

// The real client. Each request opens its own socket: an unprivileged ICMP
// datagram socket where the system allows one (the kernel then chooses the
// identifier and delivers only our replies), a raw ICMP socket otherwise.
// Other ICMP traffic is ignored; the time-out holds however much of it arrives.
class IcmpEchoClient final : public EchoClient {
 public:
  enum class SocketKind { Automatic, Datagram, Raw };
  struct Options {
    int receive_timeout_ms = kReceiveTimeoutMs;
    std::size_t packet_size = kPacketSize;  // receive buffer; bounds the request size too
    SocketKind socket = SocketKind::Automatic;
    // Identifier of requests sent on a raw socket; by default derived from the
    // process id and a per-request counter.
    std::optional<std::uint16_t> identifier;
  };

  IcmpEchoClient();
  explicit IcmpEchoClient(Options options);

  EchoResult echo(std::string_view target, std::string_view data, std::uint16_t sequence) override;

  // Kind of socket the last request used (Automatic before the first one or
  // when no socket could be opened).
  SocketKind last_socket() const { return last_socket_; }
  // ICMP messages the last request received and ignored as not its reply.
  int last_ignored() const { return last_ignored_; }

 private:
  Options options_;
  SocketKind last_socket_ = SocketKind::Automatic;
  int last_ignored_ = 0;
};

// Helpers of the client, public for tests.

// Strict dotted-quad IPv4: four decimal parts of one to three digits, each at
// most 255, nothing else (no blanks, no octal or hexadecimal forms, no names).
std::optional<std::array<std::uint8_t, 4>> parse_dotted_ipv4(std::string_view text);

// The checks both platforms make before sending: `target` must be a dotted
// IPv4 address and `data` must fit a packet of `packet_size` bytes with the
// largest IP header and the ICMP header. The reason of a refusal, or nothing
// (and `address` set).
std::optional<std::string> echo_argument_error(std::string_view target, std::string_view data,
                                               std::size_t packet_size,
                                               std::array<std::uint8_t, 4>& address);

// Internet checksum (ones' complement of the ones' complement sum).
std::uint16_t icmp_checksum(std::span<const std::uint8_t> bytes);

// An echo request (type 8) with checksum; identifier and sequence in network order.
std::vector<std::uint8_t> build_echo_request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view data);

// The ICMP message inside an IPv4 packet as a raw socket delivers it; empty
// when the packet is not a well-formed IPv4 packet carrying ICMP.
std::span<const std::uint8_t> icmp_of_ipv4_packet(std::span<const std::uint8_t> packet);

// True when `icmp` is an echo reply (type 0, code 0) with a valid checksum,
// the given identifier (when one is given), sequence and exactly `data`.
bool is_matching_echo_reply(std::span<const std::uint8_t> icmp,
                            std::optional<std::uint16_t> identifier, std::uint16_t sequence,
                            std::string_view data);

}  // namespace update
