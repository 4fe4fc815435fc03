#include "update/update_session.h"

#include "lang/file_messages.h"

#include "image/bank_compiler.h"
#include "rules/address_checks.h"
#include "update/update_constants.h"
#include "update/updater_launch.h"
#include "update/update_lock.h"

namespace update {

FormValues network_form_values(const std::string& remembered_address,
                               const UpdateChoices& remembered) {
  FormValues v = serial_form_values(remembered);
  if (remembered_address.empty()) return v;
  rules::IpCheck check = rules::Check_IP_Address(remembered_address);
  if (check.valid) {
    v.fill_address = true;
    v.address_fields = check.parts;
  }
  return v;
}

FormValues serial_form_values(const UpdateChoices& remembered) {
  FormValues v;
  v.option = remembered.option;
  v.read_back = remembered.read_back;
  return v;
}

void remember_serial_update(UpdateChoices& remembered, int option, bool read_back) {
  remembered.option = option;
  remembered.read_back = read_back;
}

bool transfers_configuration(int option) {
  return option == kOptionFirmwareAndConfiguration || option == kOptionConfiguration;
}

UpdateResult run_network_update(const UpdateRequest& request, const UpdateDirs& dirs,
                                std::string& remembered_address, UpdateChoices& remembered,
                                UpdateServices& services) {
  // The test processes events, so the button can be pressed again meanwhile.
  static bool running = false;
  if (running) return UpdateResult::Busy;
  running = true;
  struct Reset {
    ~Reset() { running = false; }
  } reset;

  if (transfers_configuration(request.option) && !request.unwritten_banks.empty()) {
    std::string text;
    for (const common::WriteResult& w : request.unwritten_banks) {
      if (!text.empty()) text += "\n";
      text += lang::write_error_text(w, services.lang);
    }
    services.messenger.error(text);
    return UpdateResult::BanksNotWritten;
  }

  UpdaterParams params;
  params.option = request.option;
  params.read_back = request.read_back;
  params.dir_master = dirs.dir_master;
  params.active_project_dir = dirs.active_project_dir;
  // The maker's files are checked first: without them the test and the
  // parameter file would only lead to "could not be started".
  if (const auto missing = missing_update_files(dirs.dir_program, params); !missing.empty()) {
    services.messenger.error(missing_files_text(services.lang, missing));
    return UpdateResult::FilesMissing;
  }

  const std::string target = join_address(request.address_fields);
  PingOutcome ping = Send_Ping(target, services.echo, services.clock, services.process_events);
  if (!ping.success) {
    PingMessage m = ping_failure_message(ping);
    switch (m.kind) {
      case PingMessage::Kind::None:
        return UpdateResult::Stopped;
      case PingMessage::Kind::Warning:
        services.messenger.warning(services.lang.text(m.entry));
        return UpdateResult::NotFound;
      case PingMessage::Kind::Error:
        services.messenger.error(services.lang.text(m.entry));
        return UpdateResult::AddressError;
    }
  }

  remembered_address = target;
  remembered.option = request.option;
  remembered.read_back = request.read_back;

  // From here to the updater's end this update owns the program folder. A
  // folder where no lock file can be made takes no parameter file either:
  // that write then fails and says so.
  common::FileLock lock;
  common::WriteResult lock_failure;
  lock_program_folder_waiting(lock, dirs.dir_program, services.messenger, services.lang,
                              lock_failure);
  // A compile killed since the dialog opened may have left a mixed pair.
  if (transfers_configuration(request.option) &&
      image::bank_pair_state(dirs.active_project_dir) == common::SetState::Interrupted) {
    services.messenger.error(services.lang.text(kEntryBanksInterrupted) +
                             image::project_paths(dirs.active_project_dir).bin.string());
    return UpdateResult::BanksNotWritten;
  }

  params.device_address = target;
  common::WriteResult written = Compile_XML_Parameter_New_Boot(dirs.dir_program, params);
  if (!written.ok) {
    services.messenger.error(lang::write_error_text(written, services.lang));
    return UpdateResult::FileNotWritten;
  }
  if (services.start_updater) services.start_updater(updater_program_path(dirs.dir_program));
  return UpdateResult::UpdaterStarted;
}

}  // namespace update
