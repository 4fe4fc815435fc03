#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

struct Command {
  std::string name;
  std::string usage;    // "name ARGS..."
  std::string summary;  // one paragraph for --help
  std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
};

// Takes "--key VALUE" from args; returns false when the key is given without a value.
bool take_option(std::vector<std::string>& args, const std::string& key, std::string& value, bool& given);

Command lang_template_command();

}  // namespace cli
