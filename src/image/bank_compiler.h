#pragma once
// Compiles a project's communication parameters and EtherNet/IP connection
// rules into the two device images and writes them as bin/bank1.bin and
// bin/bank2.bin of the project directory.
#include <array>
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>
#include <string_view>

#include "common/file_io.h"
#include "common/project_xml.h"
#include "image/bank_layout.h"
#include "common/project_files.h"

namespace image {

namespace fs = std::filesystem;

inline constexpr const char* kParamsFileName = common::kParGenFile;
inline constexpr const char* kRulesFileName = common::kEtherNetIPRulesFile;
inline constexpr const char* kBinDirName = common::kBinDirName;
inline constexpr const char* kBank1FileName = common::kBank1File;
inline constexpr const char* kBank2FileName = common::kBank2File;
// Beside the bank files while they are replaced; left behind by an
// interrupted compile, it tells that the pair may not belong together.
inline constexpr const char* kPairMarkerFileName = ".bank-pair.incomplete";

// The files the compiler reads and writes, joined to a project directory.
struct ProjectPaths {
  fs::path params;       // ParGen.xml
  fs::path rules;        // EtherNetIP_Master_Rules.xml
  fs::path bin;          // bin
  fs::path bank1;        // bin/bank1.bin
  fs::path bank2;        // bin/bank2.bin
  fs::path pair_marker;  // bin/.bank-pair.incomplete
};
ProjectPaths project_paths(const fs::path& project_dir);

struct DeviceImage {
  Bank1 bank1{};
  Bank2 bank2{};
};

// Octets of a dotted address text; `valid` is false when any octet text was
// not a number in 0..255 (that octet is then 0).
struct IpOctets {
  std::array<std::uint8_t, 4> octet{};
  bool valid = true;
};
IpOctets Parse_IP_Octets(std::string_view text);

// Address stored for an enabled rule whose IP_Address attribute is missing,
// empty or blank: the connection editor treats an empty address and a missing
// one alike (both load as an empty cell), so both compile to the same
// "no address" marker.
inline constexpr std::array<std::uint8_t, 4> kNoAddress = {255, 255, 255, 255};

struct CompileResult {
  DeviceImage image;
  // How each project file was read: Ok, Missing (fallbacks apply, not an
  // error), Malformed or Unreadable (the compile failed).
  common::XmlLoad params;
  common::XmlLoad rules;
  // Enabled rules in the rules file, and how many of them bank 2 holds. Bank 2
  // has ten slots; further enabled rules are left out and the count and the
  // totals of bank 1 describe only the compiled ones.
  int enabled_rules = 0;
  int compiled_rules = 0;

  // False when a project file exists but could not be read or is not
  // well-formed XML; the image must then not be written.
  bool ok() const;
  // The first failed load (ParGen.xml before the rules file), or nullptr.
  const common::XmlLoad* failure() const;
  bool rules_cut() const { return enabled_rules > compiled_rules; }
};

// Compiles already parsed documents; a null document stands for a missing file.
// Sets image, enabled_rules and compiled_rules of `out`.
void compile_documents(const pugi::xml_document* params, const pugi::xml_document* rules,
                       CompileResult& out);

// Reads ParGen.xml and EtherNetIP_Master_Rules.xml of `project_dir` and
// compiles them. Missing files, elements and attributes and texts that are not
// numbers take their fallbacks silently.
CompileResult Compile_Device_Image(const fs::path& project_dir);

struct BankWriteResult {
  common::WriteResult bank1;
  common::WriteResult bank2;
  bool ok() const { return bank1.ok && bank2.ok; }
  // The first failed write (bank 1 before bank 2), or nullptr.
  const common::WriteResult* failure() const;
};

// Writes bank 1 and bank 2 into `project_dir`/bin as one set: both new images
// are written to temporaries before either old file is replaced, so a failure
// while writing leaves the old pair; a marker kept while the two are replaced
// tells when an interruption left a mixed pair (bank_pair_state). A missing
// bin directory is created (one level). Each result names its file and, on
// failure, the reason.
BankWriteResult Write_Bank_Files(const fs::path& project_dir, const DeviceImage& image);

// Compile followed, when the compile succeeded, by the write: what the main
// window's Update Device step does before it opens the update dialog.
// Whether the bank files of `project_dir` come from one compile: Interrupted
// when a compile was interrupted between replacing the two; a compile in
// progress is waited for when `wait` is set.
common::SetState bank_pair_state(const fs::path& project_dir, bool wait = true);

struct BuildResult {
  CompileResult compile;
  // The pair on disk before this build was left mixed by an interrupted
  // compile (the write, when it succeeded, replaced it).
  bool was_interrupted = false;
  bool written = false;  // whether the write was attempted
  BankWriteResult write;
  bool ok() const { return compile.ok() && written && write.ok(); }
};
BuildResult build_bank_files(const fs::path& project_dir);

}  // namespace image
