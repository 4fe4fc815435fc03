// check PROJECT_DIR: the validation the dialogs run on OK, applied to the stored project files.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/check_modules.h"
#include "cli/commands.h"
#include "common/file_io.h"
#include "lang/lang_table.h"
#include "params/param_checks.h"
#include "modules/ethernetip_check.h"
#include "modules/ethernetip_rules.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// One project file's check: the message its dialog would show (a failing
// check, or a file that exists but cannot be read), nothing when it would
// accept the stored data.
using FileCheck = std::optional<std::string> (*)(const fs::path& project_dir,
                                                 const lang::LangTable& texts);

struct CheckedFile {
  const char* name;  // the file's bare name, which starts its output line
  FileCheck check;
};

// Every project file with a validating dialog, in the order of the main window's steps.
const std::vector<CheckedFile>& file_checks() {
  static const std::vector<CheckedFile> checks = {
      {params::kParamFileName, params::check_project_params},
      {rules::kEtherNetIPRulesFile, rules::check_ethernetip_project},
  };
  return checks;
}

int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "Usage: cf40710-cli check PROJECT_DIR\n";
    return 2;
  }
  const fs::path dir = args[0];
  if (!common::is_directory(dir)) {
    err << "cf40710-cli: " << dir.string() << " is not a project directory\n";
    return 1;
  }
  const lang::LangTable texts;
  bool failed = false;
  for (const CheckedFile& f : file_checks()) {
    if (const std::optional<std::string> message = f.check(dir, texts)) {
      failed = true;
      out << f.name << ": " << *message << "\n";
    }
  }
  if (check_module_files(dir, texts, out)) failed = true;
  out.flush();
  return failed || !out.good() ? 1 : 0;
}

const Registrar kCheck({"check", "check PROJECT_DIR",
                        "Validates the project files as their dialogs do on OK, and writes "
                        "nothing: the communication parameters (ParGen.xml), the EtherNet/IP "
                        "connection table (EtherNetIP_Master_Rules.xml), then the module files "
                        "of the family's other products (CAN_Rec_Frames.xml, "
                        "CAN_Send_Frames.xml, SNMP_Trap.xml, BACnet_Slave_SetAccess.xml, "
                        "KNX_SetAccess.xml, MQTT_Set_Topic.xml, PDO_CANopen.xml, "
                        "SDO_Client_CANopen.xml, SDO_Server_CANopen.xml). A file that does not "
                        "exist is checked as its dialog would open it: default values, an "
                        "empty table.\n"
                        "Prints the message each dialog would show, one line per failing file "
                        "that starts with the file's name, a colon and a blank, including a "
                        "file that is not well-formed XML (with line, column and reason) or "
                        "cannot be read, and exits with 1; prints nothing and exits with 0 when "
                        "every dialog would accept its data. A PROJECT_DIR that is not a "
                        "directory is reported on standard error (exit 1).",
                        run_check, 20});

}  // namespace

}  // namespace cli
