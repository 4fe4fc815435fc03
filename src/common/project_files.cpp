/*
 * Builds the paths of a configuration's file set by joining each fixed file name to one directory,
 * and forms a configuration directory from its name by plain concatenation.
 */
#include "common/project_files.h"

namespace common {

// An empty dir leaves each path a bare relative file name.
ProjectFiles make_files(const std::filesystem::path& dir) {
  ProjectFiles f;
  f.ParGen = dir / kParGenFile;
  f.EtherNetIP_Master_Rules = dir / kEtherNetIPRulesFile;
  f.SNMP_Trap = dir / kSnmpTrapFile;
  f.CAN_Rec_Frames = dir / kCanRecFramesFile;
  f.CAN_Send_Frames = dir / kCanSendFramesFile;
  f.BACnet_Slave_SetAccess = dir / kBacnetSetAccessFile;
  f.KNX_SetAccess = dir / kKnxSetAccessFile;
  f.MQTT_Set_Topic = dir / kMqttSetTopicFile;
  f.SDO_Server_CANopen = dir / kSdoServerFile;
  f.SDO_Client_CANopen = dir / kSdoClientFile;
  f.PDO_CANopen = dir / kPdoFile;
  f.Bin_Dir = dir / kBinDirName;
  // The banks sit below Bin_Dir, so for dir "/p/A" they are "/p/A/bin/bank1.bin" and
  // "/p/A/bin/bank2.bin".
  f.Bank1 = f.Bin_Dir / kBank1File;
  f.Bank2 = f.Bin_Dir / kBank2File;
  return f;
}

std::filesystem::path project_dir(const std::filesystem::path& dir_projects,
                                  const std::string& name) {
#ifdef _WIN32
  return std::filesystem::path(dir_projects.native() + L'\\' +
                               std::filesystem::path(name).native());
#else
  return std::filesystem::path(dir_projects.native() + '/' + name);
#endif
}

}  // namespace common
