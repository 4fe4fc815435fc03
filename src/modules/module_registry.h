#pragma once
// The module table: every rule-table module in the order the project's file
// set lists them (the order `check` validates them in).
#include <string_view>
#include <vector>

#include "modules/module_frame.h"

namespace modules {

const std::vector<const ModuleDesc*>& module_table();
// The module of a command-line name ("can-receive", ...); nullptr when unknown.
const ModuleDesc* find_module(std::string_view cli_name);

}  // namespace modules
