/*
 * Holds the helpers the command-line commands share. Option and flag helpers remove what they
 * consume from the argument list, so a command can call an empty remainder the only valid
 * leftover. The list also holds the command registry and the lang-template command.
 */
#include <ostream>

#include "cli/commands.h"
#include "lang/lang_table.h"

namespace cli {

// Only the first occurrence of key is taken. For {"--language","French","x"} it sets value to
// "French" and leaves {"x"}. A key with no word after it sets given and returns false. An absent
// key returns true and leaves given and value as they were.
bool take_option(std::vector<std::string>& args, const std::string& key, std::string& value,
                 bool& given) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != key) continue;
    given = true;
    if (i + 1 >= args.size()) return false;
    value = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
               args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    return true;
  }
  return true;
}

// The list is built on first use, so it exists whenever it is first reached, even while other
// files' static objects are being initialised.
std::vector<Command>& registry() {
  static std::vector<Command> list;
  return list;
}

// Removes only the first match, so a repeated flag stays in args once.
bool take_flag(std::vector<std::string>& args, const std::string& flag) {
  for (std::size_t i = 0; i < args.size(); ++i)
    if (args[i] == flag) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}

namespace {
const Registrar kLangTemplate(
    {"lang-template", "lang-template [--language-dir DIR --language NAME]",
     "Writes the whole language table to standard output as a language file (UTF-8 with a "
     "byte-order mark, one STRnnnn line per entry), the built-in English texts or, with both "
     "options, those texts overlaid by DIR/NAME.lng. Translators start from this file.",
     [](const std::vector<std::string>& in, std::ostream& out, std::ostream& err) {
       std::vector<std::string> args = in;
       std::string dir, name;
       bool has_dir = false, has_name = false;
       if (!take_option(args, "--language-dir", dir, has_dir) ||
           !take_option(args, "--language", name, has_name) || !args.empty() ||
           has_dir != has_name) {
         err << "Usage: cf40710-cli lang-template [--language-dir DIR --language NAME]\n";
         return 2;
       }
       lang::LangTable table;
       std::string comment = "Built-in English texts";
       if (has_dir) {
         std::string language = name;
         // `language` is a copy that load_language may rewrite. When it comes back different from
         // NAME, DIR/NAME.lng was not what got loaded, and the command fails instead of printing
         // other texts.
         lang::LoadOutcome o = lang::load_language(table, dir, language);
         if (!o.error.empty()) {
           err << "cf40710-cli: cannot read " << o.file.string() << ": " << o.error << "\n";
           return 1;
         }
         if (language != name) {
           err << "cf40710-cli: no language file " << name << ".lng in " << dir << "\n";
           return 1;
         }
         comment = "Language " + name;
       }
       out << lang::make_language_file(table, comment);
       // A failed write to standard output gives status 1.
       return out.good() ? 0 : 1;
     },
     10});
}  // namespace

}  // namespace cli
