// gsdml, gsd, mib, ede, canopen-eds: the description-file writers.
#include <filesystem>
#include <ostream>

#include "cli/commands.h"
#include "common/file_io.h"
#include "descfiles/canopen_eds_writer.h"
#include "descfiles/ede_writer.h"
#include "descfiles/file_names.h"
#include "descfiles/gsd_writer.h"
#include "descfiles/gsdml_writer.h"
#include "descfiles/mib_writer.h"
#include "descfiles/save_flows.h"
#include "descfiles/text_file.h"
#include "lang/lang_table.h"
#include "project/project_store.h"

namespace cli {

namespace {

namespace fs = std::filesystem;
using descfiles::Outcome;

struct Parsed {
  fs::path project_dir;
  std::string out;  // second positional argument, when the command has one
  bool force = false;
};

// Positional arguments and --force; other options are taken by the caller first.
bool parse(std::vector<std::string> args, std::size_t positional, const std::string& usage,
           std::ostream& err, Parsed& p, int& status) {
  p.force = take_flag(args, "--force");
  bool bad = args.size() != positional;
  for (const auto& a : args)
    if (a.empty() || a[0] == '-') bad = true;
  if (bad) {
    err << "Usage: cf40710-cli " << usage << "\n";
    status = 2;
    return false;
  }
  p.project_dir = args[0];
  if (positional > 1) p.out = args[1];
  if (!common::is_directory(p.project_dir)) {
    err << "cf40710-cli: no project directory " << p.project_dir.string() << "\n";
    status = 1;
    return false;
  }
  return true;
}

bool target_free(const fs::path& target, bool force, std::ostream& err) {
  if (force || !common::exists(target)) return true;
  err << "cf40710-cli: " << target.string() << " exists; use --force to replace it\n";
  return false;
}

int finish(const Outcome& o, std::ostream& out, std::ostream& err) {
  if (!o.ok()) {
    const lang::LangTable texts;
    err << descfiles::outcome_message(o, texts) << "\n";
    return 1;
  }
  // A missing rules file is read as empty; say so, or the empty file is a puzzle.
  for (const fs::path& m : o.missing)
    err << "cf40710-cli: note: " << m.string()
        << " does not exist; the file holds none of its rules\n";
  out << o.path.string() << "\n";
  return out.good() ? 0 : 1;
}

const char* const kGsdmlUsage = "gsdml PROJECT_DIR [--user-part TEXT] [--out-dir DIR] [--force]";
const char* const kGsdUsage = "gsd PROJECT_DIR OUT [--force]";
const char* const kMibUsage = "mib PROJECT_DIR OUT [--force]";
const char* const kEdeUsage = "ede PROJECT_DIR OUT [--force]";
const char* const kEdsUsage = "canopen-eds PROJECT_DIR OUT [--force]";

int run_gsdml(const std::vector<std::string>& in, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = in;
  std::string user, dir;
  bool has_user = false, has_dir = false;
  if (!take_option(args, "--user-part", user, has_user) ||
      !take_option(args, "--out-dir", dir, has_dir)) {
    err << "Usage: cf40710-cli " << kGsdmlUsage << "\n";
    return 2;
  }
  Parsed p;
  int status = 0;
  if (!parse(args, 1, kGsdmlUsage, err, p, status)) return status;
  if (const std::string bad = descfiles::bad_file_name_char(user); !bad.empty()) {
    const lang::LangTable texts;
    err << texts.text(descfiles::kEntryGsdmlBadUserPart) << bad << "\n";
    return 1;
  }
  const fs::path out_dir = has_dir ? fs::path(dir) : p.project_dir;
  if (!common::is_directory(out_dir)) {
    err << "cf40710-cli: no directory " << out_dir.string() << "\n";
    return 1;
  }
  const fs::path target =
      out_dir /
      descfiles::compose_gsdml_name(user, descfiles::gsdml_fixed_part2(descfiles::stamp_time()));
  if (!target_free(target, p.force, err)) return 1;
  return finish(descfiles::write_gsdml_file(p.project_dir, target), out, err);
}

int run_gsd(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed p;
  int status = 0;
  if (!parse(args, 2, kGsdUsage, err, p, status)) return status;
  if (!common::exists(project::make_files(p.project_dir).ParGen)) {
    const lang::LangTable texts;
    err << texts.text(descfiles::kEntryGsdNoParameters) << "\n";
    return 1;
  }
  const fs::path target = descfiles::gsd_target_name(p.out);
  if (!target_free(target, p.force, err)) return 1;
  return finish(descfiles::write_gsd_file(p.project_dir, target), out, err);
}

int run_mib(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed p;
  int status = 0;
  if (!parse(args, 2, kMibUsage, err, p, status)) return status;
  const fs::path target = descfiles::mib_target_name(p.out);
  if (!target_free(target, p.force, err)) return 1;
  return finish(descfiles::write_mib_file(p.project_dir, target), out, err);
}

int run_ede(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed p;
  int status = 0;
  if (!parse(args, 2, kEdeUsage, err, p, status)) return status;
  fs::path dir = p.project_dir.lexically_normal();
  if (dir.filename().empty()) dir = dir.parent_path();
  const fs::path target = descfiles::ede_target_name(p.out);
  if (!target_free(target, p.force, err)) return 1;
  return finish(descfiles::write_ede_file(p.project_dir, dir.filename().string(), target), out,
                err);
}

int run_eds(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Parsed p;
  int status = 0;
  if (!parse(args, 2, kEdsUsage, err, p, status)) return status;
  const fs::path target = descfiles::eds_target_name(p.out);
  if (!target_free(target, p.force, err)) return 1;
  return finish(descfiles::write_canopen_eds_file(p.project_dir, target), out, err);
}

const char* const kReplace =
    " An existing file is replaced only with --force; without it the command fails with exit "
    "status 1. "
    "A project file that is not well-formed XML, or a file that cannot be written, fails with exit "
    "status 1 "
    "and writes nothing. The date and time come from SOURCE_DATE_EPOCH when it is set.";

const Registrar kGsdml(
    {"gsdml", kGsdmlUsage,
     std::string("Writes the PROFINET GSDML file of PROJECT_DIR (ParGen.xml and "
                 "EtherNetIP_Master_Rules.xml) into DIR (default PROJECT_DIR) under the "
                 "composed name GSDML-V2.31-Velmor-GW40810[_TEXT]-YYYYMMDD.xml and prints "
                 "its path. A TEXT holding a character that a file name cannot hold (/ \\ : * ? "
                 "\" < > | or a control character) fails with exit status 1 and names it.") +
         kReplace,
     run_gsdml, 59});  // table is 60: equal orders would list in link order
const Registrar kGsd(
    {"gsd", kGsdUsage,
     std::string("Writes the PROFIBUS GSD file of PROJECT_DIR/ParGen.xml to OUT (\".gsd\" "
                 "appended unless OUT ends in it) and prints its path. Without ParGen.xml, with a "
                 "length that is not a number of 0 or more, or with lengths that need more than "
                 "255 modules, it fails with exit status 1.") +
         kReplace,
     run_gsd, 61});
const Registrar kMib(
    {"mib", kMibUsage,
     std::string("Writes the SNMP MIB of PROJECT_DIR/SNMP_Trap.xml to OUT (\".mib\" added when "
                 "OUT has no extension) and prints its path. A rule whose description cannot "
                 "name an object (a lower-case letter, then letters and digits, at most 64 "
                 "characters) or names one the MIB already holds fails with exit status 1. "
                 "Without SNMP_Trap.xml the MIB holds the fixed objects only, and a note on "
                 "standard error names the missing file.") +
         kReplace,
     run_mib, 62});
const Registrar kEde(
    {"ede", kEdeUsage,
     std::string("Writes the BACnet EDE file of PROJECT_DIR (ParGen.xml and "
                 "BACnet_Slave_SetAccess.xml) to OUT (\".csv\" appended unless OUT ends in it) "
                 "and prints its path; the project name is the name of PROJECT_DIR. In every field "
                 "\";\" becomes \",\", a line break a blank and '\"' \"'\"; a key name that "
                 "begins with \"#\" gets \"_\" in front. Two rows whose objects share a key name "
                 "or an object name fail with exit status 1. Without BACnet_Slave_SetAccess.xml "
                 "the file holds no objects, and a note on standard error names the missing "
                 "file.") +
         kReplace,
     run_ede, 63});
const Registrar kEds(
    {"canopen-eds", kEdsUsage,
     std::string(
         "Writes the CANopen EDS of PROJECT_DIR (PDO_CANopen.xml and "
         "SDO_Server_CANopen.xml) to OUT (\".eds\" added when OUT has no extension) and "
         "prints its path. SDO server tables that give an object twice fail with exit status 1. "
         "A missing PDO_CANopen.xml or SDO_Server_CANopen.xml is read as empty, with a note "
         "on standard error that names it.") +
         kReplace,
     run_eds, 64});

}  // namespace

}  // namespace cli
