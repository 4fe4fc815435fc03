#pragma once
// The update dialog's rules without widgets: what it shows when opened, what
// it remembers, and the network update from reachability test to updater start.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/file_io.h"

#include "common/messages.h"
#include "lang/lang_table.h"
#include "update/icmp_echo.h"
#include "update/send_ping.h"
#include "update/updater_params.h"

namespace update {

// Update option and read-back choice, remembered for the run (never saved):
// option 0, read-back on at program start.
struct UpdateChoices {
  int option = kOptionFirmwareAndConfiguration;
  bool read_back = true;
  bool operator==(const UpdateChoices&) const = default;
};

// What `FormShow` puts into the controls.
struct FormValues {
  bool fill_address = false;                  // put `address_fields` into E_IP1..E_IP4
  std::array<std::string, 4> address_fields;  // otherwise the fields keep their texts
  int option = kOptionFirmwareAndConfiguration;
  bool read_back = true;
};

// Network mode: the remembered address fills the four fields when it is not
// empty and passes the shared dotted-address check (its trimmed part texts);
// the remembered option and read-back choice are selected.
FormValues network_form_values(const std::string& remembered_address,
                               const UpdateChoices& remembered);
// Serial mode: only the remembered option and read-back choice.
FormValues serial_form_values(const UpdateChoices& remembered);

// Serial mode's update button: remembers the choices, nothing else.
void remember_serial_update(UpdateChoices& remembered, int option, bool read_back);

// The dialog's input to a network update.
struct UpdateRequest {
  std::array<std::string, 4> address_fields;     // E_IP1..E_IP4 as they stand
  int option = kOptionFirmwareAndConfiguration;  // selected index; -1 for none
  bool read_back = true;
  // Bank files that could not be written when the dialog was opened. A
  // transfer that includes the configuration is then refused; the firmware
  // alone needs no bank file.
  std::vector<common::WriteResult> unwritten_banks;
};

// Whether the option transfers the bank files (options 0 and 2).
bool transfers_configuration(int option);

struct UpdateDirs {
  std::filesystem::path dir_program;
  std::filesystem::path dir_master;
  std::filesystem::path active_project_dir;
};

struct UpdateServices {
  EchoClient& echo;
  Clock& clock;
  ProcessEvents process_events;  // runs during the pauses; false stops the test
  common::Messenger& messenger;
  const lang::LangTable& lang;
  // Runs the updater program and waits for it (the shell's program launcher:
  // no parameters, normal window).
  std::function<void(const std::filesystem::path& program)> start_updater;
};

enum class UpdateResult {
  Busy,             // an update is already running (re-entered from the event callback)
  Stopped,          // the event callback stopped the test; nothing shown, nothing remembered
  NotFound,         // 1036 shown as a warning
  AddressError,     // 1037 shown as an error
  FilesMissing,     // 1042 with each missing file shown as an error; nothing else done
  FileNotWritten,   // 1108 with file and reason shown as an error; updater not started
  BanksNotWritten,  // the configuration was asked for but its bank files are not
                    // written: 1108 with each file and reason shown, nothing else done;
                    // or were left mixed by an interrupted compile: 1025 shown
  UpdaterStarted,   // parameter file written and the updater run
};

// Network mode's update button: refuses a configuration transfer over bank
// files that could not be written, and an update whose updater program or
// firmware file is missing (see missing_update_files); otherwise runs the reachability test; on
// failure shows its message and stops. On success remembers the joined address text, the option and
// the read-back choice, writes Ethernet_Update.xml beside the program and runs the updater, unless
// the file could not be written. The parameter file and the updater run under the program folder's
// update lock (update_lock.h): an update of the same folder that runs is waited for, with entry
// 1038 shown first.
UpdateResult run_network_update(const UpdateRequest& request, const UpdateDirs& dirs,
                                std::string& remembered_address, UpdateChoices& remembered,
                                UpdateServices& services);

}  // namespace update
