// table export|import: one table of a rule-table module to and from CSV.
#include <filesystem>
#include <optional>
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
#include "common/messages.h"
#include "lang/file_messages.h"
#include "lang/lang_table.h"
#include "modules/module_registry.h"
#include "modules/table_csv.h"

namespace cli {

namespace {

// The dialog's OK without a window: keeps the last text it would show and
// answers every question alike (Yes only with --drop).
class QuestionAnswerer : public common::Messenger {
 public:
  // answer is returned for every yes/no and yes/no/cancel question alike, so Cancel never comes
  // back unless it is the answer given here.
  explicit QuestionAnswerer(Answer answer) : answer_(answer) {}
  // Holds only the most recent text from any of the five calls; each call overwrites it, and
  // run_table prints it after Btn_OKClick.
  std::string last;
  void error(const std::string& text) override { last = text; }
  void warning(const std::string& text) override { last = text; }
  void information(const std::string& text) override { last = text; }
  Answer ask_yes_no(const std::string& text) override {
    last = text;
    return answer_;
  }
  Answer ask_yes_no_cancel(const std::string& text) override {
    last = text;
    return answer_;
  }

 private:
  Answer answer_;
};

namespace fs = std::filesystem;

// kExitRefused also covers an unknown module or table, a CSV that cannot be read, and a module
// file that no reader would accept.
constexpr int kExitInvalid = 1;  // the dialog's validation refused the rules
constexpr int kExitRefused = 2;  // bad arguments or CSV
constexpr int kExitFile = 3;     // module file not usable, or not written

// Printed whole on every argument error, whichever subcommand was meant.
const char* const kUsage =
    "Usage: cf40710-cli table list PROJECT_DIR\n"
    "       cf40710-cli table export PROJECT_DIR MODULE [--table NAME] [--delimiter ,|;|tab]\n"
    "       cf40710-cli table import PROJECT_DIR MODULE [--table NAME] [--delimiter ,|;|tab]\n"
    "                   [--allow-empty] [--drop] FILE.csv\n";

// The cli names from module_table in its order, joined with ", ", for the unknown-module message.
std::string module_names() {
  std::string s;
  for (const modules::ModuleDesc* d : modules::module_table())
    s += (s.empty() ? "" : ", ") + d->cli_name;
  return s;
}

// The table a command names: --table NAME, or the only table. -1 after a message.
int pick_table(const modules::ModuleDesc& desc, bool given, const std::string& name,
               std::ostream& err) {
  // table_index gives a negative value for an unknown name; the message lists every table name,
  // and that negative value is returned as it is.
  if (given) {
    const int t = desc.table_index(name);
    if (t < 0) {
      err << "cf40710-cli: module " << desc.cli_name << " has no table " << name << " (tables:";
      for (std::size_t i = 0; i < desc.tables.size(); ++i)
        err << " " << desc.table_name(static_cast<int>(i));
      err << ")\n";
    }
    return t;
  }
  // Without --table, a one-table module uses table 0; any other count is refused with the list of
  // table names.
  if (desc.tables.size() == 1) return 0;
  err << "cf40710-cli: module " << desc.cli_name << " has two tables, choose one with --table:";
  for (std::size_t i = 0; i < desc.tables.size(); ++i)
    err << " " << desc.table_name(static_cast<int>(i));
  err << "\n";
  return -1;
}

// "," ";" or "tab" (a TAB character too); nullopt for anything else.
std::optional<char> parse_delimiter(const std::string& text) {
  // A literal TAB is accepted as well as the word. With no --delimiter the text is empty, which
  // gives nullopt; run_table treats that as an error only when --delimiter was given.
  if (text == "," || text == ";" || text == "\t") return text[0];
  if (text == "tab" || text == "TAB") return '\t';
  return std::nullopt;
}

// Every module and table: its name for --table, its file and its rules now.
int run_list(const fs::path& dir, const lang::LangTable& texts, std::ostream& out,
             std::ostream& err) {
  // A missing module file counts as usable and is listed with the rule count FormShow left. Any
  // other load failure prints its error and sets status 3, but that module's tables are still
  // listed with "-" as the count, so one bad file does not hide the rest.
  int status = 0;
  for (const modules::ModuleDesc* desc : modules::module_table()) {
    modules::ModuleRules rules(*desc);
    const common::XmlLoad load = rules.FormShow(dir);
    const bool usable = load.ok() || load.missing();
    if (!usable) {
      err << desc->file << ": " << lang::file_error_text(load, texts) << "\n";
      status = kExitFile;
    }
    for (int t = 0; t < rules.table_count(); ++t)
      out << desc->cli_name << '\t' << desc->table_name(t) << '\t' << desc->file << '\t'
          << (usable ? std::to_string(rules.saved_rows(t)) : std::string("-")) << '\n';
  }
  out.flush();
  // A failed write of out turns any status into 3.
  return out.good() ? status : kExitFile;
}

// One line on standard error when the export leaves rules of the file out.
void report_left_out(const modules::ModuleRules& rules, int t, std::ostream& err) {
  // beyond counts rules of the file past the table's rows; after_gap counts rules after the first
  // row with an empty key. Nothing is printed when both are 0. With 2 and 1 the line reads "3
  // rules of NAME left out (2 beyond the table's N rows, 1 after the first row with an empty KEY
  // cell)".
  const int beyond = rules.rules_beyond(t);
  const int after_gap = rules.unsaved_rows(t);
  if (beyond + after_gap == 0) return;
  const modules::ModuleDesc& desc = rules.desc();
  const rules::RuleTable& table = rules.table(t);
  err << "cf40710-cli: " << desc.file << ": " << beyond + after_gap << " rules of "
      << desc.table_name(t) << " left out (";
  if (beyond > 0) err << beyond << " beyond the table's " << table.rule_count() << " rows";
  if (beyond > 0 && after_gap > 0) err << ", ";
  if (after_gap > 0)
    err << after_gap << " after the first row with an empty "
        << table.column(table.schema().key_column).attribute << " cell";
  err << ")\n";
}

int run_table(const std::vector<std::string>& all, std::ostream& out, std::ostream& err) {
  // Copied because take_option and take_flag remove what they take from the vector.
  std::vector<std::string> args = all;
  std::string table_name, delimiter_text;
  bool table_given = false, delimiter_given = false;
  if (!take_option(args, "--table", table_name, table_given) ||
      !take_option(args, "--delimiter", delimiter_text, delimiter_given)) {
    err << kUsage;
    return kExitRefused;
  }
  const bool allow_empty = take_flag(args, "--allow-empty");
  const bool drop = take_flag(args, "--drop");
  // Parsed before the subcommand is known; an unset delimiter is nullopt, and only a given but
  // unknown one is refused below.
  const std::optional<char> delimiter = parse_delimiter(delimiter_text);
  if (args.empty() || (args[0] != "export" && args[0] != "import" && args[0] != "list") ||
      (delimiter_given && !delimiter)) {
    err << kUsage;
    return kExitRefused;
  }
  const bool import = args[0] == "import";
  const bool list = args[0] == "list";
  // list PROJECT_DIR is 2 words, export PROJECT_DIR MODULE is 3, and import adds FILE.csv for 4.
  // list refuses --table and --delimiter, and only import takes --allow-empty and --drop.
  const std::size_t expected = list ? 2u : import ? 4u : 3u;
  if (args.size() != expected || args[1].empty() || (list && (table_given || delimiter_given)) ||
      (!import && (allow_empty || drop))) {
    err << kUsage;
    return kExitRefused;
  }
  const fs::path dir = args[1];
  // list checks the directory at once; export and import check the module and table first, so an
  // unknown module is reported even when the directory is wrong.
  if (list) {
    if (!common::is_directory(dir)) {
      err << "cf40710-cli: " << dir.string() << " is not a project directory\n";
      return kExitRefused;
    }
    return run_list(dir, lang::LangTable(), out, err);
  }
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
  // A missing module file is not an error: export and import go on with whatever FormShow left in
  // rules.
  if (!load.ok() && !load.missing()) {
    err << desc->file << ": " << lang::file_error_text(load, texts) << "\n";
    return kExitFile;
  }

  if (!import) {
#ifdef _WIN32
    // C stdio is flushed before stdout switches to binary, so earlier buffered text is written in
    // the old mode and the CSV's CR LF is not turned into CR CR LF.
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);  // the CSV's own CR LF, unchanged
#endif
    // Comma when no --delimiter was given.
    out << modules::export_table_csv(rules, t, delimiter.value_or(','));
    out.flush();
    if (!out.good()) return kExitFile;
    // The left-out report follows only a complete write, and the exit status stays 0 even when
    // rules were left out.
    report_left_out(rules, t, err);
    return 0;
  }

  // The CSV is read only up to the size a module file could hold.
  const fs::path csv_file = args[3];
  const common::ReadResult csv = common::read_file(csv_file, modules::kMaxCsvFileSize);
  if (!csv.ok()) {
    // A missing file gets a fixed text; any other read failure gets the reader's own reason.
    err << "cf40710-cli: " << csv_file.string() << ": "
        << (csv.status == common::ReadResult::Status::Missing ? std::string("no such file")
                                                              : csv.reason)
        << "\n";
    return kExitRefused;
  }
  std::string reason;
  modules::CsvImportOptions options;
  // nullopt leaves the choice of delimiter to import_table_csv, which uses the one that splits the
  // header line, as the help text states.
  options.delimiter = delimiter;
  options.allow_empty = allow_empty;
  // On failure reason says why. Nothing has been written yet, because only Btn_OKClick saves.
  if (!modules::import_table_csv(rules, t, csv.data, reason, options)) {
    err << "cf40710-cli: " << csv_file.string() << ": " << reason << "\n";
    return kExitRefused;
  }
  // A file that the readers would refuse is never written: the old rules stay.
  if (const auto unreadable = modules::unreadable_file_reason(rules)) {
    err << "cf40710-cli: " << csv_file.string() << ": " << desc->file
        << " would not be readable with these rules, so it is not written: " << *unreadable << "\n";
    return kExitRefused;
  }
  // OK as the dialog runs it: validation, the questions before rules are
  // dropped (answered Yes only with --drop), the atomic save.
  QuestionAnswerer messenger(drop ? common::Messenger::Answer::Yes : common::Messenger::Answer::No);
  // Btn_OKClick gives one of four outcomes; messenger.last is the text the dialog would have shown
  // for it.
  const modules::OkResult ok = rules.Btn_OKClick(dir, messenger, texts);
  const std::string& shown = messenger.last;
  switch (ok) {
    case modules::OkResult::Saved:
      return 0;
    case modules::OkResult::Invalid:
      // The messages for Invalid and Declined go to standard output, as the help text states; a
      // write failure's message goes to standard error.
      out << shown << "\n";
      return kExitInvalid;
    case modules::OkResult::Declined:
      out << shown << "\n";
      err << "cf40710-cli: " << desc->file
          << " not written; --drop writes it without those rules\n";
      return kExitInvalid;
    case modules::OkResult::WriteFailed:
      err << shown << "\n";
      return kExitFile;
  }
  // Reached only when ok holds none of the four listed values.
  return kExitFile;
}

// Order 60 places table after update (50) in --help.
const Registrar kTable(
    {"table",
     "table list PROJECT_DIR | table export PROJECT_DIR MODULE [--table NAME] [--delimiter "
     ",|;|tab] "
     "| table import PROJECT_DIR MODULE [--table NAME] [--delimiter ,|;|tab] [--allow-empty] "
     "[--drop] FILE.csv",
     "list prints every module and table, TAB-separated: MODULE, the table's NAME for --table, "
     "its file and how many rules it holds now (0 for a missing file). export prints one table "
     "of a rule-table module as CSV (RFC 4180, UTF-8, CR LF): a header line with the table's "
     "attribute names, then the rules the dialog would save; a line on standard error counts the "
     "rules of the file that the table does not show. import replaces that table's rules from "
     "FILE.csv, validates the module as its dialog does and writes the module file. The "
     "delimiter is the one of \",\", \";\" and TAB that splits the header line into the names; "
     "--delimiter forces one for import and chooses one for export (default \",\"). Blank rows "
     "are skipped; cells of list and check-box columns must hold one of the dialog's choices. A "
     "cell starting with \"=\", \"+\", \"-\" or \"@\" is exported after an apostrophe (not a "
     "plain number), which import takes off again. A file without rules empties the table only "
     "with --allow-empty; rules of the module file that the save would drop (the other table's "
     "rules beyond its rows or after an empty key) are dropped only with --drop. MODULE is one of "
     "the module names (can-receive, can-transmit, snmp, knx, ...); NAME is the table's section "
     "name (or the root's name), needed for two-table modules. Exit status: 0 done, 1 the "
     "dialog's validation refused the rules, or rules would be dropped (its message on standard "
     "output, nothing written), 2 bad arguments or CSV, or a module file no reader would accept "
     "(nothing written), 3 a module file that is not well-formed or cannot be written.",
     run_table, 60});

}  // namespace

}  // namespace cli
