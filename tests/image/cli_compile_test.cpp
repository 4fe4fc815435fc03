/*
 * Runs the command-line tool through a shell on temporary projects and checks its exit statuses
 * and which text goes to standard output or standard error. It also checks that the bank files the
 * tool writes equal an in-process Compile_Device_Image of the same directory. Exit status 0 means
 * success, 1 a failed compile or inspection, and 2 a usage error.
 */
#include <gtest/gtest.h>

#include "image_fixture.h"
#include "support/temp_dir.h"

using image_test::full_row;
using image_test::par_gen;
using image_test::Project;
using image_test::rules;
using testing_support::read_bytes;
using testing_support::run_capture;
using testing_support::write_bytes;

namespace {

const std::string kCli = CF_CLI_PATH;

// Single quotes keep a path with spaces as one shell argument.
std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CliCompile, WritesTheBanksAsUpdateDeviceDoes) {
  Project p;
  p.params(par_gen({}));
  // The disabled middle row is skipped, so the tool reports 2 connections.
  p.rules(rules({full_row(), full_row({{"Enable", "N"}}), full_row()}));
  std::string out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>&1", out), 0) << out;
  EXPECT_TRUE(has(out, "2 connections")) << out;
  const image::CompileResult r = image::Compile_Device_Image(p.dir());
  EXPECT_EQ(read_bytes(p.bank1()), std::string(r.image.bank1.begin(), r.image.bank1.end()));
  EXPECT_EQ(read_bytes(p.bank2()), std::string(r.image.bank2.begin(), r.image.bank2.end()));
  // The tool prints the checksum in decimal, matching the u32 read from bank 1 of the in-process
  // compile.
  EXPECT_TRUE(
      has(out, "checksum " + std::to_string(image::get_u32(r.image.bank1, image::b1::kChecksum))));
}

TEST(CliCompile, ProjectWithoutFilesGivesTheKnownChecksum) {
  Project p;
  std::string out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()), out), 0);
  EXPECT_TRUE(has(out, "0 connections, checksum 3346")) << out;
  // With no rules every slot is empty, so bank 2 is 320 zero bytes.
  EXPECT_EQ(read_bytes(p.bank2()), std::string(320, '\0'));
}

TEST(CliCompile, MoreThanTenRulesCompileWithANotice) {
  Project p;
  p.rules(rules(std::vector<std::string>(12, full_row())));
  std::string out, err_only;
  // "2>&1 >/dev/null" captures only standard error, so the notice must appear there. The second
  // run keeps only standard output, where the summary counts the 10 accepted connections.
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>&1 >/dev/null", err_only), 0);
  EXPECT_TRUE(has(err_only, "Only the first 10 enabled EtherNet/IP connections")) << err_only;
  EXPECT_TRUE(has(err_only, "Enabled connections in the file: 12")) << err_only;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>/dev/null", out), 0);
  EXPECT_TRUE(has(out, "10 connections")) << out;
}

TEST(CliCompile, Failures) {
  std::string out;
  {  // Malformed project file: exit 1, message on standard error, nothing written.
    Project p;
    // The row element is never closed, so the parser rejects the file and reports its path with a
    // line and column.
    p.rules("<EtherNetIP_Master_Access><row></EtherNetIP_Master_Access>");
    EXPECT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>&1", out), 1);
    EXPECT_TRUE(has(out, "Error! The file is not a valid XML document: " +
                             (p.dir() / "EtherNetIP_Master_Rules.xml").string() +
                             " (line 1, column"))
        << out;
    EXPECT_FALSE(std::filesystem::exists(p.bank1()));
    // With standard error discarded nothing remains, so the error is written only to standard
    // error.
    EXPECT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>/dev/null", out), 1);
    EXPECT_EQ(out, "");
  }
  {  // bin is a file.
    Project p;
    // Replacing the bin directory with a plain file makes writing bank1.bin fail.
    std::filesystem::remove(p.dir() / "bin");
    write_bytes(p.dir() / "bin", "x");
    EXPECT_EQ(run_capture(kCli + " compile " + quoted(p.dir()) + " 2>&1", out), 1);
    EXPECT_TRUE(has(out, "Error! The file could not be written: " + p.bank1().string() + " ("))
        << out;
  }
  {  // No such project directory, and usage errors.
    testing_support::TempDir tmp;
    EXPECT_EQ(run_capture(kCli + " compile " + quoted(tmp / "none") + " 2>&1", out), 1);
    EXPECT_TRUE(has(out, "no project directory")) << out;
    EXPECT_FALSE(std::filesystem::exists(tmp / "none"));
    // Giving no directory argument and giving two arguments are both usage errors, with exit
    // status 2.
    EXPECT_EQ(run_capture(kCli + " compile 2>/dev/null", out), 2);
    EXPECT_EQ(run_capture(kCli + " compile a b 2>/dev/null", out), 2);
  }
}

TEST(CliInspect, DescribesTheWrittenBanks) {
  Project p;
  p.params(par_gen({{"MODBUS_SLAVE_BAUDRATE", "8"}}));
  p.rules(rules({full_row({{"IP_Address", "172.16.0.9"}, {"Dim_Header_O_T", "9"}})}));
  std::string out;
  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()), out), 0);
  ASSERT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()), out), 0);
  EXPECT_TRUE(has(out, "230400 bit/s")) << out;
  EXPECT_TRUE(has(out, "slot 0  adapter 172.16.0.9")) << out;
  // Dim_Header_O_T 9 shows as O>T format 1, so the header is 1 << 3 = 0x08 with the default T>O
  // format 0.
  EXPECT_TRUE(has(out, "header 0x08: T>O format 0 (default), O>T format 1")) << out;
  EXPECT_TRUE(has(out, "bank 1 and bank 2 agree: 1 connections, 8 input bytes, 4 output bytes"))
      << out;
}

TEST(CliInspect, MissingOrWrongSizedBanks) {
  std::string out;
  Project p;
  std::filesystem::remove(p.dir() / "bin");
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>&1", out), 1);
  EXPECT_TRUE(has(out, p.bank1().string() + ": missing")) << out;
  EXPECT_TRUE(has(out, p.bank2().string() + ": missing")) << out;

  ASSERT_EQ(run_capture(kCli + " compile " + quoted(p.dir()), out), 0);
  write_bytes(p.bank2(), std::string(321, '\0'));
  std::string err_only;
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>&1 >/dev/null", err_only), 1);
  // Only the wrong-sized bank 2 is reported on standard error, prefixed with the tool name.
  EXPECT_EQ(err_only, "cf40710-cli: " + p.bank2().string() + ": 321 bytes, expected 320\n");
  // Bank 1 is still described on standard output.
  EXPECT_EQ(run_capture(kCli + " inspect " + quoted(p.dir()) + " 2>/dev/null", out), 1);
  EXPECT_TRUE(has(out, "checksum                  3346")) << out;
}

}  // namespace
