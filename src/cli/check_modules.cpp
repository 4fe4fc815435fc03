/*
 * Runs every module's project check in the module table's order and goes on after a failure, so
 * each failing file gets its own line.
 */
#include "cli/check_modules.h"

#include <ostream>

#include "modules/module_registry.h"

namespace cli {

bool check_module_files(const std::filesystem::path& project_dir, const lang::LangTable& texts,
                        std::ostream& out) {
  bool failed = false;
  for (const modules::ModuleDesc* desc : modules::module_table()) {
    if (const auto message = modules::check_module_project(*desc, project_dir, texts)) {
      failed = true;
      out << desc->file << ": " << *message << "\n";
    }
  }
  return failed;
}

}  // namespace cli
