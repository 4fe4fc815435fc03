#pragma once
#include <filesystem>
#include <iosfwd>

#include "lang/lang_table.h"

namespace cli {

// Validates every module file present in the project, in the module table's
// order, as each module dialog does on OK. Prints one line per failing file:
// the bare file name, ": ", then the dialog's message (or the file error of a
// file that is not well-formed). Returns true when some file failed.
bool check_module_files(const std::filesystem::path& project_dir, const lang::LangTable& texts,
                        std::ostream& out);

}  // namespace cli
