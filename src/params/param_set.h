#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "common/project_xml.h"
#include "common/project_files.h"

namespace params {

// The communication parameter file of a project and its fixed layout.
inline constexpr const char* kParamFileName = common::kParGenFile;
inline constexpr const char* kRootName = "Par_Gen";
inline constexpr const char* kVersionComment = "SW_VERSION = 1.000";
// The EtherNet/IP port is not configurable: always shown and written as this.
inline constexpr const char* kPort = "44818";

// Items of the four drop-down lists, by index.
inline constexpr std::array<const char*, 2> kSerialItems = {"RS232", "RS485"};
inline constexpr std::array<int, 8> kBaudRates = {1200,  2400,  4800,  9600,
                                                  19200, 38400, 57600, 115200};
inline constexpr std::array<const char*, 3> kParityItems = {"NONE", "ODD", "EVEN"};
inline constexpr std::array<const char*, 2> kStopBitsItems = {"1 Stop Bits", "2 Stop Bits"};
inline constexpr int kDefaultBaudRateIndex = 7;  // 115200

// The twenty elements under the root, in the order they are written.
inline constexpr std::array<const char*, 20> kElementNames = {
    "EtherNetIP_Master_IP1",    "EtherNetIP_Master_IP2",
    "EtherNetIP_Master_IP3",    "EtherNetIP_Master_IP4",
    "EtherNetIP_Master_SM1",    "EtherNetIP_Master_SM2",
    "EtherNetIP_Master_SM3",    "EtherNetIP_Master_SM4",
    "EtherNetIP_Master_GAT1",   "EtherNetIP_Master_GAT2",
    "EtherNetIP_Master_GAT3",   "EtherNetIP_Master_GAT4",
    "EtherNetIP_Master_EN_GAT", "EtherNetIP_Master_Port",
    "MODBUS_SLAVE_SERIAL",      "MODBUS_SLAVE_BAUDRATE",
    "MODBUS_SLAVE_PARITY",      "MODBUS_SLAVE_STOPBITS",
    "MODBUS_SLAVE_IDDEVICE",    "MODBUS_SLAVE_READ_INPUT_REGISTER"};

// The parameter set of both converter sides, as the dialog holds it. Octet and
// slave-address fields are the texts as typed (no normalisation); list choices
// are item indices, where anything outside 0..count-1 (e.g. -1) means "no
// selection"; switches are bools. The member initialisers are the values used
// when the project has no parameter file.
struct ParamSet {
  std::array<std::string, 4> ip = {"192", "168", "0", "5"};       // EtherNetIP_Master_IP1..4
  std::array<std::string, 4> mask = {"255", "255", "255", "0"};   // EtherNetIP_Master_SM1..4
  std::array<std::string, 4> gateway = {"192", "168", "0", "1"};  // EtherNetIP_Master_GAT1..4
  bool gateway_enabled = false;                                   // EtherNetIP_Master_EN_GAT
  std::string port = kPort;  // EtherNetIP_Master_Port; informative, the writer always stores kPort
  int serial = 0;            // MODBUS_SLAVE_SERIAL, index into kSerialItems
  int baud_rate = kDefaultBaudRateIndex;  // MODBUS_SLAVE_BAUDRATE, index into kBaudRates
  int parity = 0;                         // MODBUS_SLAVE_PARITY, index into kParityItems
  int stop_bits = 0;                      // MODBUS_SLAVE_STOPBITS, index into kStopBitsItems
  std::string id_device = "10";           // MODBUS_SLAVE_IDDEVICE
  bool read_input_register = false;       // MODBUS_SLAVE_READ_INPUT_REGISTER
  bool operator==(const ParamSet&) const = default;
};

// Values for a project without a parameter file.
ParamSet file_absent_defaults();
// Fallbacks for elements missing from an existing file. They equal the
// file-absent values except that the read-input-register option is on.
ParamSet element_missing_defaults();

// `index` when it selects an item of a list of `count` items, otherwise -1
// (the list shows no selection, and that is what gets saved).
int list_index_for_save(int index, int count);

// The parameter file of a project directory.
std::filesystem::path param_file_path(const std::filesystem::path& project_dir);

// Outcome of loading the parameter file.
//  file.status Ok:      `values` read from the file, each missing or non-text
//                       element replaced by its element_missing_defaults() value.
//  file.status Missing: no file; `values` are file_absent_defaults().
//  Malformed/Unreadable: the file exists but cannot be used; `values` are
//                       file_absent_defaults() and must not be saved over the
//                       file. file.describe() gives "file (line, column): reason".
// List indices are kept as read, even outside their list.
struct LoadResult {
  ParamSet values;
  common::XmlLoad file;
  bool usable() const { return file.ok() || file.missing(); }
};

LoadResult load_params(const std::filesystem::path& file);
// Same rules on text already in memory; `name` is reported as the file name.
LoadResult parse_params(std::string_view xml_text, const std::string& name = {});

// The file's exact bytes for a parameter set: root Par_Gen with the twenty
// elements in kElementNames order, then the version comment; no declaration,
// UTF-8. Switches are "1"/"0", lists their list_index_for_save() in decimal,
// the port always kPort.
std::string params_document(const ParamSet& p);
// Replaces the file atomically with params_document(p). On failure the old file
// stays and the result names the file and the reason.
common::WriteResult save_params(const std::filesystem::path& file, const ParamSet& p);

}  // namespace params
