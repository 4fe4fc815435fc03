/*
 * Builds the updater's parameter document with pugixml and either returns its text or saves it
 * beside the program. build_document writes fixed header elements, then one Operation per target
 * the option selects, in order: firmware for options 0 and 1, then bank 1 and bank 2 for options 0
 * and 2. append_operation writes the same element list for every target and varies only the file,
 * start address, bank type, CSS write and go-to-application flag. missing_update_files lets the
 * session refuse an update before any test or write when a file it needs is absent.
 */
#include "update/updater_params.h"

#include <pugixml.hpp>

#include "common/file_io.h"
#include "common/project_xml.h"
#include "update/update_constants.h"
#include "common/project_files.h"

namespace update {

namespace {

// Picks the file path and start address of one Operation.
enum class Target { Firmware, Bank1, Bank2 };

void append_operation(pugi::xml_node operations, Target target, const UpdaterParams& p) {
  namespace fs = std::filesystem;
  const char* read_back = p.read_back ? "1" : "0";
  std::string file;
  const char* start_address = "";
  // These defaults are the bank operations' values; the Firmware case overrides all four.
  const char* bank_type = "2";
  const char* write_css = "0";
  const char* go_to_app_after = "0";
  switch (target) {
    case Target::Firmware:
      file = (p.dir_master / kFirmwareFileName).string();
      start_address = "0x8000";
      bank_type = "1";
      write_css = "1";
      // Firmware alone ends the list, so the converter starts its application.
      go_to_app_after = p.option == kOptionFirmware ? "1" : "0";
      break;
    case Target::Bank1:
      file = (p.active_project_dir / common::kBinDirName / common::kBank1File).string();
      start_address = "0x07000";
      break;
    case Target::Bank2:
      file = (p.active_project_dir / common::kBinDirName / common::kBank2File).string();
      start_address = "0x68800";
      // When banks are sent, bank 2 is always the last Operation, so it sets go-to-application.
      // With option 0 the firmware before it keeps 0, because option 0 is not kOptionFirmware.
      go_to_app_after = "1";
      break;
  }

  // Every element is written for every target, in fixed order and empty where unused, so the
  // Operations differ only in their values.
  pugi::xml_node op = operations.append_child("Operation");
  using common::append_text_element;
  append_text_element(op, "Ope_Protection_Enabled", "");
  append_text_element(op, "Ope_GoToBoot_Before", "0");
  append_text_element(op, "Ope_GoToApp_Before", "0");
  append_text_element(op, "Ope_IP_Address", "");
  append_text_element(op, "Ope_Port", "2008");
  append_text_element(op, "Ope_Port_Sec", "2007");
  append_text_element(op, "Ope_Erase_Memory", "0");
  append_text_element(op, "Ope_FileName", file);
  append_text_element(op, "Ope_Start_Address", start_address);
  append_text_element(op, "Ope_Memory_Type", "0");
  append_text_element(op, "Ope_Bank_Type", bank_type);
  append_text_element(op, "Ope_Read_Back", read_back);
  append_text_element(op, "Ope_Write_CSS", write_css);
  append_text_element(op, "Ope_Address_CSS", "0x07A00");
  append_text_element(op, "Ope_Command_CSS", "0x02");
  append_text_element(op, "Ope_Write_Internal_Data", "0");
  append_text_element(op, "Ope_WID_Address", "0x07810");
  append_text_element(op, "Ope_WID_Command", "0x02");
  append_text_element(op, "Ope_WID_Data", "0x00, 0x00, 0x00, 0x01");
  append_text_element(op, "Ope_GoToApp_After", go_to_app_after);
}

void build_document(pugi::xml_document& doc, const UpdaterParams& p) {
  using common::append_text_element;
  pugi::xml_node root = common::start_project_document(doc, "Ethernet_Update", nullptr);
  append_text_element(root, "Version", "1000");
  append_text_element(root, "Title", std::string(kMakerDisplayName) + kTitleTail);
  append_text_element(root, "IP_Address_Dev", p.device_address);
  append_text_element(root, "Application_Port", "10000");
  append_text_element(root, "Boot_Port", "2008");
  append_text_element(root, "Boot_Port_Sec", "2007");
  append_text_element(root, "Address_Protection", "0x07800");
  pugi::xml_node protections = root.append_child("Protections");
  append_text_element(protections, "Protection", kProtectionCode);
  pugi::xml_node operations = root.append_child("Operations");

  // Option 1 gives only the firmware operation, option 2 the two banks, and option 0 all three.
  // Any other value, such as -1 for no selection, leaves Operations empty.
  const bool firmware = transfers_firmware(p.option);
  const bool banks =
      p.option == kOptionFirmwareAndConfiguration || p.option == kOptionConfiguration;
  if (firmware) append_operation(operations, Target::Firmware, p);
  if (banks) {
    append_operation(operations, Target::Bank1, p);
    append_operation(operations, Target::Bank2, p);
  }
}

}  // namespace

bool transfers_firmware(int option) {
  return option == kOptionFirmwareAndConfiguration || option == kOptionFirmware;
}

std::vector<std::filesystem::path> missing_update_files(const std::filesystem::path& dir_program,
                                                        const UpdaterParams& params) {
  // The updater program is always required and listed first. The firmware file is added only when
  // the option sends firmware, so option 2 checks one file.
  std::vector<std::filesystem::path> needed = {updater_program_path(dir_program)};
  if (transfers_firmware(params.option)) needed.push_back(params.dir_master / kFirmwareFileName);
  std::vector<std::filesystem::path> missing;
  for (const auto& f : needed)
    if (!common::exists(f)) missing.push_back(f);
  return missing;
}

std::filesystem::path parameter_file_path(const std::filesystem::path& dir_program) {
  return dir_program / kParameterFileName;
}

std::filesystem::path updater_program_path(const std::filesystem::path& dir_program) {
  return dir_program / kUpdaterProgramName;
}

// Gives the text of the same document Compile_XML_Parameter_New_Boot saves, without touching the
// disk.
std::string updater_parameter_document(const UpdaterParams& params) {
  pugi::xml_document doc;
  build_document(doc, params);
  return common::serialize_project_xml(doc);
}

common::WriteResult Compile_XML_Parameter_New_Boot(const std::filesystem::path& dir_program,
                                                   const UpdaterParams& params) {
  pugi::xml_document doc;
  build_document(doc, params);
  // The device address comes only from params.device_address, so the caller must set it before
  // this call; the session sets it after a successful reachability test.
  return common::save_project_xml(parameter_file_path(dir_program), doc);
}

}  // namespace update
