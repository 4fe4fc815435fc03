// The description-file writers: one command per entry of the writer registry.
#include <filesystem>
#include <ostream>

#include "cli/commands.h"
#include "common/file_io.h"
#include "descfiles/file_names.h"
#include "descfiles/text_file.h"
#include "descfiles/writer_registry.h"
#include "lang/lang_table.h"
#include "project/project_store.h"

namespace cli {

namespace {

namespace fs = std::filesystem;
using descfiles::DescWriter;
using descfiles::Outcome;

// Composed writers build the file name from the project and an optional user part, so they take no
// OUT argument; the others write to the path given as OUT. The text has no program name, because
// usage_error prefixes it and the help registry uses it as the command's usage.
std::string usage(const DescWriter& w) {
  if (w.composed)
    return std::string(w.name) + " PROJECT_DIR [--user-part TEXT] [--out-dir DIR] [--force]";
  return std::string(w.name) + " PROJECT_DIR OUT [--force]";
}

// Exit status 2 marks an argument error, apart from 1 for refusals and failed writes.
int usage_error(const DescWriter& w, std::ostream& err) {
  err << "Usage: cf40710-cli " << usage(w) << "\n";
  return 2;
}

// Prints the language table's text for entry followed by detail (the offending character, or
// nothing), then returns exit status 1.
int refused(int entry, const std::string& detail, std::ostream& err) {
  const lang::LangTable texts;
  err << texts.text(entry) << detail << "\n";
  return 1;
}

// Returns true when --force is set or nothing exists at target; otherwise it prints why, and run
// stops before anything is written.
bool target_free(const fs::path& target, bool force, std::ostream& err) {
  if (force || !common::exists(target)) return true;
  err << "cf40710-cli: " << target.string() << " exists; use --force to replace it\n";
  return false;
}

// Turns the writer's Outcome into the exit status: on failure the outcome's message goes to err
// with 1; on success each missing input is noted, the written path is printed on out, and a failed
// write of out still gives 1.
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

// PROJECT_DIR, then OUT unless the name is composed; --user-part and --out-dir
// for a composed name; --force.
int run(const DescWriter& w, std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  // has_user and has_dir record whether the options were given, so an empty --user-part still
  // reaches compose.
  std::string user, dir;
  bool has_user = false, has_dir = false;
  // Only composed writers take these two options; for the others they stay in args, and the
  // leading-dash check below rejects them as a usage error.
  if (w.composed && (!take_option(args, "--user-part", user, has_user) ||
                     !take_option(args, "--out-dir", dir, has_dir)))
    return usage_error(w, err);
  const bool force = take_flag(args, "--force");
  // After options and --force are taken, exactly PROJECT_DIR (composed) or PROJECT_DIR and OUT
  // must remain; any empty or dash-led leftover, such as an unknown option, is a usage error.
  bool bad = args.size() != (w.composed ? 1u : 2u);
  for (const auto& a : args)
    if (a.empty() || a[0] == '-') bad = true;
  if (bad) return usage_error(w, err);
  const fs::path project_dir = args[0];
  if (!common::is_directory(project_dir)) {
    err << "cf40710-cli: no project directory " << project_dir.string() << "\n";
    return 1;
  }
  // w.required is a pointer to a member of the structure make_files returns; when it is set, that
  // project file must exist, or the writer's own missing-file text is printed with exit status 1.
  if (w.required && !common::exists(project::make_files(project_dir).*w.required))
    return refused(w.missing_required_entry, "", err);
  fs::path target;
  if (w.composed) {
    // bad_file_name_char gives the character of user that cannot stand in a file name, or an empty
    // string when there is none; that character is appended to the refusal text.
    if (const std::string c = descfiles::bad_file_name_char(user); !c.empty())
      return refused(w.composed->bad_user_part_entry, c, err);
    // Without --out-dir the file goes into the project directory itself.
    const fs::path out_dir = has_dir ? fs::path(dir) : project_dir;
    if (!common::is_directory(out_dir)) {
      err << "cf40710-cli: no directory " << out_dir.string() << "\n";
      return 1;
    }
    target = out_dir / w.composed->compose(user);
  } else {
    target = w.target_name(args[1]);
  }
  if (!target_free(target, force, err)) return 1;
  // The project's name is its directory's.
  fs::path name = project_dir.lexically_normal();
  // lexically_normal keeps a trailing separator as an empty file name: "proj/" stays "proj/", so
  // parent_path gives "proj" and the name passed to write is "proj".
  if (name.filename().empty()) name = name.parent_path();
  return finish(w.write(project_dir, name.filename().string(), target), out, err);
}

// "PROJECT_DIR/A" for one file, "PROJECT_DIR (A and B)" for two.
std::string inputs_text(const DescWriter& w) {
  // One input gives "PROJECT_DIR/A"; more inputs are joined with ", " and " and " before the last.
  // For three inputs, i=1 adds ", " (2 is not 3) and i=2 adds " and ", giving "PROJECT_DIR (A, B
  // and C)".
  if (w.inputs.size() == 1) return "PROJECT_DIR/" + descfiles::input_file_name(w.inputs[0]);
  std::string s = "PROJECT_DIR (";
  for (std::size_t i = 0; i < w.inputs.size(); ++i) {
    if (i > 0) s += i + 1 == w.inputs.size() ? " and " : ", ";
    s += descfiles::input_file_name(w.inputs[i]);
  }
  return s + ")";
}

// Appended to every writer's help text, after the writer's own help.
const char* const kReplace =
    " An existing file is replaced only with --force; without it the command fails with exit "
    "status 1. "
    "A project file that is not well-formed XML, or a file that cannot be written, fails with exit "
    "status 1 "
    "and writes nothing. The date and time come from SOURCE_DATE_EPOCH when it is set.";

// Runs during static initialization, adding one Command per writer. Each lambda captures a
// reference to an element returned by desc_writers(), so it depends on that element staying alive
// as long as the registry. The bool exists only to make the lambda run.
const bool kRegistered = [] {
  for (const DescWriter& w : descfiles::desc_writers())
    registry().push_back(
        {w.name, usage(w),
         std::string("Writes the ") + w.title + " of " + inputs_text(w) + w.help + kReplace,
         [&w](const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
           return run(w, args, out, err);
         },
         w.help_order});
  return true;
}();

}  // namespace

}  // namespace cli
