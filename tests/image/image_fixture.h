/*
 * Builds the input files of a device-image compile and reads values back out of the compiled
 * banks. Free functions assemble ParGen and EtherNet/IP rule XML as plain strings. Project creates
 * a temporary project directory, writes those strings to the two file names the compiler reads,
 * and runs image::Compile_Device_Image on it. The remaining helpers decode a four-byte address or
 * a 16- or 32-bit field from Bank1 or from a numbered slot of Bank2. The files must be written
 * before compile(), which reads whatever the directory holds at that moment.
 */
#pragma once
// Small project directories for the image tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "image/bank_compiler.h"
#include "support/temp_dir.h"

namespace image_test {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// <Par_Gen><KEY>VALUE</KEY>...</Par_Gen> with the version comment after it.
inline std::string par_gen(const Attrs& values, const std::string& root = "Par_Gen") {
  std::string x = "<" + root + ">\n";
  // Each pair becomes one indented element, in the order given, with the value written exactly as
  // passed.
  for (const auto& [k, v] : values) x += "  <" + k + ">" + v + "</" + k + ">\n";
  return x + "</" + root + ">\n<!--SW_VERSION = 1.000-->\n";
}

inline std::string row(const Attrs& attrs) {
  std::string x = "  <row";
  // Each attribute is written as key="value" in the given order, and the row is closed as an empty
  // element.
  for (const auto& [k, v] : attrs) x += " " + k + "=\"" + v + "\"";
  return x + "/>\n";
}

inline std::string rules(const std::vector<std::string>& rows) {
  std::string x = "<EtherNetIP_Master_Access>\n";
  for (const auto& r : rows) x += r;
  return x + "</EtherNetIP_Master_Access>\n<!--SW_VERSION = 1.009-->\n";
}

// A rule as the connection editor saves it, enabled, with the given overrides.
inline std::string full_row(const Attrs& overrides = {}) {
  Attrs a = {{"Enable", "Y"},
             {"IP_Address", "192.168.1.10"},
             {"Start_Input", "0"},
             {"Num_Input", "8"},
             {"Start_Output", "0"},
             {"Num_Output", "4"},
             {"Time_Poll", "100"},
             {"Instance_T_O", "1"},
             {"Connection_Point_T_O", "100"},
             {"Instance_O_T", "1"},
             {"Connection_Point_O_T", "101"},
             {"Dim_Header_T_O", "Default"},
             {"Dim_Header_O_T", "Default"},
             {"Mnemonic", "adapter"}};
  // An override only replaces a key already in the defaults and keeps that key's position; an
  // override with an unknown key is dropped. For example, {{"Num_Input", "16"}} changes the fourth
  // attribute and leaves the other thirteen as they are.
  for (const auto& [k, v] : overrides)
    for (auto& [ak, av] : a)
      if (ak == k) av = v;
  return row(a);
}

// A project directory with its bin subdirectory inside a temporary directory.
class Project {
 public:
  // dir_ is built from tmp_, so tmp_ must be declared first; create_directories makes both the
  // directory with the blank in its name and its bin subdirectory.
  Project() : dir_(tmp_ / "Plant A") { std::filesystem::create_directories(dir_ / "bin"); }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path bank1() const { return dir_ / "bin" / "bank1.bin"; }
  std::filesystem::path bank2() const { return dir_ / "bin" / "bank2.bin"; }
  void params(const std::string& xml) const {
    testing_support::write_bytes(dir_ / "ParGen.xml", xml);
  }
  void rules(const std::string& xml) const {
    testing_support::write_bytes(dir_ / "EtherNetIP_Master_Rules.xml", xml);
  }
  image::CompileResult compile() const { return image::Compile_Device_Image(dir_); }

 private:
  // Declared before dir_ because members are initialised in declaration order and dir_'s
  // initializer reads this one.
  testing_support::TempDir tmp_;
  std::filesystem::path dir_;
};

// Prints the four bytes at at..at+3 as decimal numbers joined by dots, so at+3 must lie inside the
// bank.
inline std::string dotted(const image::Bank1& b, std::size_t at) {
  return std::to_string(b[at]) + "." + std::to_string(b[at + 1]) + "." + std::to_string(b[at + 2]) +
         "." + std::to_string(b[at + 3]);
}
inline std::string slot_ip(const image::Bank2& b, std::size_t n) {
  // Slot n begins n slot sizes into the bank; for n = 2 the address is read from bytes 2*kSlotSize
  // to 2*kSlotSize+3.
  const std::size_t at = n * image::kSlotSize;
  return std::to_string(b[at]) + "." + std::to_string(b[at + 1]) + "." + std::to_string(b[at + 2]) +
         "." + std::to_string(b[at + 3]);
}
inline std::uint16_t slot16(const image::Bank2& b, std::size_t n, std::size_t field) {
  // field is a byte offset inside the slot, added to the slot's start before the bank is read.
  return image::get_u16(b, n * image::kSlotSize + field);
}
inline std::uint32_t slot32(const image::Bank2& b, std::size_t n, std::size_t field) {
  return image::get_u32(b, n * image::kSlotSize + field);
}

}  // namespace image_test
