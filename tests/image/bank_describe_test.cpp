/*
 * Checks the text that describe_bank1, describe_bank2 and describe_bank_files produce for compiled
 * and deliberately damaged device images, and how read_bank_files reports missing or wrong-sized
 * bank files. Images come from a temporary Project compiled in process. Damaged ones are written
 * back to the project's bank files and read again, so the describer's file path is exercised too.
 * Every assertion is a substring search, so the expected fragments pin down labels, column spacing
 * and number formats exactly.
 */
#include "image/bank_describe.h"

#include <gtest/gtest.h>

#include "image/bank_compiler.h"
#include "image_fixture.h"
#include "support/temp_dir.h"

using image_test::full_row;
using image_test::par_gen;
using image_test::Project;
using image_test::rules;
namespace b1 = image::b1;

namespace {

// A fragment that ends in a newline also checks that nothing follows the value on its line.
bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

image::DeviceImage example_image() {
  Project p;
  p.params(par_gen({{"EtherNetIP_Master_IP1", "10"},
                    {"EtherNetIP_Master_IP2", "1"},
                    {"EtherNetIP_Master_IP3", "2"},
                    {"EtherNetIP_Master_IP4", "3"},
                    {"EtherNetIP_Master_EN_GAT", "1"},
                    {"EtherNetIP_Master_GAT1", "10"},
                    {"EtherNetIP_Master_GAT2", "1"},
                    {"EtherNetIP_Master_GAT3", "2"},
                    {"EtherNetIP_Master_GAT4", "254"},
                    {"MODBUS_SLAVE_SERIAL", "0"},
                    {"MODBUS_SLAVE_BAUDRATE", "4"},
                    {"MODBUS_SLAVE_PARITY", "2"},
                    {"MODBUS_SLAVE_STOPBITS", "1"},
                    {"MODBUS_SLAVE_IDDEVICE", "17"},
                    {"MODBUS_SLAVE_READ_INPUT_REGISTER", "1"}}));
  p.rules(rules({full_row({{"IP_Address", "10.1.2.50"},
                           {"Num_Input", "10"},
                           {"Num_Output", "6"},
                           {"Start_Input", "4"},
                           {"Time_Poll", "250"}}),
                 full_row({{"Enable", "N"}}),
                 full_row({{"IP_Address", "10.1.2.51"},
                           {"Num_Input", "7"},
                           {"Num_Output", "2"},
                           {"Dim_Header_T_O", "3"},
                           {"Dim_Header_O_T", "9"},
                           {"Instance_T_O", "150"},
                           {"Connection_Point_O_T", "102"}})}));
  return p.compile().image;
}

TEST(BankInspect, DescribesTheCompiledFields) {
  const image::DeviceImage img = example_image();
  const std::string one = image::describe_bank1(img.bank1);
  // Each fragment pairs a bank 1 offset with its label and decoded value. The gateway appears
  // twice, at 0x030 and as the copy at 0x138.
  for (const char* part :
       {"0x00C  Modbus baud rate          19200 bit/s", "0x012  Modbus parity             2 (even)",
        "0x014  Modbus stop bits          2", "0x018  Modbus slave address      17",
        "0x028  IP address                10.1.2.3",
        "0x030  default gateway           10.1.2.254\n",
        "0x03A  option flags              0x0001: read with input-register functions",
        "0x061  serial interface          0x41 (RS232)", "0x074  total input bytes         17",
        "0x078  total output bytes        8", "0x138  copy of default gateway   10.1.2.254\n",
        "0x278  connections               2", "0x27C  bank 2 device address     0x68800 (428032)\n",
        ", matches the bytes", "other bytes                      all zero"})
    EXPECT_TRUE(has(one, part)) << part << "\n" << one;
  // An image compiled from this project must show no copy that differs from its source and no
  // field marked as unset.
  EXPECT_FALSE(has(one, "differs")) << one;
  EXPECT_FALSE(has(one, "not set")) << one;

  const std::string two = image::describe_bank2(img.bank2);
  // Slots are packed in order, so slot 1's input starts at offset 10 and its output at 6, the
  // sizes of slot 0. The header holds the T>O format in bits 0-2 and the O>T format from bit 3: 3
  // + (1 << 3) = 0x0B, and slot 0's defaults give 0 + (4 << 3) = 0x20.
  for (const char* part :
       {"slot 0  adapter 10.1.2.50\n", "input:  start 4, 10 bytes, at offset 0",
        "output: start 0, 6 bytes, at offset 0", "poll time 250 ms",
        "header 0x20: T>O format 0 (default), O>T format 4 (default)", "slot 1  adapter 10.1.2.51",
        "input:  start 0, 7 bytes, at offset 10", "output: start 0, 2 bytes, at offset 6",
        "T>O: instance 150, connection point 100", "O>T: instance 1, connection point 102",
        "header 0x0B: T>O format 3, O>T format 1\n", "slot 2  empty", "slot 9  empty"})
    EXPECT_TRUE(has(two, part)) << part << "\n" << two;
}

TEST(BankInspect, PointsOutWhatACompileNeverProduces) {
  // Each case damages one field of a fresh image and names the text expected in bank 1's, bank 2's
  // or the combined description; a null pointer skips that check. A damaged checksum still leaves
  // the banks agreeing, while a changed count or total shows only in the consistency part. Setting
  // byte kHeader + 1 yields stray bits 0x100, so the header is read as a little-endian 32-bit
  // value.
  struct Case {
    const char* what;
    void (*damage)(image::DeviceImage&);
    const char* bank1_text;  // expected in bank 1's description (or nullptr)
    const char* bank2_text;
    const char* consistency;
  } cases[] = {
      {"checksum", [](image::DeviceImage& i) { i.bank1[b1::kChecksum] ^= 1; },
       "does not match: the bytes sum to", nullptr, "agree"},
      {"stray byte", [](image::DeviceImage& i) { i.bank1[0x500] = 9; },
       "1 non-zero (should be zero), first at 0x500", nullptr, nullptr},
      {"copy", [](image::DeviceImage& i) { i.bank1[b1::kIpCopy] = 11; },
       "11.1.2.3 (differs from 0x028)", nullptr, nullptr},
      {"address", [](image::DeviceImage& i) { image::put_u32(i.bank1, b1::kBank2Address, 0x7000); },
       "(expected 0x68800)", nullptr, nullptr},
      {"count", [](image::DeviceImage& i) { image::put_u32(i.bank1, b1::kCount, 1); }, nullptr,
       nullptr, "mismatch: slots beyond the count are not empty"},
      {"total", [](image::DeviceImage& i) { image::put_u32(i.bank1, b1::kTotalInput, 99); },
       nullptr, nullptr, "mismatch: the slots hold 17 input bytes, bank 1 says 99"},
      {"header", [](image::DeviceImage& i) { i.bank2[image::slot::kHeader + 1] = 1; }, nullptr,
       "stray bits 0x100 (bits 6-31 should be zero)", nullptr},
  };
  for (const Case& c : cases) {
    image::DeviceImage img = example_image();
    c.damage(img);
    Project p;
    // Writing the damaged bytes to the bank files and reading them back makes describe_bank_files
    // see exactly the damaged image.
    testing_support::write_bytes(p.bank1(), std::string(img.bank1.begin(), img.bank1.end()));
    testing_support::write_bytes(p.bank2(), std::string(img.bank2.begin(), img.bank2.end()));
    const image::BankFiles files = image::read_bank_files(p.dir());
    ASSERT_TRUE(files.bank1.ok() && files.bank2.ok());
    const std::string text = image::describe_bank_files(files);
    // Bank texts are searched in the direct per-bank descriptions; the combined text is only
    // printed on failure.
    if (c.bank1_text) {
      EXPECT_TRUE(has(image::describe_bank1(img.bank1), c.bank1_text)) << c.what << "\n" << text;
    }
    if (c.bank2_text) {
      EXPECT_TRUE(has(image::describe_bank2(img.bank2), c.bank2_text)) << c.what << "\n" << text;
    }
    if (c.consistency) {
      EXPECT_TRUE(has(text, c.consistency)) << c.what << "\n" << text;
    }
  }
}

// A project without parameter or rule files still compiles. Its description flags the missing
// ParGen.xml and marks zeroed settings as not set.
TEST(BankInspect, ImageCompiledWithoutParametersSaysSo) {
  Project p;
  const std::string one = image::describe_bank1(p.compile().image.bank1);
  EXPECT_TRUE(has(one, "compiled without ParGen.xml")) << one;
  EXPECT_TRUE(has(one, "0x130  copy of IP address        0.0.0.0 (not set)")) << one;
  EXPECT_TRUE(has(one, "0x014  Modbus stop bits          0 (not set)")) << one;
  // 3346 is the checksum of this empty compile, the same figure the CLI test expects for a project
  // without files.
  EXPECT_TRUE(has(one, "checksum                  3346 (0xD12), matches the bytes")) << one;
}

// A size of 0 leaves the file unwritten, and any other size writes that many zero bytes. Bank 1
// must be 2048 bytes and bank 2 320 bytes.
TEST(BankInspect, ReadingTheFiles) {
  struct Case {
    std::size_t bank1_size;  // 0: missing
    std::size_t bank2_size;
    std::string problem1, problem2;
  } cases[] = {
      {0, 0, "bank1.bin: missing", "bank2.bin: missing"},
      {2048, 100, "", "bank2.bin: 100 bytes, expected 320"},
      {4096, 320, "bank1.bin: 4096 bytes, expected 2048", ""},
      {2047, 0, "bank1.bin: 2047 bytes, expected 2048", "bank2.bin: missing"},
  };
  for (const Case& c : cases) {
    Project p;
    if (c.bank1_size) testing_support::write_bytes(p.bank1(), std::string(c.bank1_size, '\0'));
    if (c.bank2_size) testing_support::write_bytes(p.bank2(), std::string(c.bank2_size, '\0'));
    const image::BankFiles f = image::read_bank_files(p.dir());
    const std::string p1 = f.bank1.problem(), p2 = f.bank2.problem();
    EXPECT_EQ(f.bank1.ok(), c.problem1.empty());
    EXPECT_EQ(f.bank2.ok(), c.problem2.empty());
    // When no problem is expected, searching for the empty string matches any text, so only ok()
    // decides that case.
    EXPECT_TRUE(has(p1, c.problem1)) << p1;
    EXPECT_TRUE(has(p2, c.problem2)) << p2;
    // What is readable is still described; the consistency check needs both.
    const std::string text = image::describe_bank_files(f);
    EXPECT_EQ(has(text, "bank1.bin (2048 bytes)"), f.bank1.ok());
    EXPECT_EQ(has(text, "bank2.bin (320 bytes)"), f.bank2.ok());
    EXPECT_EQ(has(text, "consistency"), f.bank1.ok() && f.bank2.ok());
  }
}

}  // namespace
