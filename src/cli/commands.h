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
  std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>
      run;
  int order = 100;  // position in --help
};

// Every command file registers its commands with a static Registrar.
std::vector<Command>& registry();
struct Registrar {
  explicit Registrar(Command c) { registry().push_back(std::move(c)); }
};

// Takes "--key VALUE" from args; returns false when the key is given without a value.
bool take_option(std::vector<std::string>& args, const std::string& key, std::string& value,
                 bool& given);
// Takes a "--flag" without value; returns whether it was present.
bool take_flag(std::vector<std::string>& args, const std::string& flag);

}  // namespace cli
