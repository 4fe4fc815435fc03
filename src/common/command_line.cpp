#include <string>
#include <vector>

#include "common/program_launcher.h"

namespace common {

namespace {

// One argument as the usual Windows command-line splitting reads it back:
// quoted when empty or holding blanks or quotes; backslashes doubled only
// where they precede a quote (an escaped one or the closing one).
void append_argument(std::string& out, const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
    out += arg;
    return;
  }
  out += '"';
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
    } else {
      out.append(backslashes, '\\');
      out += c;
    }
    backslashes = 0;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
}

}  // namespace

std::string build_command_line(const std::string& program,
                               const std::vector<std::string>& arguments) {
  // The program name ends at the first quote in the system's own splitting,
  // so it is always quoted and cannot contain one (not a valid file name).
  std::string out = "\"" + program + "\"";
  for (const std::string& a : arguments) {
    out += ' ';
    append_argument(out, a);
  }
  return out;
}

}  // namespace common
