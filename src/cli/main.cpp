// cf40710-cli: the configurator's core for scripts and black-box tests.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace {

const std::vector<cli::Command>& commands() {
  auto& list = cli::registry();
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
  return list;
}

void print_help(std::ostream& out) {
  out << "Usage: cf40710-cli COMMAND [ARGUMENTS]\n\n"
         "The CF40710 configurator's core on the command line.\n\nCommands:\n";
  for (const auto& c : commands()) out << "  " << c.usage << "\n      " << c.summary << "\n";
  out << "  --help\n      Show this text.\n";
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Output byte for byte as on other systems: no "\r" added before "\n".
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    print_help(std::cout);
    return args.empty() ? 2 : 0;
  }
  for (const auto& c : commands()) {
    if (c.name == args[0]) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      for (const auto& a : rest)
        if (a == "--help" || a == "-h") {
          std::cout << "Usage: cf40710-cli " << c.usage << "\n" << c.summary << "\n";
          return 0;
        }
      return c.run(rest, std::cout, std::cerr);
    }
  }
  std::cerr << "cf40710-cli: unknown command '" << args[0] << "'\n";
  print_help(std::cerr);
  return 2;
}
