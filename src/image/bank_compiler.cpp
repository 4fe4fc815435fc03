/*
 * Turns a project's ParGen.xml parameters and its enabled EtherNet/IP connection rules into two
 * fixed-size byte images, then writes them as a pair. Compile_Device_Image loads both files.
 * compile_documents starts bank 1 from initial values and overlays the parameters through Params.
 * It then packs each enabled rule into a bank 2 slot, while running input and output offsets build
 * up bank 1's totals, and it writes the checksum last. Write_Bank_Files writes both banks as one
 * atomic set guarded by a marker file. build_bank_files checks the previous pair's state,
 * compiles, and writes only when the compile succeeded.
 */
#include "image/bank_compiler.h"

#include <string>
#include <system_error>
#include <vector>

#include "common/int_conv.h"
#include "common/text.h"

namespace image {

namespace {

// Indexed by MODBUS_SLAVE_BAUDRATE: index 0 is 1200 bit/s, and the fallback index 7 is 115200
// bit/s.
constexpr std::array<std::uint32_t, 10> kBaudTable = {1200,  2400,  4800,   9600,   19200,
                                                      38400, 57600, 115200, 230400, 460800};
// Taken for an index below 0 or above 9; a stored 12, for example, gives 9600.
constexpr std::uint32_t kBaudOutOfTable = 9600;

// Copies four octets starting at `at`; no bounds check is made here, so callers keep at + 4 within
// b.
void put_octets(std::span<std::uint8_t> b, std::size_t at, const std::array<std::uint8_t, 4>& o) {
  for (std::size_t i = 0; i < 4; ++i) b[at + i] = o[i];
}

// The values bank 1 holds when ParGen.xml is missing. The serial code and the address copies are
// not written, so they stay zero.
void set_initial_bank1(Bank1& b) {
  // Zeroes every byte, so fields not set below and the gaps between fields stay zero.
  b.fill(0);
  put_u32(b, b1::kFixed250000, 250000);
  put_u32(b, b1::kBaud, 9600);
  put_octets(b, b1::kIp, {192, 168, 2, 205});
  put_octets(b, b1::kMask, {255, 255, 255, 0});
  put_octets(b, b1::kGateway, {255, 255, 255, 255});
  put_u16(b, b1::kFixed10000, 10000);
  put_u16(b, b1::kFixed10001a, 10001);
  put_u16(b, b1::kFixed10001b, 10001);
  put_u32(b, b1::kBaudCopy, 9600);
}

// Lookups in ParGen.xml: a key whose element is missing or holds child
// elements has no text and takes the caller's fallback.
struct Params {
  pugi::xml_node root;
  // True only when the key's element has text; that text goes to out.
  bool text(const char* key, std::string& out) const {
    return common::read_text_child(root, key, out);
  }
  // A missing key and a text that is not a number both give fallback, so "abc" and an absent
  // element behave alike.
  std::int32_t number(const char* key, std::int32_t fallback) const {
    std::string t;
    return text(key, t) ? common::to_int_def(t, fallback) : fallback;
  }
  // Compares exactly, with no trimming or case folding; a missing key never matches.
  bool is_exactly(const char* key, std::string_view value) const {
    std::string t;
    return text(key, t) && t == value;
  }
  // Reads the four keys prefix+"1" through prefix+"4", e.g. EtherNetIP_Master_IP1..IP4. The cast
  // keeps each number's low byte, so 300 is stored as 44.
  std::array<std::uint8_t, 4> octets(const char* prefix,
                                     std::array<std::int32_t, 4> fallback) const {
    std::array<std::uint8_t, 4> o{};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string key = std::string(prefix) + static_cast<char>('1' + i);
      o[i] = static_cast<std::uint8_t>(number(key.c_str(), fallback[i]));
    }
    return o;
  }
};

// Overlays the ParGen.xml values on the initial bank 1. Each value that has a copy field is
// written to both places, so the two agree.
void compile_params(pugi::xml_node root, Bank1& b) {
  const Params p{root};
  const auto ip = p.octets("EtherNetIP_Master_IP", {192, 168, 0, 5});
  const auto mask = p.octets("EtherNetIP_Master_SM", {255, 255, 255, 0});
  auto gateway = p.octets("EtherNetIP_Master_GAT", {192, 168, 0, 1});
  // The gateway is used only when EtherNetIP_Master_EN_GAT is exactly "1"; otherwise all-ones
  // marks that there is no gateway.
  if (!p.is_exactly("EtherNetIP_Master_EN_GAT", "1")) gateway = {255, 255, 255, 255};
  put_octets(b, b1::kIp, ip);
  put_octets(b, b1::kIpCopy, ip);
  put_octets(b, b1::kMask, mask);
  put_octets(b, b1::kMaskCopy, mask);
  put_octets(b, b1::kGateway, gateway);
  put_octets(b, b1::kGatewayCopy, gateway);

  // Only an exact "0" selects RS232; a missing key or any other text gives RS485.
  b[b1::kSerial] = p.is_exactly("MODBUS_SLAVE_SERIAL", "0") ? b1::kSerialRs232 : b1::kSerialRs485;

  // The element holds a table index, not a rate; 7 applies when it is missing or not a number.
  const std::int32_t baud_index = p.number("MODBUS_SLAVE_BAUDRATE", 7);
  const std::uint32_t baud = baud_index >= 0 && baud_index < static_cast<int>(kBaudTable.size())
                                 ? kBaudTable[static_cast<std::size_t>(baud_index)]
                                 : kBaudOutOfTable;
  put_u32(b, b1::kBaud, baud);
  put_u32(b, b1::kBaudCopy, baud);

  const auto parity = static_cast<std::uint16_t>(p.number("MODBUS_SLAVE_PARITY", 0));
  put_u16(b, b1::kParity, parity);
  put_u16(b, b1::kParityCopy, parity);

  // A 1 in the file means two stop bits; 0, a missing key or any other number stores 1.
  const std::uint32_t stop_bits = p.number("MODBUS_SLAVE_STOPBITS", 0) == 1 ? 2 : 1;
  put_u32(b, b1::kStopBits, stop_bits);
  put_u32(b, b1::kStopBitsCopy, stop_bits);

  put_u32(b, b1::kSlaveAddress, static_cast<std::uint32_t>(p.number("MODBUS_SLAVE_IDDEVICE", 1)));

  // The flag is set only for an exact "1"; otherwise the flags keep their initial zero.
  if (p.is_exactly("MODBUS_SLAVE_READ_INPUT_REGISTER", "1"))
    put_u16(b, b1::kFlags, b1::kFlagInputRegisters);
  // EtherNetIP_Master_Port is not part of the image.
}

// The attribute's number, or fallback when the attribute is absent or not a number.
std::int32_t attr_number(pugi::xml_node row, const char* name, std::int32_t fallback) {
  pugi::xml_attribute a = row.attribute(name);
  return a ? common::to_int_def(a.value(), fallback) : fallback;
}

// A Dim Header attribute: "Default" in any letter case (also when missing)
// gives the direction's default format, else the number masked to 3 bits.
std::uint32_t header_format(pugi::xml_node row, const char* name, std::int32_t deflt) {
  // Worked values: "5" gives 5, "12" gives 12 & 7 = 4, and "default" gives deflt. A non-numeric
  // text other than Default falls back to deflt.
  pugi::xml_attribute a = row.attribute(name);
  const std::string_view text = a ? std::string_view(a.value()) : std::string_view("Default");
  if (common::upper_ascii(text) == "DEFAULT") return static_cast<std::uint32_t>(deflt);
  return static_cast<std::uint32_t>(common::to_int_def(text, deflt)) & 7u;
}

// Only an Enable attribute whose trimmed text is y or Y counts; a missing attribute, or "Yes",
// leaves the rule disabled.
bool is_enabled(pugi::xml_node row) {
  pugi::xml_attribute a = row.attribute("Enable");
  return a && common::upper_ascii(common::trim_view(a.value())) == "Y";
}

// Packs one rule row into slot s. input_offset and output_offset carry the running byte totals
// from rule to rule, so each slot records where its data begins: with rules of 4 and 6 input
// bytes, the first slot gets input offset 0 and the second gets 4.
void compile_rule(pugi::xml_node row, std::span<std::uint8_t> s, std::uint32_t& input_offset,
                  std::uint32_t& output_offset) {
  pugi::xml_attribute ip = row.attribute("IP_Address");
  // A blank attribute counts as missing. Octets of a present address that do not parse are stored
  // as 0.
  if (ip && !common::trim_view(ip.value()).empty())
    put_octets(s, slot::kIp, Parse_IP_Octets(ip.value()).octet);
  else
    put_octets(s, slot::kIp, kNoAddress);

  const auto u16 = [&](const char* name, std::int32_t fallback) {
    return static_cast<std::uint16_t>(attr_number(row, name, fallback));
  };
  // Read into locals because they are both stored and added to the running offsets at the end.
  const std::uint16_t num_input = u16("Num_Input", 0);
  const std::uint16_t num_output = u16("Num_Output", 0);
  put_u16(s, slot::kStartInput, u16("Start_Input", 0));
  put_u16(s, slot::kNumInput, num_input);
  put_u16(s, slot::kInputOffset, static_cast<std::uint16_t>(input_offset));
  put_u16(s, slot::kStartOutput, u16("Start_Output", 0));
  put_u16(s, slot::kNumOutput, num_output);
  put_u16(s, slot::kOutputOffset, static_cast<std::uint16_t>(output_offset));
  put_u16(s, slot::kInstanceTO, u16("Instance_T_O", 1));
  put_u16(s, slot::kConnectionPointTO, u16("Connection_Point_T_O", 100));
  put_u16(s, slot::kInstanceOT, u16("Instance_O_T", 1));
  put_u16(s, slot::kConnectionPointOT, u16("Connection_Point_O_T", 101));
  put_u32(s, slot::kTimePoll, static_cast<std::uint32_t>(attr_number(row, "Time_Poll", 1000)));
  // The T>O format sits in bits 0-2 and the O>T format in bits 3-5; with both attributes missing
  // the header is 0 | 4 << 3 = 32.
  const std::uint32_t header =
      header_format(row, "Dim_Header_T_O", 0) | (header_format(row, "Dim_Header_O_T", 4) << 3);
  put_u32(s, slot::kHeader, header);

  // Advanced after the slot is written, so the slot holds where its data starts, not where it
  // ends.
  input_offset += num_input;
  output_offset += num_output;
}

}  // namespace

// Only joins the fixed names to project_dir; nothing on disk is touched.
ProjectPaths project_paths(const fs::path& project_dir) {
  ProjectPaths p;
  p.params = project_dir / kParamsFileName;
  p.rules = project_dir / kRulesFileName;
  p.bin = project_dir / kBinDirName;
  p.bank1 = p.bin / kBank1FileName;
  p.bank2 = p.bin / kBank2FileName;
  p.pair_marker = p.bin / kPairMarkerFileName;
  return p;
}

// Takes the text before each of the first three dots and the whole remainder as the fourth octet.
// A missing dot gives an empty text, which clears valid and leaves the remainder unchanged:
// "10.0.5" yields 10, 0, 0, 5 and is not valid.
IpOctets Parse_IP_Octets(std::string_view text) {
  IpOctets r;
  std::string_view rest = text;
  for (std::size_t pass = 0; pass < 4; ++pass) {
    const std::size_t dot = rest.find('.');
    std::string_view octet_text = rest;
    if (pass < 3)
      octet_text = dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
    const auto v = common::parse_int(octet_text);
    if (v && *v >= 0 && *v <= 255) {
      r.octet[pass] = static_cast<std::uint8_t>(*v);
    } else {
      r.octet[pass] = 0;
      r.valid = false;
    }
    if (dot != std::string_view::npos) rest = rest.substr(dot + 1);
  }
  return r;
}

// Order matters: bank 1 is reset before the parameters overlay it, the rules then fill bank 2 and
// the running totals, and the checksum is computed only after every other bank 1 field is final.
void compile_documents(const pugi::xml_document* params, const pugi::xml_document* rules,
                       CompileResult& out) {
  Bank1& b = out.image.bank1;
  set_initial_bank1(b);
  out.image.bank2.fill(0);
  out.enabled_rules = 0;
  out.compiled_rules = 0;

  // A null params document leaves the initial values in place.
  if (params) compile_params(common::first_top_node(*params), b);

  std::uint32_t input_offset = 0;
  std::uint32_t output_offset = 0;
  if (rules) {
    const pugi::xml_node root = common::first_top_node(*rules);
    // Only element children are rows; comments and text between rows are skipped.
    for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling()) {
      if (row.type() != pugi::node_element || !is_enabled(row)) continue;
      ++out.enabled_rules;
      // Bank 2 holds ten slots; later enabled rules are counted but not stored.
      if (static_cast<std::size_t>(out.compiled_rules) >= kSlotCount) continue;
      // Slot n starts at n * kSlotSize, in the order the enabled rules appear.
      std::span<std::uint8_t> s(out.image.bank2.data() + out.compiled_rules * kSlotSize, kSlotSize);
      compile_rule(row, s, input_offset, output_offset);
      ++out.compiled_rules;
    }
  }
  // The totals and the count cover only the stored slots, so the two banks still agree when rules
  // were cut.
  put_u32(b, b1::kTotalInput, input_offset);
  put_u32(b, b1::kTotalOutput, output_offset);
  put_u32(b, b1::kCount, static_cast<std::uint32_t>(out.compiled_rules));
  put_u32(b, b1::kBank2Address, kBank2DeviceAddress);
  put_u32(b, b1::kChecksum, bank1_checksum(b));  // last change to bank 1
}

bool CompileResult::ok() const { return failure() == nullptr; }

// A Missing file is not a failure, since the fallbacks cover it. Only a file that exists but
// failed to load or parse is returned, ParGen.xml first.
const common::XmlLoad* CompileResult::failure() const {
  for (const common::XmlLoad* l : {&params, &rules})
    if (!l->ok() && !l->missing()) return l;
  return nullptr;
}

CompileResult Compile_Device_Image(const fs::path& project_dir) {
  const ProjectPaths paths = project_paths(project_dir);
  CompileResult r;
  pugi::xml_document params_doc, rules_doc;
  r.params = common::load_xml_file(paths.params, params_doc);
  r.rules = common::load_xml_file(paths.rules, rules_doc);
  // A document is passed only when its load succeeded, so a missing or failed file compiles as if
  // absent; ok() then decides whether the image may be written.
  compile_documents(r.params.ok() ? &params_doc : nullptr, r.rules.ok() ? &rules_doc : nullptr, r);
  return r;
}

const common::WriteResult* BankWriteResult::failure() const {
  if (!bank1.ok) return &bank1;
  if (!bank2.ok) return &bank2;
  return nullptr;
}

BankWriteResult Write_Bank_Files(const fs::path& project_dir, const DeviceImage& image) {
  const ProjectPaths paths = project_paths(project_dir);
  BankWriteResult r;
  // The New step creates bin; a project made by hand may lack it. Only bin
  // itself is created, never a missing project directory.
  std::error_code ec;
  // create_directory returning false without an error code means the directory already exists,
  // which is not a failure.
  if (!common::is_directory(paths.bin) && !fs::create_directory(paths.bin, ec) && ec) {
    // Both results carry the same reason, so whichever one is reported names the cause.
    const std::string reason =
        "cannot create the directory " + paths.bin.string() + ": " + ec.message();
    r.bank1 = {false, paths.bank1.string(), reason};
    r.bank2 = {false, paths.bank2.string(), reason};
    return r;
  }
  // Views a bank's bytes as characters for the file writer.
  const auto bytes = [](const auto& bank) {
    return std::string_view(reinterpret_cast<const char*>(bank.data()), bank.size());
  };
  // Both new images are written before either old file is replaced, so the
  // pair on disk always comes from one compile (or the failure is reported).
  const std::vector<common::WriteResult> written = common::write_files_atomic(
      {{paths.bank1, bytes(image.bank1)}, {paths.bank2, bytes(image.bank2)}}, paths.pair_marker);
  // written holds one result per file, in the order the files were passed.
  r.bank1 = written[0];
  r.bank2 = written[1];
  return r;
}

common::SetState bank_pair_state(const fs::path& project_dir, bool wait) {
  return common::file_set_state(project_paths(project_dir).pair_marker, wait);
}

BuildResult build_bank_files(const fs::path& project_dir) {
  BuildResult r;
  // Checked before the write, which replaces the pair; wait is false, so this check does not
  // block.
  r.was_interrupted = bank_pair_state(project_dir, false) == common::SetState::Interrupted;
  r.compile = Compile_Device_Image(project_dir);
  // A failed compile returns with written still false and no file touched.
  if (!r.compile.ok()) return r;
  r.written = true;
  r.write = Write_Bank_Files(project_dir, r.compile.image);
  return r;
}

}  // namespace image
