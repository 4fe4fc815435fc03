#pragma once
// The updater's parameter file Ethernet_Update.xml: what the configurator
// hands to the separate updater program.

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_io.h"

namespace update {

// Index of the dialog's update option list; any other value is "no selection".
inline constexpr int kOptionFirmwareAndConfiguration = 0;
inline constexpr int kOptionFirmware = 1;
inline constexpr int kOptionConfiguration = 2;

struct UpdaterParams {
  std::string device_address;  // the joined address fields, as they stand
  int option = kOptionFirmwareAndConfiguration;
  bool read_back = true;
  std::filesystem::path dir_master;          // MASTER beside the program (firmware file)
  std::filesystem::path active_project_dir;  // the configuration (bin/bank1.bin, bin/bank2.bin)
};

// Whether the option transfers the firmware file (options 0 and 1).
bool transfers_firmware(int option);

// <Dir_Program>/Ethernet_Update.xml and <Dir_Program>/Ethernet_Update.exe.
std::filesystem::path parameter_file_path(const std::filesystem::path& dir_program);
std::filesystem::path updater_program_path(const std::filesystem::path& dir_program);

// The file's text, exactly as it is written: root `Ethernet_Update` with the
// header elements, `Protections` and zero to three `Operation` elements
// (firmware, bank 1, bank 2 as the option selects).
std::string updater_parameter_document(const UpdaterParams& params);

// The files the hand-off relies on that must already be in place but do not
// exist: the updater program in `dir_program` and, when the option transfers
// the firmware, the firmware file in `params.dir_master`, in that order. Both
// come from the device's maker, not with this program.
std::vector<std::filesystem::path> missing_update_files(const std::filesystem::path& dir_program,
                                                        const UpdaterParams& params);

// Rebuilds the parameter file in `dir_program`, replacing any earlier one
// atomically. On failure the earlier file is left as it was.
common::WriteResult Compile_XML_Parameter_New_Boot(const std::filesystem::path& dir_program,
                                                   const UpdaterParams& params);

}  // namespace update
