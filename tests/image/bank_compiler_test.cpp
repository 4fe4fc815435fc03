/*
 * Tests the compiler that turns the project's ParGen.xml settings and EtherNet/IP rule file into
 * two fixed-size binary banks, and the step that writes both bank files under bin. Project from
 * image_fixture writes XML into a temporary project; compile() returns a CompileResult, and
 * build_bank_files compiles and then writes. get_u16 and get_u32 read little-endian fields at b1
 * offsets, dotted reads four bytes as an address, and slot16, slot32 and slot_ip read fields of
 * one rule slot in bank 2. The cases cover fallbacks for missing or unreadable text, the ten-rule
 * limit, the checksum, and that a failed parse or write leaves earlier bank files in place.
 */
#include "image/bank_compiler.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <numeric>

#include "common/messages.h"
#include "image/image_messages.h"
#include "image_fixture.h"
#include "lang/lang_table.h"
#include "support/temp_dir.h"
#include "support/recording_messenger.h"

using image::get_u16;
using image::get_u32;
using image_test::Attrs;
using image_test::dotted;
using image_test::full_row;
using image_test::par_gen;
using image_test::Project;
using image_test::row;
using image_test::rules;
using image_test::slot16;
using image_test::slot32;
using image_test::slot_ip;
namespace b1 = image::b1;
namespace slot = image::slot;

namespace {

// Bytes of bank 1 outside every field must stay zero.
void expect_zero_outside_fields(const image::Bank1& b) {
  // A byte belongs to a field when some (offset, width) pair of b1::kFields covers it; every other
  // byte of the compiled bank must be zero.
  std::array<bool, image::kBank1Size> field{};
  for (const auto& [offset, width] : b1::kFields)
    for (std::size_t i = offset; i < offset + width; ++i) field[i] = true;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (field[i]) continue;
    ASSERT_EQ(b[i], 0) << "offset " << i;
  }
}

// With neither project file, the compile still succeeds and both loads report missing. Bank 1 then
// keeps its initial content, which differs from the compiler's fallbacks in the next test, for
// example 9600 baud instead of 115200 and address copies of zero.
TEST(BankCompiler, ProjectWithoutFilesKeepsTheInitialContent) {
  Project p;
  const image::CompileResult r = p.compile();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.params.missing());
  EXPECT_TRUE(r.rules.missing());
  const image::Bank1& b = r.image.bank1;
  // Raw little-endian bytes of the leading fixed value and of the checksum 3346 (0xD12).
  EXPECT_EQ((std::array<int, 4>{b[0], b[1], b[2], b[3]}),
            (std::array<int, 4>{0x90, 0xD0, 0x03, 0x00}));
  EXPECT_EQ((std::array<int, 4>{b[0x7FC], b[0x7FD], b[0x7FE], b[0x7FF]}),
            (std::array<int, 4>{0x12, 0x0D, 0x00, 0x00}));
  EXPECT_EQ(get_u32(b, b1::kChecksum), 3346u);
  EXPECT_EQ(get_u32(b, b1::kBaud), 9600u);
  EXPECT_EQ(get_u32(b, b1::kBaudCopy), 9600u);
  EXPECT_EQ(dotted(b, b1::kIp), "192.168.2.205");
  EXPECT_EQ(dotted(b, b1::kMask), "255.255.255.0");
  EXPECT_EQ(dotted(b, b1::kGateway), "255.255.255.255");
  EXPECT_EQ(dotted(b, b1::kIpCopy), "0.0.0.0");
  EXPECT_EQ(dotted(b, b1::kMaskCopy), "0.0.0.0");
  EXPECT_EQ(dotted(b, b1::kGatewayCopy), "0.0.0.0");
  EXPECT_EQ(get_u16(b, b1::kFixed10000), 10000);
  EXPECT_EQ(get_u16(b, b1::kFixed10001a), 10001);
  EXPECT_EQ(get_u16(b, b1::kFixed10001b), 10001);
  EXPECT_EQ(get_u32(b, b1::kStopBits), 0u);
  EXPECT_EQ(get_u32(b, b1::kSlaveAddress), 0u);
  EXPECT_EQ(b[b1::kSerial], 0);
  EXPECT_EQ(get_u32(b, b1::kCount), 0u);
  // Bank 1 holds where bank 2 is placed; bank 2 itself stays all zero when there are no rules.
  EXPECT_EQ(get_u32(b, b1::kBank2Address), 0x68800u);
  EXPECT_EQ(r.image.bank2, image::Bank2{});
  expect_zero_outside_fields(b);
}

// An empty root means the file exists but holds no elements, so every value takes its fallback,
// and each address copy repeats the main value, unlike the initial content.
TEST(BankCompiler, EmptyParameterRootGivesTheCompilerFallbacks) {
  Project p;
  p.params("<Par_Gen/>");
  const image::Bank1& b = p.compile().image.bank1;
  EXPECT_EQ(dotted(b, b1::kIp), "192.168.0.5");
  EXPECT_EQ(dotted(b, b1::kMask), "255.255.255.0");
  EXPECT_EQ(dotted(b, b1::kGateway), "255.255.255.255");
  EXPECT_EQ(dotted(b, b1::kIpCopy), "192.168.0.5");
  EXPECT_EQ(dotted(b, b1::kMaskCopy), "255.255.255.0");
  EXPECT_EQ(dotted(b, b1::kGatewayCopy), "255.255.255.255");
  EXPECT_EQ(get_u32(b, b1::kBaud), 115200u);
  EXPECT_EQ(get_u32(b, b1::kBaudCopy), 115200u);
  EXPECT_EQ(get_u16(b, b1::kParity), 0);
  EXPECT_EQ(get_u32(b, b1::kStopBits), 1u);
  EXPECT_EQ(get_u32(b, b1::kStopBitsCopy), 1u);
  EXPECT_EQ(get_u32(b, b1::kSlaveAddress), 1u);
  EXPECT_EQ(b[b1::kSerial], 0x40);
  EXPECT_EQ(get_u16(b, b1::kFlags), 0);
  EXPECT_EQ(get_u32(b, b1::kChecksum), 5421u);
  expect_zero_outside_fields(b);
}

// Only the position of the root counts: another name is read, a leading
// declaration or comment makes every element missing.
TEST(BankCompiler, RootIsTheFirstTopLevelNode) {
  const Attrs ip = {{"EtherNetIP_Master_IP1", "10"},
                    {"EtherNetIP_Master_IP2", "1"},
                    {"EtherNetIP_Master_IP3", "2"},
                    {"EtherNetIP_Master_IP4", "3"}};
  struct Case {
    std::string xml;
    std::string ip;
  } cases[] = {
      {par_gen(ip, "Other_Name"), "10.1.2.3"},
      {"<?xml version=\"1.0\"?>\n" + par_gen(ip), "192.168.0.5"},
      {"<!-- saved by hand -->\n" + par_gen(ip), "192.168.0.5"},
  };
  for (const Case& c : cases) {
    Project p;
    p.params(c.xml);
    const image::CompileResult r = p.compile();
    ASSERT_TRUE(r.ok()) << c.xml;
    EXPECT_EQ(dotted(r.image.bank1, b1::kIp), c.ip) << c.xml;
  }
}

// Indexes 0 to 9 pick a rate from a table (0 gives 1200, 3 gives 9600, 7 gives 115200). A number
// outside the table, such as 10 or -1, gives 9600, while text that is not a number, or is empty,
// gives the fallback 115200. Hex with 0x is read, so 0x4 is index 4 and 19200.
TEST(BankCompiler, BaudRateIndex) {
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"0", 1200},  {"3", 9600},  {"7", 115200},   {"8", 230400}, {"9", 460800},
      {"10", 9600}, {"-1", 9600}, {"abc", 115200}, {"", 115200},  {"0x4", 19200},
  };
  for (const auto& [text, baud] : cases) {
    Project p;
    p.params(par_gen({{"MODBUS_SLAVE_BAUDRATE", text}}));
    const image::Bank1& b = p.compile().image.bank1;
    EXPECT_EQ(get_u32(b, b1::kBaud), baud) << "'" << text << "'";
    EXPECT_EQ(get_u32(b, b1::kBaudCopy), baud) << "'" << text << "'";
  }
}

// Only the value 1 gives two stop bits; anything else gives one. A leading blank is skipped but a
// trailing one makes the text unreadable, so " 1" gives 2 and "1 " gives 1.
TEST(BankCompiler, StopBits) {
  const std::pair<std::string, std::uint32_t> cases[] = {{"1", 2},   {"0", 1},  {"2", 1},
                                                         {"two", 1}, {" 1", 2}, {"1 ", 1}};
  for (const auto& [text, bits] : cases) {
    Project p;
    p.params(par_gen({{"MODBUS_SLAVE_STOPBITS", text}}));
    const image::Bank1& b = p.compile().image.bank1;
    EXPECT_EQ(get_u32(b, b1::kStopBits), bits) << "'" << text << "'";
    EXPECT_EQ(get_u32(b, b1::kStopBitsCopy), bits) << "'" << text << "'";
  }
}

TEST(BankCompiler, Gateway) {
  struct Case {
    Attrs values;
    std::string gateway;
  } cases[] = {
      {{{"EtherNetIP_Master_EN_GAT", "1"},
        {"EtherNetIP_Master_GAT1", "10"},
        {"EtherNetIP_Master_GAT2", "0"},
        {"EtherNetIP_Master_GAT3", "0"}},
       "10.0.0.1"},
      {{{"EtherNetIP_Master_EN_GAT", "1"}}, "192.168.0.1"},
      {{{"EtherNetIP_Master_EN_GAT", "true"}, {"EtherNetIP_Master_GAT1", "10"}}, "255.255.255.255"},
      {{{"EtherNetIP_Master_EN_GAT", " 1"}, {"EtherNetIP_Master_GAT1", "10"}}, "255.255.255.255"},
      {{{"EtherNetIP_Master_EN_GAT", "0"}, {"EtherNetIP_Master_GAT1", "10"}}, "255.255.255.255"},
      {{{"EtherNetIP_Master_GAT1", "10"}}, "255.255.255.255"},
      // A disabled gateway may hold letters; they never reach the image.
      {{{"EtherNetIP_Master_EN_GAT", "0"}, {"EtherNetIP_Master_GAT1", "abc"}}, "255.255.255.255"},
  };
  for (const Case& c : cases) {
    Project p;
    p.params(par_gen(c.values));
    const image::Bank1& b = p.compile().image.bank1;
    EXPECT_EQ(dotted(b, b1::kGateway), c.gateway);
    EXPECT_EQ(dotted(b, b1::kGatewayCopy), c.gateway);
  }
}

// Octet text is read as a number and only its low eight bits are kept: 300 gives 300 - 256 = 44
// and -1 gives 255. Both 0x and $ mark hex, a leading zero still means decimal (007 is 7), and
// text that is not a number falls back.
TEST(BankCompiler, OctetsTakeTheLowEightBits) {
  // The last address octet; its fallback is 5.
  const std::pair<std::string, int> cases[] = {{"300", 44}, {"-1", 255}, {"0x0A", 10}, {"$FF", 255},
                                               {"abc", 5},  {"", 5},     {"007", 7}};
  for (const auto& [text, octet] : cases) {
    Project p;
    p.params(par_gen({{"EtherNetIP_Master_IP1", "10"}, {"EtherNetIP_Master_IP4", text}}));
    const image::Bank1& b = p.compile().image.bank1;
    // The first octet stays 10, so a bad fourth octet falls back on its own.
    EXPECT_EQ(b[b1::kIp], 10);
    EXPECT_EQ(b[b1::kIp + 3], octet) << "'" << text << "'";
    EXPECT_EQ(b[b1::kIpCopy + 3], octet) << "'" << text << "'";
  }
}

// Serial is compared as text: only "0" gives 0x41 (RS232, as the whole-image test notes), and
// every other value, "00" included, gives 0x40. Parity keeps its low 16 bits (65537 gives 1) and
// text falls back to 0. The slave address keeps 32 bits, so -1 gives 0xFFFFFFFF, and text falls
// back to 1. The input-register flag is 1 only for the number 1.
TEST(BankCompiler, SerialParitySlaveAndFlags) {
  struct Case {
    Attrs values;
    int serial;
    std::uint16_t parity;
    std::uint32_t slave;
    std::uint16_t flags;
  } cases[] = {
      {{{"MODBUS_SLAVE_SERIAL", "0"}}, 0x41, 0, 1, 0},
      {{{"MODBUS_SLAVE_SERIAL", "1"}}, 0x40, 0, 1, 0},
      {{{"MODBUS_SLAVE_SERIAL", "00"}}, 0x40, 0, 1, 0},
      {{{"MODBUS_SLAVE_PARITY", "2"}, {"MODBUS_SLAVE_IDDEVICE", "247"}}, 0x40, 2, 247, 0},
      {{{"MODBUS_SLAVE_PARITY", "65537"}, {"MODBUS_SLAVE_IDDEVICE", "x"}}, 0x40, 1, 1, 0},
      {{{"MODBUS_SLAVE_PARITY", "odd"}, {"MODBUS_SLAVE_IDDEVICE", "-1"}}, 0x40, 0, 0xFFFFFFFFu, 0},
      {{{"MODBUS_SLAVE_READ_INPUT_REGISTER", "1"}}, 0x40, 0, 1, 1},
      {{{"MODBUS_SLAVE_READ_INPUT_REGISTER", "true"}}, 0x40, 0, 1, 0},
  };
  for (const Case& c : cases) {
    Project p;
    p.params(par_gen(c.values));
    const image::Bank1& b = p.compile().image.bank1;
    // The cases have no names, so failures print the XML instead.
    const std::string what = par_gen(c.values);
    EXPECT_EQ(b[b1::kSerial], c.serial) << what;
    EXPECT_EQ(get_u16(b, b1::kParity), c.parity) << what;
    EXPECT_EQ(get_u16(b, b1::kParityCopy), c.parity) << what;
    EXPECT_EQ(get_u32(b, b1::kSlaveAddress), c.slave) << what;
    EXPECT_EQ(get_u16(b, b1::kFlags), c.flags) << what;
  }
}

// The first MODBUS_SLAVE_BAUDRATE holds a child element and takes the fallback 115200. The second
// element, whose 0 would give 1200, is never read, so only the first match counts.
TEST(BankCompiler, ElementWithChildElementsTakesItsFallback) {
  Project p;
  p.params(
      "<Par_Gen><MODBUS_SLAVE_BAUDRATE>3<x/></MODBUS_SLAVE_BAUDRATE>"
      "<MODBUS_SLAVE_BAUDRATE>0</MODBUS_SLAVE_BAUDRATE></Par_Gen>");
  EXPECT_EQ(get_u32(p.compile().image.bank1, b1::kBaud), 115200u);
}

// The checksum is the sum of every byte before it, offsets 0x000 to 0x7FB, stored as 32 bits at
// 0x7FC.
TEST(BankCompiler, ChecksumIsTheByteSumStoredLast) {
  Project p;
  p.params(par_gen({{"EtherNetIP_Master_IP1", "10"},
                    {"EtherNetIP_Master_EN_GAT", "1"},
                    {"MODBUS_SLAVE_BAUDRATE", "9"},
                    {"MODBUS_SLAVE_IDDEVICE", "-1"}}));
  p.rules(rules({full_row({{"Num_Input", "300"}, {"Num_Output", "260"}}), full_row()}));
  const image::Bank1& b = p.compile().image.bank1;
  const std::uint32_t sum = std::accumulate(b.begin(), b.begin() + 0x7FC, 0u);
  EXPECT_EQ(get_u32(b, b1::kChecksum), sum);
  EXPECT_GT(sum, 0xFFu);  // wider than one byte: all four checksum bytes are in play
}

// The whole of both images, byte for byte, against offsets and bytes written
// out by hand (not taken from the layout constants); the checksum is the
// hand-added sum of the non-zero bytes.
TEST(BankCompiler, WholeImagesByteForByte) {
  Project p;
  p.params(par_gen({{"EtherNetIP_Master_IP1", "10"},   {"EtherNetIP_Master_IP2", "1"},
                    {"EtherNetIP_Master_IP3", "2"},    {"EtherNetIP_Master_IP4", "3"},
                    {"EtherNetIP_Master_SM1", "255"},  {"EtherNetIP_Master_SM2", "255"},
                    {"EtherNetIP_Master_SM3", "0"},    {"EtherNetIP_Master_SM4", "0"},
                    {"EtherNetIP_Master_GAT1", "10"},  {"EtherNetIP_Master_GAT2", "1"},
                    {"EtherNetIP_Master_GAT3", "2"},   {"EtherNetIP_Master_GAT4", "254"},
                    {"EtherNetIP_Master_EN_GAT", "1"}, {"EtherNetIP_Master_Port", "502"},
                    {"MODBUS_SLAVE_SERIAL", "0"},      {"MODBUS_SLAVE_BAUDRATE", "4"},
                    {"MODBUS_SLAVE_PARITY", "2"},      {"MODBUS_SLAVE_STOPBITS", "1"},
                    {"MODBUS_SLAVE_IDDEVICE", "17"},   {"MODBUS_SLAVE_READ_INPUT_REGISTER", "1"}}));
  // The disabled middle row takes no slot, so the third row fills the second slot, which starts at
  // offset 32 of bank 2.
  p.rules(rules({full_row({{"IP_Address", "10.1.2.50"},
                           {"Start_Input", "4"},
                           {"Num_Input", "10"},
                           {"Num_Output", "6"},
                           {"Time_Poll", "250"}}),
                 full_row({{"Enable", "N"}, {"Num_Input", "99"}}),
                 full_row({{"IP_Address", "10.1.2.51"},
                           {"Start_Input", "300"},
                           {"Num_Input", "7"},
                           {"Start_Output", "2"},
                           {"Num_Output", "2"},
                           {"Time_Poll", "100000"},
                           {"Instance_T_O", "150"},
                           {"Connection_Point_O_T", "102"},
                           {"Dim_Header_T_O", "3"},
                           {"Dim_Header_O_T", "9"}})}));
  const image::CompileResult r = p.compile();
  ASSERT_TRUE(r.ok());

  // Writes consecutive bytes starting at at; each int is cut to eight bits.
  const auto put = [](auto& bytes, std::size_t at, std::initializer_list<int> values) {
    for (int v : values) bytes[at++] = static_cast<std::uint8_t>(v);
  };
  // Starts all zero, so every offset not put here must also be zero in the compiled bank.
  image::Bank1 one{};
  put(one, 0x000, {0x90, 0xD0, 0x03, 0x00});  // 250000
  put(one, 0x00C, {0x00, 0x4B, 0x00, 0x00});  // 19200 bit/s
  put(one, 0x012, {0x02, 0x00});              // even parity
  put(one, 0x014, {0x02, 0x00, 0x00, 0x00});  // two stop bits
  put(one, 0x018, {0x11, 0x00, 0x00, 0x00});  // slave 17
  // Address, mask and gateway from the IP, SM and GAT settings, each octet in order.
  put(one, 0x028, {10, 1, 2, 3});
  put(one, 0x02C, {255, 255, 0, 0});
  put(one, 0x030, {10, 1, 2, 254});
  put(one, 0x034, {0x10, 0x27, 0x11, 0x27, 0x11, 0x27});  // 10000, 10001, 10001
  put(one, 0x03A, {0x01, 0x00});
  put(one, 0x03C, {0x00, 0x4B, 0x00, 0x00});
  put(one, 0x042, {0x02, 0x00});
  put(one, 0x044, {0x02, 0x00, 0x00, 0x00});
  put(one, 0x061, {0x41});                    // RS232
  put(one, 0x074, {0x11, 0x00, 0x00, 0x00});  // 10 + 7 input bytes
  put(one, 0x078, {0x08, 0x00, 0x00, 0x00});  // 6 + 2 output bytes
  // The same three addresses once more, as one twelve-byte run.
  put(one, 0x130, {10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 2, 254});
  put(one, 0x278, {0x02, 0x00, 0x00, 0x00});
  put(one, 0x27C, {0x00, 0x88, 0x06, 0x00});
  put(one, 0x7FC, {0xD6, 0x09, 0x00, 0x00});  // 2518
  // ASSERT stops at the first byte that differs and prints its offset in hex.
  for (std::size_t i = 0; i < one.size(); ++i)
    ASSERT_EQ(r.image.bank1[i], one[i]) << "bank 1 offset 0x" << std::hex << i;

  // Bytes after the second slot stay zero.
  image::Bank2 two{};
  put(two, 0, {10,   1,    2,    50,   0x04, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00,
               0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x64, 0x00, 0x01, 0x00,
               0x65, 0x00, 0xFA, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00});
  put(two, 32, {10,   1,    2,    51,   0x2C, 0x01, 0x07, 0x00, 0x0A, 0x00, 0x02,
                0x00, 0x02, 0x00, 0x06, 0x00, 0x96, 0x00, 0x64, 0x00, 0x01, 0x00,
                0x66, 0x00, 0xA0, 0x86, 0x01, 0x00, 0x0B, 0x00, 0x00, 0x00});
  for (std::size_t i = 0; i < two.size(); ++i)
    ASSERT_EQ(r.image.bank2[i], two[i]) << "bank 2 offset " << i;
}

TEST(IpOctets, SplitsIntoFourPasses) {
  struct Case {
    std::string text;
    std::array<std::uint8_t, 4> octets;
    bool valid;
  } cases[] = {
      {"192.168.1.10", {192, 168, 1, 10}, true},
      {"192.168.1", {192, 168, 0, 1}, false},
      {"10", {0, 0, 0, 10}, false},
      {"192.168.300.1", {192, 168, 0, 1}, false},
      {"", {0, 0, 0, 0}, false},
      {"1.2.3.4.5", {1, 2, 3, 0}, false},
      {"0x0A.$10.+3.0", {10, 16, 3, 0}, true},
      {"1.2.3.4 ", {1, 2, 3, 0}, false},
      {"-1.2.3.4", {0, 2, 3, 4}, false},
  };
  for (const Case& c : cases) {
    const image::IpOctets o = image::Parse_IP_Octets(c.text);
    EXPECT_EQ(o.octet, c.octets) << "'" << c.text << "'";
    EXPECT_EQ(o.valid, c.valid) << "'" << c.text << "'";
  }
}

// Offsets are running sums over enabled rules only: input offsets 0, 10 and 10 + 0 = 10, output
// offsets 0, 3 and 3 + 5 = 8, with totals 17 and 8. The disabled row's 500s are never added, and
// the row after it takes slot 1.
TEST(BankCompiler, DisabledRulesTakeNoSlotAndAddNothing) {
  Project p;
  p.rules(rules({
      full_row({{"Num_Input", "10"}, {"Num_Output", "3"}, {"IP_Address", "10.0.0.1"}}),
      full_row({{"Enable", "N"}, {"Num_Input", "500"}, {"Num_Output", "500"}}),
      full_row({{"Num_Input", "0"}, {"Num_Output", "5"}, {"IP_Address", "10.0.0.2"}}),
      full_row({{"Num_Input", "7"}, {"Num_Output", "0"}, {"IP_Address", "10.0.0.3"}}),
  }));
  const image::CompileResult r = p.compile();
  const image::Bank2& s = r.image.bank2;
  EXPECT_EQ(slot16(s, 0, slot::kInputOffset), 0);
  EXPECT_EQ(slot16(s, 1, slot::kInputOffset), 10);
  EXPECT_EQ(slot16(s, 2, slot::kInputOffset), 10);
  EXPECT_EQ(slot16(s, 0, slot::kOutputOffset), 0);
  EXPECT_EQ(slot16(s, 1, slot::kOutputOffset), 3);
  EXPECT_EQ(slot16(s, 2, slot::kOutputOffset), 8);
  EXPECT_EQ(slot_ip(s, 1), "10.0.0.2");
  EXPECT_EQ(get_u32(r.image.bank1, b1::kTotalInput), 17u);
  EXPECT_EQ(get_u32(r.image.bank1, b1::kTotalOutput), 8u);
  EXPECT_EQ(get_u32(r.image.bank1, b1::kCount), 3u);
  EXPECT_EQ(r.compiled_rules, 3);
  EXPECT_FALSE(r.rules_cut());
  // Nothing is written past the three used slots.
  for (std::size_t i = 3 * image::kSlotSize; i < image::kBank2Size; ++i) ASSERT_EQ(s[i], 0) << i;
}

// Slot 0 stores the values as given, reading hex and cutting 70000 to its low 16 bits (70000 -
// 65536 = 4464). Slot 1, with only Enable, shows each field's fallback. Slot 2 shows that empty or
// non-numeric text also falls back, while -1 is a number and wraps to 0xFFFF.
TEST(BankCompiler, SlotFieldsAndTheirFallbacks) {
  Project p;
  p.rules(rules({
      full_row({{"Start_Input", "12"},
                {"Num_Input", "34"},
                {"Start_Output", "56"},
                {"Num_Output", "78"},
                {"Time_Poll", "100000000"},
                {"Instance_T_O", "150"},
                {"Connection_Point_T_O", "0x64"},
                {"Instance_O_T", "65535"},
                {"Connection_Point_O_T", "70000"}}),
      row({{"Enable", "Y"}}),  // every other attribute missing
      full_row({{"Start_Input", ""}, {"Time_Poll", "abc"}, {"Instance_T_O", "-1"}}),
  }));
  const image::Bank2& s = p.compile().image.bank2;
  EXPECT_EQ(slot_ip(s, 0), "192.168.1.10");
  EXPECT_EQ(slot16(s, 0, slot::kStartInput), 12);
  EXPECT_EQ(slot16(s, 0, slot::kNumInput), 34);
  EXPECT_EQ(slot16(s, 0, slot::kStartOutput), 56);
  EXPECT_EQ(slot16(s, 0, slot::kNumOutput), 78);
  EXPECT_EQ(slot32(s, 0, slot::kTimePoll), 100000000u);
  EXPECT_EQ(slot16(s, 0, slot::kInstanceTO), 150);
  EXPECT_EQ(slot16(s, 0, slot::kConnectionPointTO), 100);
  EXPECT_EQ(slot16(s, 0, slot::kInstanceOT), 65535);
  EXPECT_EQ(slot16(s, 0, slot::kConnectionPointOT), 70000 - 65536);

  EXPECT_EQ(slot_ip(s, 1), "255.255.255.255");
  EXPECT_EQ(slot16(s, 1, slot::kStartInput), 0);
  EXPECT_EQ(slot16(s, 1, slot::kNumInput), 0);
  EXPECT_EQ(slot16(s, 1, slot::kStartOutput), 0);
  EXPECT_EQ(slot16(s, 1, slot::kNumOutput), 0);
  EXPECT_EQ(slot16(s, 1, slot::kInstanceTO), 1);
  EXPECT_EQ(slot16(s, 1, slot::kConnectionPointTO), 100);
  EXPECT_EQ(slot16(s, 1, slot::kInstanceOT), 1);
  EXPECT_EQ(slot16(s, 1, slot::kConnectionPointOT), 101);
  EXPECT_EQ(slot32(s, 1, slot::kTimePoll), 1000u);
  EXPECT_EQ(slot32(s, 1, slot::kHeader), 0x20u);

  EXPECT_EQ(slot16(s, 2, slot::kStartInput), 0);
  EXPECT_EQ(slot32(s, 2, slot::kTimePoll), 1000u);
  EXPECT_EQ(slot16(s, 2, slot::kInstanceTO), 0xFFFF);
}

// A rule's address is the Parse_IP_Octets result even when that is not valid, so partial text
// still yields an address. Only empty or blank-only text gives the missing marker, and a leading
// blank does not count.
TEST(BankCompiler, AddressOfARule) {
  const std::pair<std::string, std::string> cases[] = {
      {"192.168.1", "192.168.0.1"}, {"10", "0.0.0.10"}, {"192.168.300.1", "192.168.0.1"},
      {"", "255.255.255.255"},     // empty: the same marker as a missing attribute
      {"   ", "255.255.255.255"},  // blank only: the editor treats it as empty too
      {" 10.1.2.3", "10.1.2.3"},
  };
  for (const auto& [text, ip] : cases) {
    Project p;
    p.rules(rules({full_row({{"IP_Address", text}})}));
    EXPECT_EQ(slot_ip(p.compile().image.bank2, 0), ip) << "'" << text << "'";
  }
}

// The header is (T_O & 7) | ((O_T & 7) << 3): 3 and 5 give 3 | 40 = 0x2B, 15 and -1 give 7 | 56 =
// 0x3F, and O_T 9 keeps only 1. Text that is not a number, default in any letter case with or
// without blanks, or a missing attribute counts as 0 for T_O and 4 for O_T, hence 0x20. A leading
// blank before a number is skipped.
TEST(BankCompiler, HeaderField) {
  struct Case {
    const char* to;  // nullptr: attribute missing
    const char* ot;
    std::uint32_t header;
  } cases[] = {
      {"default", "default", 0x20},
      {nullptr, nullptr, 0x20},
      {"Default", "9", 0x08},
      {"DEFAULT", "x", 0x20},
      {"3", "5", 0x2B},
      {"15", "-1", 0x3F},
      {"x", " 2", 0x10},
      {" default ", " default ", 0x20},
      {"0x7", "0", 0x07},
  };
  for (const Case& c : cases) {
    Attrs a = {{"Enable", "Y"}, {"IP_Address", "1.2.3.4"}};
    if (c.to) a.push_back({"Dim_Header_T_O", c.to});
    if (c.ot) a.push_back({"Dim_Header_O_T", c.ot});
    Project p;
    p.rules(rules({row(a)}));
    EXPECT_EQ(slot32(p.compile().image.bank2, 0, slot::kHeader), c.header)
        << (c.to ? c.to : "(missing)") << " / " << (c.ot ? c.ot : "(missing)");
  }
}

// Enable is trimmed of blanks, tabs and line breaks and compared with y in either case; any other
// text, an empty value or a missing attribute disables the row.
TEST(BankCompiler, EnableFlag) {
  struct Case {
    const char* enable;  // nullptr: attribute missing
    bool enabled;
  } cases[] = {{"Y", true},  {" y ", true},  {"y", true}, {"\tY\n", true},
               {"N", false}, {"Yes", false}, {"", false}, {nullptr, false}};
  for (const Case& c : cases) {
    Attrs a = {{"IP_Address", "1.2.3.4"}};
    if (c.enable) a.push_back({"Enable", c.enable});
    Project p;
    p.rules(rules({row(a)}));
    const image::CompileResult r = p.compile();
    EXPECT_EQ(r.compiled_rules, c.enabled ? 1 : 0) << (c.enable ? c.enable : "(missing)");
    EXPECT_EQ(get_u32(r.image.bank1, b1::kCount), c.enabled ? 1u : 0u);
  }
}

// Only element children of the root are rows: the comment, the text and the processing instruction
// take no slot, so the second row lands in slot 1.
TEST(BankCompiler, NonElementChildrenAreNotRules) {
  Project p;
  p.rules(
      "<EtherNetIP_Master_Access><!-- note --><row Enable=\"Y\" IP_Address=\"1.1.1.1\"/>text"
      "<?pi x?><row Enable=\"Y\" IP_Address=\"2.2.2.2\"/></EtherNetIP_Master_Access>");
  const image::CompileResult r = p.compile();
  EXPECT_EQ(r.compiled_rules, 2);
  EXPECT_EQ(slot_ip(r.image.bank2, 1), "2.2.2.2");
}

// The sums run in 32 bits while each slot keeps only the low 16. Slot 2's offset is 65535 + 65535
// = 131070, stored as 65534, and the total is 131071.
TEST(BankCompiler, RunningOffsetsAre32BitAndSlotsKeepTheLow16) {
  Project p;
  p.rules(rules({full_row({{"Num_Input", "65535"}}), full_row({{"Num_Input", "65535"}}),
                 full_row({{"Num_Input", "1"}})}));
  const image::CompileResult r = p.compile();
  EXPECT_EQ(slot16(r.image.bank2, 1, slot::kInputOffset), 65535);
  EXPECT_EQ(slot16(r.image.bank2, 2, slot::kInputOffset), (131070u & 0xFFFFu));
  EXPECT_EQ(get_u32(r.image.bank1, b1::kTotalInput), 131071u);
}

// Thirteen enabled rows, with a disabled one inserted before the fourth; only the first ten
// enabled rows are compiled. The totals are 1 + ... + 10 = 55 and twice that, and slot 9's input
// offset is 1 + ... + 9 = 45. enabled_rules still counts all 13, and the notice prints that count
// at its end.
TEST(BankCompiler, MoreThanTenEnabledRulesCompileTheFirstTen) {
  std::vector<std::string> rows;
  for (int i = 1; i <= 13; ++i) {
    if (i == 4) rows.push_back(full_row({{"Enable", "N"}, {"Num_Input", "999"}}));
    rows.push_back(full_row({{"IP_Address", "10.0.0." + std::to_string(i)},
                             {"Num_Input", std::to_string(i)},
                             {"Num_Output", std::to_string(2 * i)}}));
  }
  Project p;
  p.rules(rules(rows));
  const image::CompileResult r = p.compile();
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.enabled_rules, 13);
  EXPECT_EQ(r.compiled_rules, 10);
  EXPECT_TRUE(r.rules_cut());
  EXPECT_EQ(get_u32(r.image.bank1, b1::kCount), 10u);
  EXPECT_EQ(get_u32(r.image.bank1, b1::kTotalInput), 55u);  // 1 + ... + 10
  EXPECT_EQ(get_u32(r.image.bank1, b1::kTotalOutput), 110u);
  EXPECT_EQ(slot_ip(r.image.bank2, 9), "10.0.0.10");
  EXPECT_EQ(slot16(r.image.bank2, 9, slot::kInputOffset), 45);

  const lang::LangTable table;
  const std::string notice = image::notice_message(r, table);
  EXPECT_NE(notice.find("first 10"), std::string::npos) << notice;
  EXPECT_EQ(notice.substr(notice.size() - 2), "13");
}

// Exactly ten enabled rows plus a disabled one fill every slot without a cut, so the notice is
// empty.
TEST(BankCompiler, TenEnabledRulesAreNoCut) {
  std::vector<std::string> rows(10, full_row());
  rows.push_back(full_row({{"Enable", "N"}}));
  Project p;
  p.rules(rules(rows));
  const image::CompileResult r = p.compile();
  EXPECT_EQ(r.compiled_rules, 10);
  EXPECT_FALSE(r.rules_cut());
  EXPECT_EQ(image::notice_message(r, lang::LangTable()), "");
}

// ---- Writing the bank files -------------------------------------------------

TEST(BankFiles, EveryCompileRewritesBothFilesWhole) {
  Project p;
  p.params(par_gen({}));
  testing_support::write_bytes(p.bank1(), std::string(4000, '\x7F'));
  testing_support::write_bytes(p.bank2(), "old");
  for (int round = 0; round < 2; ++round) {
    const image::BuildResult r = image::build_bank_files(p.dir());
    ASSERT_TRUE(r.ok()) << image::failure_message(r, lang::LangTable());
    const std::string one = testing_support::read_bytes(p.bank1());
    const std::string two = testing_support::read_bytes(p.bank2());
    ASSERT_EQ(one.size(), 2048u);
    ASSERT_EQ(two.size(), 320u);
    EXPECT_EQ(one, std::string(r.compile.image.bank1.begin(), r.compile.image.bank1.end()));
    EXPECT_EQ(two, std::string(320, '\0'));
    EXPECT_EQ(r.write.bank1.file, p.bank1().string());
    EXPECT_EQ(r.write.bank2.file, p.bank2().string());
  }
  int entries = 0;
  // Only the two bank files may remain in bin, so any temporary used while replacing them must be
  // gone.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(p.dir() / "bin")) ++entries;
  EXPECT_EQ(entries, 2) << "temporary file left behind";
}

// Without bin, the build creates it inside the existing project directory.
TEST(BankFiles, MissingBinIsCreated) {
  Project p;
  std::filesystem::remove(p.dir() / "bin");
  const image::BuildResult r = image::build_bank_files(p.dir());
  ASSERT_TRUE(r.ok()) << image::failure_message(r, lang::LangTable());
  EXPECT_EQ(testing_support::read_bytes(p.bank1()).size(), 2048u);
  EXPECT_EQ(testing_support::read_bytes(p.bank2()).size(), 320u);
}

TEST(BankFiles, WriteFailuresNameTheFileAndTheReason) {
  const lang::LangTable table;
  {  // bin is a regular file: neither bank can be written.
    Project p;
    std::filesystem::remove(p.dir() / "bin");
    testing_support::write_bytes(p.dir() / "bin", "not a directory");
    const image::BuildResult r = image::build_bank_files(p.dir());
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.write.bank1.ok);
    EXPECT_FALSE(r.write.bank2.ok);
    ASSERT_NE(r.write.failure(), nullptr);
    // failure() reports the first failed bank, bank 1 here; the message still names both paths.
    EXPECT_EQ(r.write.failure()->file, p.bank1().string());
    const std::string m = image::failure_message(r, table);
    EXPECT_EQ(m.find("Error! The file could not be written: " + p.bank1().string() + " ("), 0u)
        << m;
    EXPECT_NE(m.find(p.bank2().string()), std::string::npos) << m;
    // The file that blocks bin is left as it was.
    EXPECT_EQ(testing_support::read_bytes(p.dir() / "bin"), "not a directory");
  }
  {  // The project directory itself is gone: bin is not recreated with it.
    testing_support::TempDir tmp;
    const auto gone = tmp / "gone";
    // Write_Bank_Files is called directly with an empty image, without a compile.
    const image::BankWriteResult w = image::Write_Bank_Files(gone, image::DeviceImage{});
    EXPECT_FALSE(w.ok());
    EXPECT_FALSE(std::filesystem::exists(gone));
  }
  {  // Only bank 2 can fail (its name is taken by a directory): bank 1 keeps
     // the old image, so the pair on disk never mixes two compiles.
    Project p;
    testing_support::write_bytes(p.bank1(), "previous image");
    std::filesystem::create_directory(p.bank2());
    const image::BuildResult r = image::build_bank_files(p.dir());
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.write.bank2.ok);
    // The reason given for bank 1 names bank 2's path, pointing at the bank that blocked the pair.
    EXPECT_EQ(r.write.bank2.reason, "it is a directory");
    EXPECT_FALSE(r.write.bank1.ok);
    EXPECT_NE(r.write.bank1.reason.find(p.bank2().string()), std::string::npos)
        << r.write.bank1.reason;
    EXPECT_EQ(testing_support::read_bytes(p.bank1()), "previous image");
    const std::string m = image::failure_message(r, table);
    EXPECT_NE(m.find("Error! The file could not be written: " + p.bank2().string() +
                     " (it is a directory)"),
              std::string::npos)
        << m;
  }
}

// A file-size limit of 1000 bytes lets bank 2 fit but makes bank 1 fail part way. Both must then
// report failure, both old files must stay, and no temporary may remain.
TEST(BankFiles, FailedWriteKeepsTheOldFile) {
  Project p;
  testing_support::write_bytes(p.bank1(), "previous image");
  testing_support::write_bytes(p.bank2(), "previous bank 2");
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to make a write fail half way";
#else
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored so that going past the limit makes the write return an error instead of
  // ending the test process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 1000;  // bank 2 (320 bytes) fits, bank 1 (2048) does not
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and handler are restored right after the build and before any assertion, so a
  // failing check cannot leave them in force for later tests.
  const image::BuildResult r = image::build_bank_files(p.dir());
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.write.bank1.ok);
  EXPECT_FALSE(r.write.bank2.ok) << "bank 2 alone would pair with an old bank 1";
  EXPECT_EQ(testing_support::read_bytes(p.bank1()), "previous image");
  EXPECT_EQ(testing_support::read_bytes(p.bank2()), "previous bank 2");
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(p.dir() / "bin")) ++entries;
  EXPECT_EQ(entries, 2) << "temporary left behind";
#endif
}

TEST(BankFiles, MalformedProjectFileFailsAndWritesNothing) {
  struct Case {
    bool params;  // which file is broken
    std::string xml;
    int line;
  } cases[] = {
      {true, "<Par_Gen>\n  <MODBUS_SLAVE_BAUDRATE>3</MODBUS_SLAVE_BAUD>\n</Par_Gen>", 2},
      // Truncated: the fault is where the file ends, after the last line break.
      {false, "<EtherNetIP_Master_Access>\n<row Enable=\"Y\" IP_Address=\"1.2.3.4\">\n", 3},
      {true, "", 1},
  };
  const lang::LangTable table;
  for (const Case& c : cases) {
    Project p;
    testing_support::write_bytes(p.bank1(), "old 1");
    if (c.params)
      p.params(c.xml);
    else
      p.rules(c.xml);
    const image::BuildResult r = image::build_bank_files(p.dir());
    EXPECT_FALSE(r.ok()) << c.xml;
    EXPECT_FALSE(r.written);
    ASSERT_NE(r.compile.failure(), nullptr);
    const auto file = p.dir() / (c.params ? "ParGen.xml" : "EtherNetIP_Master_Rules.xml");
    EXPECT_EQ(r.compile.failure()->file, file.string());
    EXPECT_EQ(r.compile.failure()->line, c.line) << c.xml;
    const std::string m = image::failure_message(r, table);
    EXPECT_EQ(m.find("Error! The file is not a valid XML document: " + file.string()), 0u) << m;
    EXPECT_EQ(testing_support::read_bytes(p.bank1()), "old 1");
    EXPECT_FALSE(std::filesystem::exists(p.bank2()));
  }
}

// A directory where a project file should be is reported as Unreadable, not as missing.
TEST(BankFiles, ProjectFileThatIsADirectoryIsUnreadable) {
  Project p;
  std::filesystem::create_directory(p.dir() / "EtherNetIP_Master_Rules.xml");
  const image::CompileResult r = p.compile();
  EXPECT_FALSE(r.ok());
  ASSERT_NE(r.failure(), nullptr);
  EXPECT_EQ(r.failure()->status, common::XmlLoad::Status::Unreadable);
}

// ---- Telling the user ---------------------------------------------------------

TEST(BuildReport, ErrorWarningOrNothing) {
  // report_build returns true on success, with or without a warning, and false on failure. It
  // shows nothing on plain success, one warning when rules were cut and one error when the build
  // failed.
  lang::LangTable table;
  {
    Project p;
    common::RecordingMessenger m;
    EXPECT_TRUE(image::report_build(image::build_bank_files(p.dir()), table, m));
    EXPECT_TRUE(m.log.empty());
  }
  {
    Project p;
    p.rules(rules(std::vector<std::string>(11, full_row())));
    common::RecordingMessenger m;
    EXPECT_TRUE(image::report_build(image::build_bank_files(p.dir()), table, m));
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].kind, common::RecordingMessenger::Entry::Kind::Warning);
    EXPECT_EQ(m.log[0].text, std::string("Warning!! Only the first 10 enabled EtherNet/IP "
                                         "connections have been compiled into the "
                                         "device image. Enabled connections in the file: 11"));
    // A language file's text replaces the English one.
    table.apply_text("STR1040 = Nur 10 Verbindungen:");
    common::RecordingMessenger m2;
    image::report_build(image::build_bank_files(p.dir()), table, m2);
    ASSERT_EQ(m2.log.size(), 1u);
    // The shown text is the entry 1040 string with the enabled count appended directly, with no
    // space.
    EXPECT_EQ(m2.log[0].text, "Nur 10 Verbindungen:11");
  }
  {
    Project p;
    // An unclosed root makes ParGen.xml malformed, so the build fails and the error names that
    // file.
    p.params("<Par_Gen>");
    common::RecordingMessenger m;
    EXPECT_FALSE(image::report_build(image::build_bank_files(p.dir()), table, m));
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].kind, common::RecordingMessenger::Entry::Kind::Error);
    EXPECT_NE(m.log[0].text.find("ParGen.xml"), std::string::npos);
  }
}

}  // namespace
