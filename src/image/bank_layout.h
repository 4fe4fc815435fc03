#pragma once
// Byte layout of the two device images: bank 1 (communication parameters,
// connection totals, checksum) and bank 2 (ten connection slots). All
// multi-byte numbers are unsigned little-endian; an IPv4 address is four bytes
// in dotted order, first number at the lowest offset.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace image {

inline constexpr std::size_t kBank1Size = 2048;
inline constexpr std::size_t kSlotCount = 10;
inline constexpr std::size_t kSlotSize = 32;
inline constexpr std::size_t kBank2Size = kSlotCount * kSlotSize;  // 320

// Where the updater puts bank 2 in the device; also stored inside bank 1.
inline constexpr std::uint32_t kBank2DeviceAddress = 0x68800;

using Bank1 = std::array<std::uint8_t, kBank1Size>;
using Bank2 = std::array<std::uint8_t, kBank2Size>;

// Bank 1 field offsets.
namespace b1 {
inline constexpr std::size_t kFixed250000 = 0x000;   // u32
inline constexpr std::size_t kBaud = 0x00C;          // u32, bit/s
inline constexpr std::size_t kParity = 0x012;        // u16
inline constexpr std::size_t kStopBits = 0x014;      // u32
inline constexpr std::size_t kSlaveAddress = 0x018;  // u32
inline constexpr std::size_t kIp = 0x028;            // 4 bytes
inline constexpr std::size_t kMask = 0x02C;          // 4 bytes
inline constexpr std::size_t kGateway = 0x030;       // 4 bytes
inline constexpr std::size_t kFixed10000 = 0x034;    // u16
inline constexpr std::size_t kFixed10001a = 0x036;   // u16
inline constexpr std::size_t kFixed10001b = 0x038;   // u16
inline constexpr std::size_t kFlags = 0x03A;         // u16, bit 0: input-register reads
inline constexpr std::size_t kBaudCopy = 0x03C;      // u32
inline constexpr std::size_t kParityCopy = 0x042;    // u16
inline constexpr std::size_t kStopBitsCopy = 0x044;  // u32
inline constexpr std::size_t kSerial = 0x061;        // u8, 0x41 RS232, 0x40 RS485
inline constexpr std::size_t kTotalInput = 0x074;    // u32
inline constexpr std::size_t kTotalOutput = 0x078;   // u32
inline constexpr std::size_t kIpCopy = 0x130;        // 4 bytes
inline constexpr std::size_t kMaskCopy = 0x134;      // 4 bytes
inline constexpr std::size_t kGatewayCopy = 0x138;   // 4 bytes
inline constexpr std::size_t kCount = 0x278;         // u32, slots used in bank 2
inline constexpr std::size_t kBank2Address = 0x27C;  // u32
inline constexpr std::size_t kChecksum = 0x7FC;      // u32, sum of bytes 0x000..0x7FB

inline constexpr std::uint16_t kFlagInputRegisters = 0x0001;
inline constexpr std::uint8_t kSerialRs232 = 0x41;
inline constexpr std::uint8_t kSerialRs485 = 0x40;

// Every byte range above that may hold a non-zero byte: {offset, width}.
inline constexpr std::array<std::array<std::size_t, 2>, 22> kFields = {{
    {kFixed250000, 4},  {kBaud, 4},       {kParity, 2},      {kStopBits, 4},   {kSlaveAddress, 4},
    {kIp, 4},           {kMask, 4},       {kGateway, 4},     {kFixed10000, 2}, {kFixed10001a, 2},
    {kFixed10001b, 2},  {kFlags, 2},      {kBaudCopy, 4},    {kParityCopy, 2}, {kStopBitsCopy, 4},
    {kSerial, 1},       {kTotalInput, 4}, {kTotalOutput, 4}, {kIpCopy, 12},    {kCount, 4},
    {kBank2Address, 4}, {kChecksum, 4},
}};
}  // namespace b1

// Offsets inside one bank-2 slot.
namespace slot {
inline constexpr std::size_t kIp = 0x00;                 // 4 bytes
inline constexpr std::size_t kStartInput = 0x04;         // u16
inline constexpr std::size_t kNumInput = 0x06;           // u16
inline constexpr std::size_t kInputOffset = 0x08;        // u16
inline constexpr std::size_t kStartOutput = 0x0A;        // u16
inline constexpr std::size_t kNumOutput = 0x0C;          // u16
inline constexpr std::size_t kOutputOffset = 0x0E;       // u16
inline constexpr std::size_t kInstanceTO = 0x10;         // u16
inline constexpr std::size_t kConnectionPointTO = 0x12;  // u16
inline constexpr std::size_t kInstanceOT = 0x14;         // u16
inline constexpr std::size_t kConnectionPointOT = 0x16;  // u16
inline constexpr std::size_t kTimePoll = 0x18;           // u32, ms
inline constexpr std::size_t kHeader = 0x1C;             // u32, bits 0-2 T>O, bits 3-5 O>T
}  // namespace slot

inline void put_u16(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put_u32(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t get_u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t get_u32(std::span<const std::uint8_t> b, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return v;
}

// Sum of bytes 0x000..0x7FB, each as an unsigned byte.
inline std::uint32_t bank1_checksum(std::span<const std::uint8_t> bank1) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < b1::kChecksum; ++i) sum += bank1[i];
  return sum;
}

}  // namespace image
