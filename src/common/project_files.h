#pragma once
// The fixed file set of a configuration: each file's name, and the paths of
// the whole set joined to a configuration directory.
#include <filesystem>
#include <string>

namespace common {

inline constexpr const char* kParGenFile = "ParGen.xml";
inline constexpr const char* kEtherNetIPRulesFile = "EtherNetIP_Master_Rules.xml";
inline constexpr const char* kSnmpTrapFile = "SNMP_Trap.xml";
inline constexpr const char* kCanRecFramesFile = "CAN_Rec_Frames.xml";
inline constexpr const char* kCanSendFramesFile = "CAN_Send_Frames.xml";
inline constexpr const char* kBacnetSetAccessFile = "BACnet_Slave_SetAccess.xml";
inline constexpr const char* kKnxSetAccessFile = "KNX_SetAccess.xml";
inline constexpr const char* kMqttSetTopicFile = "MQTT_Set_Topic.xml";
inline constexpr const char* kSdoServerFile = "SDO_Server_CANopen.xml";
inline constexpr const char* kSdoClientFile = "SDO_Client_CANopen.xml";
inline constexpr const char* kPdoFile = "PDO_CANopen.xml";
inline constexpr const char* kBinDirName = "bin";
inline constexpr const char* kBank1File = "bank1.bin";
inline constexpr const char* kBank2File = "bank2.bin";

struct ProjectFiles {
  std::filesystem::path ParGen;
  std::filesystem::path EtherNetIP_Master_Rules;
  std::filesystem::path SNMP_Trap;
  std::filesystem::path CAN_Rec_Frames;
  std::filesystem::path CAN_Send_Frames;
  std::filesystem::path BACnet_Slave_SetAccess;
  std::filesystem::path KNX_SetAccess;
  std::filesystem::path MQTT_Set_Topic;
  std::filesystem::path SDO_Server_CANopen;
  std::filesystem::path SDO_Client_CANopen;
  std::filesystem::path PDO_CANopen;
  std::filesystem::path Bin_Dir;
  std::filesystem::path Bank1;
  std::filesystem::path Bank2;
};

// Set_Files: the paths of the file set for a configuration directory (empty
// when none is active; the paths are then never used).
ProjectFiles make_files(const std::filesystem::path& active_project_dir);

// The directory of configuration `name`: `dir_projects`, a separator, then the
// name as it stands. Unlike fs::path's operator/, an absolute name cannot
// replace `dir_projects`, so a name always resolves below it.
std::filesystem::path project_dir(const std::filesystem::path& dir_projects,
                                  const std::string& name);

}  // namespace common
