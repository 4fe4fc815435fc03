// cf40710-cli: the configurator's core for scripts and black-box tests.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/product.h"

namespace {

const std::vector<cli::Command>& commands() {
  auto& list = cli::registry();
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.order < b.order; });
  return list;
}

constexpr std::size_t kColumns = 80;

// `text` broken between words into lines of at most 80 columns, the first
// starting with `indent`, the others with `more`; a word longer than a line
// stands alone.
std::string wrap(const std::string& text, const std::string& first, const std::string& more) {
  std::string out, line;
  std::string indent = first;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = text.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > kColumns) {
      out += indent + line + "\n";
      line.clear();
      indent = more;
    }
    line += (line.empty() ? "" : " ") + word;
    pos = end;
  }
  if (!line.empty()) out += indent + line + "\n";
  return out;
}
std::string wrap(const std::string& text, const std::string& indent) {
  return wrap(text, indent, indent);
}

// A command's help: its usage, then each paragraph of its text ("\n" starts
// one) wrapped on its own.
std::string paragraphs(const std::string& text, const std::string& indent) {
  std::string out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    out += wrap(text.substr(pos, end - pos), indent);
    pos = end + 1;
  }
  return out;
}

// Whether `arg` ("--name") is an option the command's usage or help names:
// the options a command takes are the ones it documents.
bool documents_option(const cli::Command& c, const std::string& arg) {
  const auto is_name_char = [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
  };
  for (const std::string* text : {&c.usage, &c.summary}) {
    for (std::size_t at = text->find(arg); at != std::string::npos; at = text->find(arg, at + 1)) {
      const std::size_t after = at + arg.size();
      const bool starts = at == 0 || !is_name_char((*text)[at - 1]);
      const bool ends = after == text->size() || !is_name_char((*text)[after]);
      if (starts && ends) return true;
    }
  }
  return false;
}

// The one line for a command or option nobody knows; exit status 2.
int unknown(const char* what, const std::string& arg, const std::string& help) {
  std::cerr << "unknown " << what << " " << arg << "; see cf40710-cli " << help << "--help\n";
  return 2;
}

void print_help(std::ostream& out) {
  out << "Usage: cf40710-cli COMMAND [ARGUMENTS]\n\n"
         "The CF40710 configurator's core on the command line.\n\nCommands:\n";
  for (const auto& c : commands())
    out << wrap(c.usage, "  ", "      ") << paragraphs(c.summary, "      ");
  out << "  --help, -h\n      Show this text.\n";
  out << "  --version\n      Show the product code and version.\n";
}

// Flushes standard output and turns a failed write (a full disk, a closed
// pipe, /dev/full) into exit status 1: no command reports success over
// output that was lost.
int finish(int status) {
  std::cout.flush();
  const bool written = std::cout.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (written) return status;
  std::cerr << "cf40710-cli: cannot write standard output\n";
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Output byte for byte as on other systems: no "\r" added before "\n".
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--version") {
    std::cout << product::kConfiguratorCode << " " << product::kVersion << "\n";
    return finish(0);
  }
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    print_help(std::cout);
    return finish(args.empty() ? 2 : 0);
  }
  for (const auto& c : commands()) {
    if (c.name == args[0]) {
      std::vector<std::string> rest(args.begin() + 1, args.end());
      for (const auto& a : rest)
        if (a == "--help" || a == "-h") {
          std::cout << wrap("Usage: cf40710-cli " + c.usage, "") << paragraphs(c.summary, "");
          return finish(0);
        }
      for (const auto& a : rest)
        if (a.size() > 2 && a.rfind("--", 0) == 0 && !documents_option(c, a))
          return unknown("option", a, c.name + " ");
      return finish(c.run(rest, std::cout, std::cerr));
    }
  }
  return unknown(args[0].rfind("-", 0) == 0 ? "option" : "command", args[0], "");
}
