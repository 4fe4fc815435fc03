// ICMP echo on Windows through the IP helper library, which needs no
// privileges: IcmpSendEcho2 sends one request and waits for its reply.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <cstring>
#include <vector>

#include "common/win_text.h"
#include "update/icmp_echo.h"

namespace update {

namespace {

constexpr std::size_t kIcmpHeaderSize = 8;
constexpr std::size_t kMaxIpHeaderSize = 60;

EchoResult failure(std::string why) {
  EchoResult r;
  r.status = EchoResult::Status::Error;
  r.error = std::move(why);
  return r;
}

}  // namespace

EchoResult IcmpEchoClient::echo(std::string_view target, std::string_view data,
                                std::uint16_t /*sequence*/) {
  last_socket_ = SocketKind::Automatic;
  last_ignored_ = 0;

  std::array<std::uint8_t, 4> address{};
  if (auto error = echo_argument_error(target, data, options_.packet_size, address))
    return failure(std::move(*error));

  HANDLE icmp = ::IcmpCreateFile();
  if (icmp == INVALID_HANDLE_VALUE)
    return failure("IcmpCreateFile: " + common::win::error_text(::GetLastError()));

  IPAddr to = 0;
  std::memcpy(&to, address.data(), 4);  // network order, as IPAddr expects
  // Room for one reply, its data, an ICMP error's payload and the 8 bytes the
  // documentation asks for.
  std::vector<unsigned char> reply(sizeof(ICMP_ECHO_REPLY) + data.size() + kIcmpHeaderSize + 8 +
                                   kMaxIpHeaderSize);
  std::vector<char> payload(data.begin(), data.end());
  DWORD timeout =
      options_.receive_timeout_ms > 0 ? static_cast<DWORD>(options_.receive_timeout_ms) : 1;
  DWORD count =
      ::IcmpSendEcho2(icmp, nullptr, nullptr, nullptr, to,
                      payload.empty() ? nullptr : payload.data(), static_cast<WORD>(payload.size()),
                      nullptr, reply.data(), static_cast<DWORD>(reply.size()), timeout);
  DWORD err = count == 0 ? ::GetLastError() : 0;
  ::IcmpCloseHandle(icmp);

  if (count == 0) {
    // No reply within the time-out, or an ICMP error (unreachable, TTL
    // exceeded) instead of one: not answered, as on the other systems.
    if (err == IP_REQ_TIMED_OUT || err == ERROR_TIMEOUT ||
        (err >= IP_STATUS_BASE && err <= IP_GENERAL_FAILURE))
      return EchoResult{};
    EchoResult r = failure("IcmpSendEcho2: " + common::win::error_text(err));
    r.not_permitted = err == ERROR_ACCESS_DENIED;
    return r;
  }
  const auto* r = reinterpret_cast<const ICMP_ECHO_REPLY*>(reply.data());
  if (r->Status != IP_SUCCESS) {
    ++last_ignored_;
    return EchoResult{};
  }
  // Only a reply that carries our data back counts.
  if (r->DataSize != data.size() ||
      (r->DataSize > 0 && std::memcmp(r->Data, data.data(), data.size()) != 0)) {
    ++last_ignored_;
    return EchoResult{};
  }
  EchoResult ok;
  ok.status = EchoResult::Status::Reply;
  ok.bytes = kIcmpHeaderSize + r->DataSize;
  return ok;
}

}  // namespace update
