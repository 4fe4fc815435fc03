// update: the Update Device step and the update dialog's Execute Update
// Firmware in one command: compile and write the banks, test that the
// converter answers, write Ethernet_Update.xml and run the updater.
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "cli/commands.h"
#include "common/file_io.h"
#include "common/int_conv.h"
#include "image/bank_compiler.h"
#include "image/image_messages.h"
#include "lang/file_messages.h"
#include "lang/lang_table.h"
#include "common/program_launcher.h"
#include "update/icmp_echo.h"
#include "update/send_ping.h"
#include "update/update_constants.h"
#include "update/updater_launch.h"
#include "update/update_lock.h"
#include "update/updater_params.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

// Used for the usage error and also as the registered command's usage.
const char* const kUsage =
    "update PROJECT_DIR --address A.B.C.D [--option 0|1|2] [--no-read-back] "
    "[--program-dir DIR] [--no-wait]";

// Defaults: firmware and configuration, read-back on, waiting for a busy program folder. An empty
// program_dir means the executable's directory.
struct Arguments {
  fs::path project_dir;
  std::string address;
  int option = update::kOptionFirmwareAndConfiguration;
  bool read_back = true;
  bool wait = true;
  std::optional<fs::path> program_dir;
};

// Absolute and without a trailing separator, as the configurator keeps its
// directories (the updater reads these paths from another working directory).
fs::path directory_path(const fs::path& p) {
  // If absolute fails, the path is used as given. A trailing separator survives lexically_normal
  // as an empty file name, so "/data/proj/" becomes "/data/proj"; a bare root has no relative path
  // and is kept.
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  abs = abs.lexically_normal();
  if (abs.has_relative_path() && abs.filename().empty()) abs = abs.parent_path();
  return abs;
}

// The directory that holds this executable.
std::optional<fs::path> own_directory() {
  std::error_code ec;
  // /proc/self/exe exists only on Linux; elsewhere read_symlink sets ec, nullopt is returned, and
  // run_update asks for --program-dir.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe.parent_path();
}

// Returns false on any usage error, and run_update then prints kUsage; a and its defaults are only
// partly filled in that case.
bool parse_arguments(const std::vector<std::string>& in, Arguments& a) {
  std::vector<std::string> args = in;
  std::string address, option, program_dir;
  bool has_address = false, has_option = false, has_program_dir = false;
  if (!take_option(args, "--address", address, has_address) ||
      !take_option(args, "--option", option, has_option) ||
      !take_option(args, "--program-dir", program_dir, has_program_dir))
    return false;
  a.read_back = !take_flag(args, "--no-read-back");
  a.wait = !take_flag(args, "--no-wait");
  // --address is required, and exactly one argument, PROJECT_DIR, must remain; it may not start
  // with '-', so a leftover unknown option is rejected.
  if (!has_address || args.size() != 1 || args[0].empty() || args[0][0] == '-') return false;
  a.project_dir = args[0];
  a.address = address;
  if (has_option) {
    const std::optional<std::int32_t> v = common::parse_int(option);
    // Text that is not a number fails parse_int; numbers outside kOptionFirmwareAndConfiguration
    // to kOptionConfiguration (0 to 2 in the help) are refused.
    if (!v || *v < update::kOptionFirmwareAndConfiguration || *v > update::kOptionConfiguration)
      return false;
    a.option = *v;
  }
  if (has_program_dir) {
    // An empty --program-dir is refused rather than read as the current directory.
    if (program_dir.empty()) return false;
    a.program_dir = fs::path(program_dir);
  }
  return true;
}

int run_update(const std::vector<std::string>& in, std::ostream& out, std::ostream& err) {
  Arguments a;
  if (!parse_arguments(in, a)) {
    err << "Usage: cf40710-cli " << kUsage << "\n";
    return 2;
  }
  const lang::LangTable texts;

  // Check both directories before anything is written.
  const fs::path project_dir = directory_path(a.project_dir);
  // The error names the path as the user gave it, not the absolute form.
  if (!common::is_directory(project_dir)) {
    err << "cf40710-cli: no project directory " << a.project_dir.string() << "\n";
    return 1;
  }
  std::optional<fs::path> program_dir = a.program_dir;
  // --program-dir wins over the executable's own directory.
  if (!program_dir) program_dir = own_directory();
  if (!program_dir) {
    err << "cf40710-cli: cannot tell the directory of this program; give --program-dir\n";
    return 1;
  }
  const fs::path dir_program = directory_path(*program_dir);
  if (!common::is_directory(dir_program)) {
    err << "cf40710-cli: no program directory " << program_dir->string() << "\n";
    return 1;
  }

  // One update per program folder, from the compile to the updater's end.
  common::FileLock lock;
  common::WriteResult lock_failure;
  // lock is declared before every later step, so it lives until run_update returns, past the
  // updater's end. With wait set, the callback prints the waiting text; with --no-wait a held
  // folder gives Busy at once.
  const update::FolderLock locked = update::lock_program_folder(
      lock, dir_program, a.wait, [&] { out << texts.text(update::kEntryUpdateWaits) << std::endl; },
      lock_failure);
  // Only Busy stops here; any other result goes on, including a folder where no lock file could be
  // made.
  if (locked == update::FolderLock::Busy) {
    err << texts.text(update::kEntryUpdateRunning) << dir_program.string() << "\n";
    return 1;
  }
  // A folder where no lock file can be made takes no parameter file either:
  // that write fails later and says so, as the update dialog does.

  // Update Device: the update never runs over missing or stale images.
  out << "Compiling " << project_dir.string() << " ..." << std::endl;
  // The banks are compiled before the updater files and the device are checked, so a compile
  // failure ends the command first.
  const image::BuildResult built = image::build_bank_files(project_dir);
  if (!built.ok()) {
    err << image::failure_message(built, texts) << "\n";
    return 1;
  }
  // A non-empty notice from the compile goes to standard error, but the update goes on.
  if (const std::string notice = image::notice_message(built.compile, texts); !notice.empty())
    err << notice << "\n";
  out << "Wrote " << built.write.bank1.file << " and " << built.write.bank2.file << std::endl;

  update::UpdaterParams params;
  params.option = a.option;
  params.read_back = a.read_back;
  // The MASTER folder under the program directory; missing_update_files uses params, including
  // option, to decide which maker's files must exist.
  params.dir_master = dir_program / "MASTER";
  params.active_project_dir = project_dir;

  // Execute Update Firmware: the maker's files, reachability test, parameter
  // file, updater.
  if (const auto missing = update::missing_update_files(dir_program, params); !missing.empty()) {
    err << update::missing_files_text(texts, missing) << "\n";
    return 1;
  }
  out << "Testing " << a.address << " ..." << std::endl;
  update::IcmpEchoClient echo;
  update::SteadyClock clock;
  // {} passes default ping settings; answered and attempts are reported only when it succeeds.
  const update::PingOutcome ping = update::Send_Ping(a.address, echo, clock, {});
  if (!ping.success) {
    const update::PingMessage m = update::ping_failure_message(ping);
    // A negative entry means there is no specific text, so the general check-the-address text is
    // shown; a system error detail follows on its own line.
    err << texts.text(m.entry >= 0 ? m.entry : update::kEntryCheckAddress) << "\n";
    if (!ping.error.empty()) err << "cf40710-cli: " << ping.error << "\n";
    return 1;
  }
  out << "The device answered " << ping.answered << " of " << ping.attempts << " echo requests"
      << std::endl;

  // The address goes into params only after the device answered, just before the parameter file is
  // written.
  params.device_address = a.address;
  out << "Writing " << update::parameter_file_path(dir_program).string() << " ..." << std::endl;
  // A failed write ends with status 1 here. This includes a program folder where no lock file
  // could be made.
  const common::WriteResult written = update::Compile_XML_Parameter_New_Boot(dir_program, params);
  if (!written.ok) {
    err << lang::write_error_text(written, texts) << "\n";
    return 1;
  }

  const fs::path updater = update::updater_program_path(dir_program);
  out << "Starting " << updater.string() << " ..." << std::endl;
  const common::LaunchResult run = update::launch_updater(updater);
  if (!run.started) {
    err << update::updater_not_started_text(texts, updater) << "\n";
    return 1;
  }
  // The updater outlived the wait limit; kProgramWaitMs is shown in whole seconds, so 150000 ms
  // prints as 150 s.
  if (!run.ended) {
    out << "Updater still running after " << common::kProgramWaitMs / 1000 << " s" << std::endl;
    err << "cf40710-cli: the updater has not finished; its outcome is unknown\n";
    return 1;
  }
  // A run that ended without an exit code is reported as ended by a signal.
  if (!run.exit_code) {
    out << "Updater ended without an exit code" << std::endl;
    err << "cf40710-cli: the updater was ended by a signal\n";
    return 1;
  }
  out << "Updater finished with exit code " << *run.exit_code << std::endl;
  if (*run.exit_code != 0) {
    err << "cf40710-cli: the updater reported a failure (exit code " << *run.exit_code << ")\n";
    return 1;
  }
  // Status 0 needs both the updater's exit code 0 and standard output still writable.
  return out.good() ? 0 : 1;
}

// Order 50 places update before table (60) in --help.
const Registrar kUpdate(
    {"update", kUsage,
     "Does what Update Device UDP followed by Execute Update Firmware does: compiles "
     "PROJECT_DIR into bin/bank1.bin and bin/bank2.bin, checks that the device maker's "
     "updater DIR/Ethernet_Update.exe and, when the firmware is transferred, the "
     "firmware file DIR/MASTER/Sim40710.sim exist (DIR is the program directory, by "
     "default the directory of cf40710-cli), sends ICMP echo requests to "
     "A.B.C.D for about five seconds at most, writes DIR/Ethernet_Update.xml and runs "
     "DIR/Ethernet_Update.exe in DIR, waiting up to 150 s for it. --option selects "
     "0 Firmware + Configuration (default), 1 Firmware, 2 Configuration; "
     "--no-read-back turns read-back off. One update runs at a time per program "
     "directory: while another holds it, the command says so and waits for it, or "
     "with --no-wait fails with status 1 at once. Each step is printed on standard output; "
     "a failure prints the update dialog's message on standard error and exits with "
     "status 1. Exit status 0 only when the updater ended with exit code 0.",
     run_update, 50});

}  // namespace

}  // namespace cli
