#pragma once
// Renders the two device images in words for support engineers: addresses
// dotted, numbers in decimal, header formats decoded, and what does not look
// like a compiled image (wrong checksum, stray bytes) pointed out.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "image/bank_layout.h"

namespace image {

std::string describe_bank1(std::span<const std::uint8_t, kBank1Size> bank1);
std::string describe_bank2(std::span<const std::uint8_t, kBank2Size> bank2);

// One bank file as found on disk.
struct BankFile {
  enum class Status { Ok, Missing, WrongSize, Unreadable };
  Status status = Status::Missing;
  std::filesystem::path file;
  std::size_t expected_size = 0;
  std::size_t actual_size = 0;  // for WrongSize
  std::string reason;           // for Unreadable
  std::string data;             // the bytes, for Ok
  bool ok() const { return status == Status::Ok; }
  // "<file>: missing", "<file>: 100 bytes, expected 2048", "<file>: <reason>"; empty when Ok.
  std::string problem() const;
};

struct BankFiles {
  BankFile bank1;
  BankFile bank2;
};
// Reads bin/bank1.bin and bin/bank2.bin of a project directory.
BankFiles read_bank_files(const std::filesystem::path& project_dir);

// Where bank 1's count and totals do not describe the slots of bank 2 (the
// two come from different compiles, or were changed); empty when they agree
// or when a file is not readable.
std::vector<std::string> pair_mismatches(const BankFiles& files);

// The description of every readable bank file, in file order.
std::string describe_bank_files(const BankFiles& files);

}  // namespace image
