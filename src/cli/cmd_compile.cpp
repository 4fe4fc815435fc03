// compile / inspect: build the device images of a project and show them in words.
#include <ostream>

#include "cli/commands.h"
#include "common/file_io.h"
#include "image/bank_compiler.h"
#include "image/bank_describe.h"
#include "image/image_messages.h"
#include "lang/lang_table.h"

namespace cli {

namespace {

// Accepts exactly one non-empty argument that does not start with '-'. An option-like word is
// therefore a usage error (status 2) and is not taken as a directory; a path that is not a
// directory gives status 1. On false, status holds the exit code the caller returns.
bool project_dir_arg(const std::vector<std::string>& args, const std::string& usage,
                     std::ostream& err, std::filesystem::path& dir, int& status) {
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    err << "Usage: cf40710-cli " << usage << "\n";
    status = 2;
    return false;
  }
  dir = args[0];
  if (!common::is_directory(dir)) {
    err << "cf40710-cli: no project directory " << dir.string() << "\n";
    status = 1;
    return false;
  }
  return true;
}

const char* const kCompileUsage = "compile PROJECT_DIR";
const char* const kInspectUsage = "inspect PROJECT_DIR";

int run_compile(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::filesystem::path dir;
  int status = 0;
  if (!project_dir_arg(args, kCompileUsage, err, dir, status)) return status;
  // A default table, with no language file loaded, supplies the texts of the messages.
  const lang::LangTable table;
  const image::BuildResult r = image::build_bank_files(dir);
  if (!r.ok()) {
    err << image::failure_message(r, table) << "\n";
    return 1;
  }
  // Notices, such as extra connections left out, go to standard error so that standard output
  // keeps only the summary line.
  if (const std::string notice = image::notice_message(r.compile, table); !notice.empty())
    err << notice << "\n";
  // The build still succeeded here; this only tells that the old mixed pair has now been replaced
  // by both new files.
  if (r.was_interrupted)
    err << "cf40710-cli: an interrupted compile had left bank files that may not belong together; "
           "both are replaced now\n";
  // Count and checksum come from the compiled bank-1 image in memory, not from rereading the
  // written file.
  const auto& b = r.compile.image.bank1;
  out << "Wrote " << r.write.bank1.file << " (" << image::kBank1Size << " bytes) and "
      << r.write.bank2.file << " (" << image::kBank2Size
      << " bytes): " << image::get_u32(b, image::b1::kCount) << " connections, checksum "
      << image::get_u32(b, image::b1::kChecksum) << "\n";
  return out.good() ? 0 : 1;
}

int run_inspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::filesystem::path dir;
  int status = 0;
  if (!project_dir_arg(args, kInspectUsage, err, dir, status)) return status;
  // A compile that is replacing the pair right now is waited for.
  const bool interrupted = image::bank_pair_state(dir) == common::SetState::Interrupted;
  // The description is printed even when a file is missing or has the wrong size; the problems
  // follow on standard error.
  const image::BankFiles files = image::read_bank_files(dir);
  out << image::describe_bank_files(files);
  bool ok = true;
  // Both banks are checked, so each bad file gets its own message.
  for (const image::BankFile* f : {&files.bank1, &files.bank2}) {
    if (f->ok()) continue;
    err << "cf40710-cli: " << f->problem() << "\n";
    ok = false;
  }
  // An interrupted pair is reported in place of the mismatch check; the pair is compared only when
  // no interruption is found.
  if (interrupted) {
    err << "cf40710-cli: " << image::project_paths(dir).bin.string()
        << ": a compile was interrupted while it replaced the bank files; they may not belong "
           "together: compile again\n";
    ok = false;
  } else if (!image::pair_mismatches(files).empty()) {
    err << "cf40710-cli: bank 1 and bank 2 do not belong together\n";
    ok = false;
  }
  // Any reported problem, or a failed write to standard output, gives status 1.
  return ok && out.good() ? 0 : 1;
}

const Registrar kCompile(
    {"compile", kCompileUsage,
     "Compiles PROJECT_DIR/ParGen.xml and PROJECT_DIR/EtherNetIP_Master_Rules.xml "
     "into PROJECT_DIR/bin/bank1.bin and bin/bank2.bin, as the Update Device step "
     "does. A project file that is not well-formed XML or exists but cannot be "
     "read, or a bank file that cannot be written, fails with exit status 1; both "
     "new images are written before either old file is replaced, and a pair that an "
     "interrupted compile left mixed is replaced (inspect reports it). When the rules file holds "
     "more than "
     "10 enabled connections, only the first 10 are compiled and a warning is "
     "printed on standard error.",
     run_compile, 30});

const Registrar kInspect(
    {"inspect", kInspectUsage,
     "Describes PROJECT_DIR/bin/bank1.bin and bin/bank2.bin in words: every "
     "compiled field of bank 1, the ten connection slots of bank 2 and whether the "
     "checksum and the totals agree. A missing bank file or one of the wrong size, "
     "a pair whose bank 1 does not describe bank 2, and a pair left by a compile "
     "that was interrupted between replacing the two files are reported on standard "
     "error with exit status 1.",
     run_inspect, 31});

}  // namespace

}  // namespace cli
