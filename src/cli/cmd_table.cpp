// table export|import: one table of a rule-table module to and from CSV.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <cstdio>
#endif

#include "cli/commands.h"
#include "common/file_io.h"
#include "lang/file_messages.h"
#include "lang/lang_table.h"
#include "modules/module_registry.h"
#include "modules/table_csv.h"

namespace cli {

namespace {

namespace fs = std::filesystem;

constexpr int kExitInvalid = 1;  // the dialog's validation refused the rules
constexpr int kExitRefused = 2;  // bad arguments or CSV
constexpr int kExitFile = 3;     // module file not usable, or not written

const char* const kUsage =
    "Usage: cf40710-cli table export PROJECT_DIR MODULE [--table NAME]\n"
    "       cf40710-cli table import PROJECT_DIR MODULE [--table NAME] FILE.csv\n";

std::string module_names() {
  std::string s;
  for (const modules::ModuleDesc* d : modules::module_table()) s += (s.empty() ? "" : ", ") + d->cli_name;
  return s;
}

// The table a command names: --table NAME, or the only table. -1 after a message.
int pick_table(const modules::ModuleDesc& desc, bool given, const std::string& name,
               std::ostream& err) {
  if (given) {
    const int t = desc.table_index(name);
    if (t < 0) {
      err << "cf40710-cli: module " << desc.cli_name << " has no table " << name << " (tables:";
      for (std::size_t i = 0; i < desc.tables.size(); ++i) err << " " << desc.table_name(static_cast<int>(i));
      err << ")\n";
    }
    return t;
  }
  if (desc.tables.size() == 1) return 0;
  err << "cf40710-cli: module " << desc.cli_name << " has two tables, choose one with --table:";
  for (std::size_t i = 0; i < desc.tables.size(); ++i) err << " " << desc.table_name(static_cast<int>(i));
  err << "\n";
  return -1;
}

int run_table(const std::vector<std::string>& all, std::ostream& out, std::ostream& err) {
  std::vector<std::string> args = all;
  std::string table_name;
  bool table_given = false;
  if (!take_option(args, "--table", table_name, table_given)) {
    err << kUsage;
    return kExitRefused;
  }
  if (args.empty() || (args[0] != "export" && args[0] != "import")) {
    err << kUsage;
    return kExitRefused;
  }
  const bool import = args[0] == "import";
  if (args.size() != (import ? 4u : 3u) || args[1].empty()) {
    err << kUsage;
    return kExitRefused;
  }
  const fs::path dir = args[1];
  const modules::ModuleDesc* desc = modules::find_module(args[2]);
  if (!desc) {
    err << "unknown module " << args[2] << " (modules: " << module_names() << ")\n";
    return kExitRefused;
  }
  const int t = pick_table(*desc, table_given, table_name, err);
  if (t < 0) return kExitRefused;
  if (!common::is_directory(dir)) {
    err << "cf40710-cli: " << dir.string() << " is not a project directory\n";
    return kExitRefused;
  }

  const lang::LangTable texts;
  modules::ModuleRules rules(*desc);
  const common::XmlLoad load = rules.FormShow(dir);
  if (!load.ok() && !load.missing()) {
    err << desc->file << ": " << lang::file_error_text(load, texts) << "\n";
    return kExitFile;
  }

  if (!import) {
#ifdef _WIN32
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // the CSV's own CR LF, unchanged
#endif
    out << modules::export_table_csv(rules, t);
    out.flush();
    return out.good() ? 0 : kExitFile;
  }

  const fs::path csv_file = args[3];
  const common::ReadResult csv = common::read_file(csv_file);
  if (!csv.ok()) {
    err << "cf40710-cli: " << csv_file.string() << ": "
        << (csv.status == common::ReadResult::Status::Missing ? std::string("no such file") : csv.reason)
        << "\n";
    return kExitRefused;
  }
  std::string reason;
  if (!modules::import_table_csv(rules, t, csv.data, reason)) {
    err << "cf40710-cli: " << csv_file.string() << ": " << reason << "\n";
    return kExitRefused;
  }
  if (const auto failure = rules.Controllo_dati()) {
    out << rules.failure_text(*failure, texts) << "\n";
    return kExitInvalid;
  }
  const common::WriteResult written = rules.save(dir);
  if (!written.ok) {
    err << lang::write_error_text(written, texts) << "\n";
    return kExitFile;
  }
  return 0;
}

const Registrar kTable(
    {"table", "table export|import PROJECT_DIR MODULE [--table NAME] [FILE.csv]",
     "export prints one table of a rule-table module as CSV (RFC 4180, UTF-8, CR LF): a header "
     "line with the table's attribute names, then the rules the dialog would save. import "
     "replaces that table's rules from FILE.csv, validates the module as its dialog does and "
     "writes the module file. MODULE is one of the module names (can-receive, can-transmit, "
     "snmp, knx, ...); NAME is the table's section name (or the root's name), needed for "
     "two-table modules. Exit status: 0 done, 1 the dialog's validation refused the rules (its "
     "message on standard output, nothing written), 2 bad arguments or CSV, 3 a module file that "
     "is not well-formed or cannot be written.",
     run_table, 60});

}  // namespace

}  // namespace cli
