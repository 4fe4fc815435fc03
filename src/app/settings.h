#pragma once
#include <filesystem>
#include <string>

#include "common/file_io.h"

namespace app {

inline constexpr const char* kSettingsFileName = "Zozevoride.xml";
inline constexpr const char* kDefaultIpAddress = "192.168.2.205";
inline constexpr const char* kDefaultLanguage = "English";

// The configurator's own settings, kept beside the program.
struct ConfSettings {
  std::string Active_Project;
  std::string ipaddress = kDefaultIpAddress;
  std::string language = kDefaultLanguage;
  bool enable_internet = false;
  bool enable_update = false;
  bool enable_jump_field_tables = false;
  bool Double_Click_Auto_Size = false;
  bool operator==(const ConfSettings&) const = default;
};

// Reads Zozevoride.xml from `dir_program`. A missing or unparsable file gives
// the defaults; each value falls back on its own.
ConfSettings read_settings(const std::filesystem::path& dir_program);
ConfSettings parse_settings(std::string_view xml_text);

// The file's text, exactly as it is written.
std::string settings_document(const ConfSettings& s);
// Replaces Zozevoride.xml in `dir_program`.
common::WriteResult write_settings(const std::filesystem::path& dir_program, const ConfSettings& s);

}  // namespace app
