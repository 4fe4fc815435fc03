/*
 * Builds, sends and checks IPv4 ICMP echo messages on POSIX systems, plus helpers the Windows
 * client also uses. echo() checks the arguments with echo_argument_error, opens a datagram or raw
 * ICMP socket, and sends one request made by build_echo_request. It then polls until a deadline,
 * passing each received packet through icmp_of_ipv4_packet (raw socket only) and
 * is_matching_echo_reply. Messages that do not match are counted in last_ignored_ and the wait
 * goes on. Socket closes the descriptor on every return once it is open.
 */
#include "update/icmp_echo.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace update {

namespace {

constexpr std::uint8_t kEchoReply = 0;
constexpr std::uint8_t kEchoRequest = 8;
// An echo header is type, code, checksum, identifier and sequence (1+1+2+2+2 bytes); the payload
// starts at offset 8.
constexpr std::size_t kIcmpHeaderSize = 8;
// Largest IPv4 header, 15 words of 4 bytes; it is reserved from packet_size so that a raw reply
// with IP options still fits the receive buffer.
constexpr std::size_t kMaxIpHeaderSize = 60;

// Sockets are POSIX only; the Windows client is icmp_echo_win.cpp.
#ifndef _WIN32
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is deleted so that exactly one object closes a given descriptor.
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string errno_text(const char* what, int err) {
  return std::string(what) + ": " + std::strerror(err);
}

EchoResult failure(std::string why) {
  EchoResult r;
  r.status = EchoResult::Status::Error;
  r.error = std::move(why);
  return r;
}
#endif  // _WIN32

std::uint16_t read_be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void write_be16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v & 0xFF);
}

#ifndef _WIN32
// Errors of socket() that mean "this kind of socket is not available here".
bool is_unavailable(int err) {
  // In Automatic mode any of these makes echo() fall back to a raw socket; any other socket()
  // error ends the request.
  return err == EACCES || err == EPERM || err == EPROTONOSUPPORT || err == EAFNOSUPPORT ||
         err == ESOCKTNOSUPPORT || err == EINVAL;
}

bool is_permission_error(int err) { return err == EACCES || err == EPERM; }

// ICMP errors that a datagram ping socket may report on receive; they do not
// answer our request, so the wait goes on.
bool is_icmp_error_report(int err) {
  return err == EHOSTUNREACH || err == ENETUNREACH || err == ECONNREFUSED || err == EHOSTDOWN ||
         err == ENOPROTOOPT || err == EPROTO || err == EMSGSIZE;
}

std::uint16_t next_identifier() {
  static std::atomic<std::uint32_t> counter{0};
  std::uint32_t n = counter.fetch_add(1, std::memory_order_relaxed);
  // Takes the low 16 bits of pid * 40503 plus the call count: pid 1000 gives 40503000, and
  // 40503000 & 0xFFFF = 1752, so the first call returns 1752 and the next 1753.
  return static_cast<std::uint16_t>((static_cast<std::uint32_t>(::getpid()) * 40503u + n) & 0xFFFF);
}

#endif  // _WIN32
}  // namespace

std::optional<std::string> echo_argument_error(std::string_view target, std::string_view data,
                                               std::size_t packet_size,
                                               std::array<std::uint8_t, 4>& address) {
  const auto parsed = parse_dotted_ipv4(target);
  if (!parsed) return "not an IPv4 address: \"" + std::string(target) + "\"";
  // The size is compared first so the subtraction cannot wrap. With packet_size 1024 the data may
  // be up to 1024 - 60 - 8 = 956 bytes; a packet_size below 68 refuses even empty data.
  if (packet_size < kMaxIpHeaderSize + kIcmpHeaderSize ||
      data.size() > packet_size - kMaxIpHeaderSize - kIcmpHeaderSize)
    return "echo data too long: " + std::to_string(data.size()) + " bytes";
  address = *parsed;
  return std::nullopt;
}

std::optional<std::array<std::uint8_t, 4>> parse_dotted_ipv4(std::string_view text) {
  std::array<std::uint8_t, 4> out{};
  std::size_t pos = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (pos >= text.size() || text[pos] != '.') return std::nullopt;
      ++pos;
    }
    std::size_t start = pos;
    unsigned value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // A fourth digit in one part fails, so "1234.0.0.1" is refused; leading zeros are read as
      // decimal, so "010" gives 10.
      if (pos - start == 3) return std::nullopt;
      value = value * 10 + static_cast<unsigned>(text[pos] - '0');
      ++pos;
    }
    if (pos == start || value > 255) return std::nullopt;
    out[part] = static_cast<std::uint8_t>(value);
  }
  // Anything left over, such as a trailing blank or a fifth part, rejects the whole text.
  if (pos != text.size()) return std::nullopt;
  return out;
}

std::uint16_t icmp_checksum(std::span<const std::uint8_t> bytes) {
  std::uint32_t sum = 0;
  std::size_t i = 0;
  // Adds 16-bit big-endian words; an odd last byte counts as the high byte of a word padded with
  // zero.
  for (; i + 1 < bytes.size(); i += 2) sum += read_be16(&bytes[i]);
  if (i < bytes.size()) sum += static_cast<std::uint32_t>(bytes[i]) << 8;
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

std::vector<std::uint8_t> build_echo_request(std::uint16_t identifier, std::uint16_t sequence,
                                             std::string_view data) {
  std::vector<std::uint8_t> packet(kIcmpHeaderSize + data.size(), 0);
  packet[0] = kEchoRequest;
  packet[1] = 0;
  write_be16(&packet[4], identifier);
  write_be16(&packet[6], sequence);
  std::memcpy(packet.data() + kIcmpHeaderSize, data.data(), data.size());
  // The checksum is computed while bytes 2-3 are still zero, then written into them.
  write_be16(&packet[2], icmp_checksum(packet));
  return packet;
}

std::span<const std::uint8_t> icmp_of_ipv4_packet(std::span<const std::uint8_t> packet) {
  if (packet.size() < 20) return {};
  if ((packet[0] >> 4) != 4) return {};
  // Header length in 4-byte words from the low nibble: a first byte of 0x45 gives 20 bytes.
  std::size_t header = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
  if (header < 20 || header > packet.size()) return {};
  if (packet[9] != IPPROTO_ICMP) return {};
  std::size_t total = read_be16(&packet[2]);
  std::size_t end = packet.size();
  // A total length shorter than what arrived trims padding; a total below the header length or not
  // below the buffer size is ignored, and everything after the header is kept.
  if (total >= header && total < end) end = total;  // trailing padding
  return packet.subspan(header, end - header);
}

bool is_matching_echo_reply(std::span<const std::uint8_t> icmp,
                            std::optional<std::uint16_t> identifier, std::uint16_t sequence,
                            std::string_view data) {
  // The exact length check also keeps the memcmp below within `icmp`.
  if (icmp.size() != kIcmpHeaderSize + data.size()) return false;
  if (icmp[0] != kEchoReply || icmp[1] != 0) return false;
  // Summing a message that includes its correct checksum yields 0.
  if (icmp_checksum(icmp) != 0) return false;
  if (identifier && read_be16(&icmp[4]) != *identifier) return false;
  if (read_be16(&icmp[6]) != sequence) return false;
  return std::memcmp(icmp.data() + kIcmpHeaderSize, data.data(), data.size()) == 0;
}

IcmpEchoClient::IcmpEchoClient() : IcmpEchoClient(Options{}) {}

IcmpEchoClient::IcmpEchoClient(Options options) : options_(options) {}

#ifndef _WIN32
EchoResult IcmpEchoClient::echo(std::string_view target, std::string_view data,
                                std::uint16_t sequence) {
  // Reset first, so a request that fails before a socket opens reports Automatic and 0 ignored.
  last_socket_ = SocketKind::Automatic;
  last_ignored_ = 0;

  std::array<std::uint8_t, 4> address{};
  if (auto error = echo_argument_error(target, data, options_.packet_size, address))
    return failure(std::move(*error));

  // Open the socket: datagram first where allowed, raw otherwise.
  int fd = -1;
  SocketKind kind = SocketKind::Automatic;
  std::string datagram_reason;
  bool datagram_not_permitted = true;  // stays true when the datagram socket is not tried
  if (options_.socket != SocketKind::Raw) {
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
      kind = SocketKind::Datagram;
    } else {
      int err = errno;
      datagram_reason = errno_text("ICMP datagram socket", err);
      datagram_not_permitted = is_permission_error(err);
      // An explicit Datagram choice, or an error that does not mean the socket kind is missing,
      // ends here; only Automatic with an unavailable error goes on to the raw socket.
      if (options_.socket == SocketKind::Datagram || !is_unavailable(err)) {
        EchoResult r = failure(datagram_reason);
        r.not_permitted = datagram_not_permitted;
        return r;
      }
    }
  }
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
      const int err = errno;
      std::string raw_reason = errno_text("raw ICMP socket", err);
      EchoResult r =
          failure(datagram_reason.empty() ? raw_reason : datagram_reason + "; " + raw_reason);
      // Set only when the raw socket was refused for permission and the datagram socket was either
      // not tried or also refused for permission.
      r.not_permitted = datagram_not_permitted && is_permission_error(err);
      return r;
    }
    kind = SocketKind::Raw;
  }
  Socket socket(fd);
  last_socket_ = kind;

  // Datagram requests send 0 because the kernel fills in the identifier. value_or evaluates
  // next_identifier() even when an identifier is set, so the counter advances on every raw
  // request.
  const std::uint16_t identifier =
      kind == SocketKind::Raw ? options_.identifier.value_or(next_identifier()) : 0;
  const std::vector<std::uint8_t> request = build_echo_request(identifier, sequence, data);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  std::memcpy(&to.sin_addr, address.data(), 4);
  if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to) < 0)
    return failure(errno_text("sending the echo request", errno));

  // A datagram socket's identifier is its local port, chosen by the kernel.
  std::optional<std::uint16_t> expected_id = identifier;
  if (kind == SocketKind::Datagram) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
      expected_id = ntohs(local.sin_port);
    else
      expected_id.reset();  // the kernel filters by identifier anyway
  }

  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(options_.receive_timeout_ms);
  std::vector<std::uint8_t> buffer(options_.packet_size);
  for (;;) {
    const auto now = clock::now();
    // A default EchoResult is Status::Timeout with 0 bytes.
    if (now >= deadline) return EchoResult{};
    // Round up so the last poll does not return just before the deadline.
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(remaining));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return failure(errno_text("waiting for the echo reply", errno));
    }
    if (ready == 0) continue;  // the deadline check above ends the wait
    // MSG_DONTWAIT keeps recv from blocking; if nothing is waiting, EAGAIN loops back to the
    // deadline check.
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0) {
      int err = errno;
      if (err == EINTR || err == EAGAIN || err == EWOULDBLOCK) continue;
      if (kind == SocketKind::Datagram && is_icmp_error_report(err)) continue;
      return failure(errno_text("receiving the echo reply", err));
    }
    std::span<const std::uint8_t> received(buffer.data(), static_cast<std::size_t>(n));
    std::span<const std::uint8_t> icmp =
        kind == SocketKind::Raw ? icmp_of_ipv4_packet(received) : received;
    if (is_matching_echo_reply(icmp, expected_id, sequence, data)) {
      EchoResult r;
      r.status = EchoResult::Status::Reply;
      r.bytes = icmp.size();
      return r;
    }
    // Counts every received message that was not the reply, including other traffic on a raw
    // socket.
    ++last_ignored_;
  }
}

#endif  // _WIN32

}  // namespace update
