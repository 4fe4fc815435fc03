/*
 * Reads a project's two bank files and renders them as a readable report, checking each field
 * against the values the compiler writes. read_bank_files loads each file and sorts it into Ok,
 * Missing, Unreadable or WrongSize. describe_bank_files prints bank 1 field by field and bank 2
 * slot by slot through the Lines formatter. When both files loaded, it adds pair_mismatches'
 * cross-checks of the connection count and the byte totals. Nothing here writes files.
 */
#include "image/bank_describe.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <vector>

#include "common/file_io.h"
#include "image/bank_compiler.h"

namespace image {

namespace {

using Bytes = std::span<const std::uint8_t>;

// Uppercase hex with a 0x prefix, where only the digits are zero-padded to width: hex(0x1A, 3)
// gives "0x01A", and width 0 gives no padding.
std::string hex(std::uint32_t v, int width = 0) {
  std::ostringstream s;
  s << "0x" << std::uppercase << std::hex << std::setfill('0') << std::setw(width) << v;
  return s.str();
}

// Prints four bytes from `at` as a dotted address; std::to_string receives each byte as an
// integer, so it prints as a decimal number.
std::string dotted(Bytes b, std::size_t at) {
  return std::to_string(b[at]) + "." + std::to_string(b[at + 1]) + "." + std::to_string(b[at + 2]) +
         "." + std::to_string(b[at + 3]);
}

// Compares width bytes at a with the bytes at c; both ranges must lie inside b.
bool same(Bytes b, std::size_t a, std::size_t c, std::size_t width) {
  return std::equal(b.begin() + a, b.begin() + a + width, b.begin() + c);
}

// Collects the report. A field line is two spaces, the offset as 0x plus three hex digits, two
// spaces and a 26-column label, 35 columns in all; plain lines pad their label to 33 so their
// values line up with the field values.
class Lines {
 public:
  void field(std::size_t offset, const std::string& label, const std::string& value) {
    s_ << "  " << hex(static_cast<std::uint32_t>(offset), 3) << "  " << std::left << std::setw(26)
       << label << value << "\n";
  }
  void plain(const std::string& label, const std::string& value) {
    s_ << "  " << std::left << std::setw(33) << label << value << "\n";
  }
  void text(const std::string& t) { s_ << t << "\n"; }
  std::string str() const { return s_.str(); }

 private:
  std::ostringstream s_;
};

// Prints any rate and marks one missing from the compiler's table. The compiler's out-of-table
// fallback, 9600, is itself in the table.
std::string baud_text(std::uint32_t baud) {
  static constexpr std::uint32_t kRates[] = {1200,  2400,  4800,   9600,   19200,
                                             38400, 57600, 115200, 230400, 460800};
  std::string t = std::to_string(baud) + " bit/s";
  if (std::find(std::begin(kRates), std::end(kRates), baud) == std::end(kRates))
    t += " (not a rate of the baud table)";
  return t;
}

// Names the codes 0-2; any other value is still printed, with a note.
std::string parity_text(std::uint16_t p) {
  switch (p) {
    case 0:
      return "0 (none)";
    case 1:
      return "1 (odd)";
    case 2:
      return "2 (even)";
    default:
      return std::to_string(p) + " (unknown parity)";
  }
}

// unset softens the zero that a compile without ParGen.xml leaves here: 0 then reads "not set"
// instead of "neither 1 nor 2".
std::string stop_bits_text(std::uint32_t v, bool unset) {
  if (unset && v == 0) return "0 (not set)";
  return std::to_string(v) + (v == 1 || v == 2 ? "" : " (neither 1 nor 2)");
}

// Appends the expected value only when it differs: expect(9999, 10000) gives "9999 (expected
// 10000)".
std::string expect(std::uint32_t v, std::uint32_t expected) {
  return std::to_string(v) + (v == expected ? "" : " (expected " + std::to_string(expected) + ")");
}

bool all_zero(Bytes b) {
  return std::all_of(b.begin(), b.end(), [](std::uint8_t c) { return c == 0; });
}

// Empty when the copy equals the main field. With unset, an all-zero copy reads as not set; any
// other difference names the main field's offset.
std::string copy_note(Bytes b, std::size_t copy, std::size_t main, std::size_t width,
                      bool unset = false) {
  if (same(b, copy, main, width)) return "";
  if (unset && all_zero(b.subspan(copy, width))) return " (not set)";
  return " (differs from " + hex(static_cast<std::uint32_t>(main), 3) + ")";
}

// Splits a slot header into its two 3-bit formats as the compiler packs them: 0x20 gives T>O 0
// (default) and O>T 4 (default). Any set bit from bit 6 up is listed as stray.
std::string header_text(std::uint32_t h) {
  const std::uint32_t to = h & 7u;
  const std::uint32_t ot = (h >> 3) & 7u;
  std::string t = hex(h, 2) + ": T>O format " + std::to_string(to) + (to == 0 ? " (default)" : "") +
                  ", O>T format " + std::to_string(ot) + (ot == 4 ? " (default)" : "");
  if (h >> 6) t += ", stray bits " + hex(h & ~0x3Fu) + " (bits 6-31 should be zero)";
  return t;
}

// The view points into data, so it holds only while that string lives unchanged.
Bytes bytes_of(const std::string& data) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
}

// Reads at most expected bytes and maps the reader's status onto BankFile's; a file that is too
// short and one that is too large both become WrongSize.
BankFile read_bank(const std::filesystem::path& file, std::size_t expected) {
  BankFile f;
  f.file = file;
  f.expected_size = expected;
  common::ReadResult r = common::read_file(file, expected);
  switch (r.status) {
    case common::ReadResult::Status::Missing:
      f.status = BankFile::Status::Missing;
      return f;
    case common::ReadResult::Status::Unreadable:
      f.status = BankFile::Status::Unreadable;
      f.reason = r.reason;
      return f;
    case common::ReadResult::Status::TooLarge: {
      std::error_code ec;
      f.status = BankFile::Status::WrongSize;
      // The real size is used only in the message; if it cannot be read, expected + 1 still shows
      // a size over the limit.
      f.actual_size = static_cast<std::size_t>(std::filesystem::file_size(file, ec));
      if (ec) f.actual_size = expected + 1;
      return f;
    }
    case common::ReadResult::Status::Ok:
      break;
  }
  // A short file reads fine, but it cannot be described against the fixed layout.
  if (r.data.size() != expected) {
    f.status = BankFile::Status::WrongSize;
    f.actual_size = r.data.size();
    return f;
  }
  f.status = BankFile::Status::Ok;
  f.data = std::move(r.data);
  return f;
}

}  // namespace

// Prints each field at its offset, then checks the copies against their main fields, the count
// against the ten slots, the bank 2 address, and the stored checksum against one recomputed from
// the bytes.
std::string describe_bank1(std::span<const std::uint8_t, kBank1Size> bank1) {
  const Bytes b = bank1;
  Lines l;
  l.text(std::string(kBank1FileName) + " (" + std::to_string(kBank1Size) + " bytes)");
  // A compile without ParGen.xml leaves the serial code and the address copies
  // zero; say so once instead of calling each of them wrong.
  const bool unset = b[b1::kSerial] == 0 && all_zero(b.subspan(b1::kIpCopy, 12));
  if (unset)
    l.text("  note: compiled without ParGen.xml, the communication values are the initial ones");
  l.field(b1::kFixed250000, "fixed value", expect(get_u32(b, b1::kFixed250000), 250000));
  l.field(b1::kBaud, "Modbus baud rate", baud_text(get_u32(b, b1::kBaud)));
  l.field(b1::kParity, "Modbus parity", parity_text(get_u16(b, b1::kParity)));
  l.field(b1::kStopBits, "Modbus stop bits", stop_bits_text(get_u32(b, b1::kStopBits), unset));
  l.field(b1::kSlaveAddress, "Modbus slave address", std::to_string(get_u32(b, b1::kSlaveAddress)));
  l.field(b1::kIp, "IP address", dotted(b, b1::kIp));
  l.field(b1::kMask, "subnet mask", dotted(b, b1::kMask));
  // All-ones is what the compiler stores when the gateway is disabled.
  const bool no_gateway = get_u32(b, b1::kGateway) == 0xFFFFFFFFu;
  l.field(b1::kGateway, "default gateway", dotted(b, b1::kGateway) + (no_gateway ? " (none)" : ""));
  l.field(b1::kFixed10000, "fixed values",
          expect(get_u16(b, b1::kFixed10000), 10000) + ", " +
              expect(get_u16(b, b1::kFixed10001a), 10001) + ", " +
              expect(get_u16(b, b1::kFixed10001b), 10001));
  const std::uint16_t flags = get_u16(b, b1::kFlags);
  std::string flags_text = hex(flags, 4) + ((flags & b1::kFlagInputRegisters)
                                                ? ": read with input-register functions"
                                                : ": read with holding-register functions");
  // Any set bit other than the input-register flag is reported separately.
  if (flags & ~b1::kFlagInputRegisters)
    flags_text += ", stray bits " + hex(flags & ~b1::kFlagInputRegisters, 4);
  l.field(b1::kFlags, "option flags", flags_text);
  l.field(b1::kBaudCopy, "copy of baud rate",
          baud_text(get_u32(b, b1::kBaudCopy)) + copy_note(b, b1::kBaudCopy, b1::kBaud, 4));
  l.field(b1::kParityCopy, "copy of parity",
          parity_text(get_u16(b, b1::kParityCopy)) + copy_note(b, b1::kParityCopy, b1::kParity, 2));
  l.field(b1::kStopBitsCopy, "copy of stop bits",
          stop_bits_text(get_u32(b, b1::kStopBitsCopy), unset) +
              copy_note(b, b1::kStopBitsCopy, b1::kStopBits, 4));
  const std::uint8_t serial = b[b1::kSerial];
  l.field(b1::kSerial, "serial interface",
          hex(serial, 2) + (serial == b1::kSerialRs232   ? " (RS232)"
                            : serial == b1::kSerialRs485 ? " (RS485)"
                            : unset                      ? " (not set)"
                                                         : " (unknown interface)"));
  l.field(b1::kTotalInput, "total input bytes", std::to_string(get_u32(b, b1::kTotalInput)));
  l.field(b1::kTotalOutput, "total output bytes", std::to_string(get_u32(b, b1::kTotalOutput)));
  l.field(b1::kIpCopy, "copy of IP address",
          dotted(b, b1::kIpCopy) + copy_note(b, b1::kIpCopy, b1::kIp, 4, unset));
  l.field(b1::kMaskCopy, "copy of subnet mask",
          dotted(b, b1::kMaskCopy) + copy_note(b, b1::kMaskCopy, b1::kMask, 4, unset));
  l.field(b1::kGatewayCopy, "copy of default gateway",
          dotted(b, b1::kGatewayCopy) + copy_note(b, b1::kGatewayCopy, b1::kGateway, 4, unset));
  const std::uint32_t count = get_u32(b, b1::kCount);
  l.field(
      b1::kCount, "connections",
      std::to_string(count) + (count > kSlotCount ? " (more than the 10 slots of bank 2)" : ""));
  const std::uint32_t address = get_u32(b, b1::kBank2Address);
  l.field(
      b1::kBank2Address, "bank 2 device address",
      hex(address) + " (" + std::to_string(address) + ")" +
          (address == kBank2DeviceAddress ? "" : " (expected " + hex(kBank2DeviceAddress) + ")"));
  const std::uint32_t stored = get_u32(b, b1::kChecksum);
  // Recomputed with the same function the compiler calls last, so a byte changed after compiling
  // shows as a mismatch.
  const std::uint32_t computed = bank1_checksum(b);
  l.field(
      b1::kChecksum, "checksum",
      std::to_string(stored) + " (" + hex(stored) + ")" +
          (stored == computed ? ", matches the bytes"
                              : ", does not match: the bytes sum to " + std::to_string(computed)));

  // Marks every byte covered by an entry of b1::kFields. The remaining bytes should be zero, as
  // the compiler's initial fill leaves them.
  std::array<bool, kBank1Size> in_field{};
  for (const auto& [offset, width] : b1::kFields)
    std::fill(in_field.begin() + offset, in_field.begin() + offset + width, true);
  std::size_t stray = 0, first = 0;
  for (std::size_t i = 0; i < kBank1Size; ++i)
    if (!in_field[i] && b[i] != 0 && stray++ == 0) first = i;
  l.plain("other bytes", stray == 0
                             ? "all zero"
                             : std::to_string(stray) + " non-zero (should be zero), first at " +
                                   hex(static_cast<std::uint32_t>(first), 3));
  return l.str();
}

// A slot whose bytes are all zero, which is how the compiler leaves unused slots, prints as empty;
// every other slot prints all its fields.
std::string describe_bank2(std::span<const std::uint8_t, kBank2Size> bank2) {
  Lines l;
  l.text(std::string(kBank2FileName) + " (" + std::to_string(kBank2Size) + " bytes)");
  for (std::size_t n = 0; n < kSlotCount; ++n) {
    const Bytes s = Bytes(bank2).subspan(n * kSlotSize, kSlotSize);
    const std::string head = "  slot " + std::to_string(n) + "  ";
    if (all_zero(s)) {
      l.text(head + "empty");
      continue;
    }
    // Continuation lines are indented by the width of the slot heading.
    const std::string pad(head.size(), ' ');
    // All-ones is kNoAddress, which the compiler stores for a rule without an address.
    const bool no_address = get_u32(s, slot::kIp) == 0xFFFFFFFFu;
    l.text(head + "adapter " + dotted(s, slot::kIp) + (no_address ? " (no address)" : ""));
    l.text(pad + "input:  start " + std::to_string(get_u16(s, slot::kStartInput)) + ", " +
           std::to_string(get_u16(s, slot::kNumInput)) + " bytes, at offset " +
           std::to_string(get_u16(s, slot::kInputOffset)));
    l.text(pad + "output: start " + std::to_string(get_u16(s, slot::kStartOutput)) + ", " +
           std::to_string(get_u16(s, slot::kNumOutput)) + " bytes, at offset " +
           std::to_string(get_u16(s, slot::kOutputOffset)));
    l.text(pad + "T>O: instance " + std::to_string(get_u16(s, slot::kInstanceTO)) +
           ", connection point " + std::to_string(get_u16(s, slot::kConnectionPointTO)));
    l.text(pad + "O>T: instance " + std::to_string(get_u16(s, slot::kInstanceOT)) +
           ", connection point " + std::to_string(get_u16(s, slot::kConnectionPointOT)));
    l.text(pad + "poll time " + std::to_string(get_u32(s, slot::kTimePoll)) + " ms");
    l.text(pad + "header " + header_text(get_u32(s, slot::kHeader)));
  }
  return l.str();
}

// The status as text; empty for Ok. The final return covers a value outside the enumerators.
std::string BankFile::problem() const {
  const std::string name = file.string();
  switch (status) {
    case Status::Ok:
      return {};
    case Status::Missing:
      return name + ": missing";
    case Status::WrongSize:
      return name + ": " + std::to_string(actual_size) + " bytes, expected " +
             std::to_string(expected_size);
    case Status::Unreadable:
      return name + ": " + reason;
  }
  return {};
}

BankFiles read_bank_files(const std::filesystem::path& project_dir) {
  const ProjectPaths p = project_paths(project_dir);
  // The two reads are independent, so one file's failure does not stop the other.
  return {read_bank(p.bank1, kBank1Size), read_bank(p.bank2, kBank2Size)};
}

std::vector<std::string> pair_mismatches(const BankFiles& files) {
  // The cross-check needs both files at full size; otherwise no mismatch is reported.
  if (!files.bank1.ok() || !files.bank2.ok()) return {};
  // Bank 1's count and totals must describe exactly the slots of bank 2.
  const Bytes b = bytes_of(files.bank1.data);
  const Bytes s = bytes_of(files.bank2.data);
  const std::uint32_t count = get_u32(b, b1::kCount);
  // A count above ten is capped, so the sums stay within bank 2; the excess is reported as its own
  // issue.
  const std::size_t used = std::min<std::size_t>(count, kSlotCount);
  std::uint32_t input = 0, output = 0;
  // For example, a count of 2 with slots of 4 and 6 input bytes gives an input of 10, which must
  // equal bank 1's total input.
  for (std::size_t n = 0; n < used; ++n) {
    input += get_u16(s, n * kSlotSize + slot::kNumInput);
    output += get_u16(s, n * kSlotSize + slot::kNumOutput);
  }
  // Every byte from the first unused slot to the end must be zero.
  const bool rest_empty = std::all_of(s.begin() + static_cast<std::ptrdiff_t>(used * kSlotSize),
                                      s.end(), [](std::uint8_t c) { return c == 0; });
  std::vector<std::string> issues;
  if (count > kSlotCount) issues.push_back("the count exceeds the 10 slots");
  if (!rest_empty) issues.push_back("slots beyond the count are not empty");
  if (input != get_u32(b, b1::kTotalInput))
    issues.push_back("the slots hold " + std::to_string(input) + " input bytes, bank 1 says " +
                     std::to_string(get_u32(b, b1::kTotalInput)));
  if (output != get_u32(b, b1::kTotalOutput))
    issues.push_back("the slots hold " + std::to_string(output) + " output bytes, bank 1 says " +
                     std::to_string(get_u32(b, b1::kTotalOutput)));
  return issues;
}

std::string describe_bank_files(const BankFiles& files) {
  std::string out;
  // Each bank is described if it loaded, even if the other did not; read_bank's size check
  // guarantees the fixed-size span that first<> takes.
  if (files.bank1.ok()) out += describe_bank1(bytes_of(files.bank1.data).first<kBank1Size>());
  if (files.bank2.ok()) out += describe_bank2(bytes_of(files.bank2.data).first<kBank2Size>());
  // The consistency section needs both banks.
  if (!files.bank1.ok() || !files.bank2.ok()) return out;

  const std::vector<std::string> issues = pair_mismatches(files);
  out += "consistency\n";
  // The agreement line appears only when there is no issue; otherwise each issue gets its own
  // mismatch line.
  if (issues.empty()) {
    const Bytes b = bytes_of(files.bank1.data);
    out += "  bank 1 and bank 2 agree: " + std::to_string(get_u32(b, b1::kCount)) +
           " connections, " + std::to_string(get_u32(b, b1::kTotalInput)) + " input bytes, " +
           std::to_string(get_u32(b, b1::kTotalOutput)) + " output bytes\n";
  }
  for (const std::string& i : issues) out += "  mismatch: " + i + "\n";
  return out;
}

}  // namespace image
