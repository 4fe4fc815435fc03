#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "lang/lang_table.h"

namespace rules {

// Runs on the project's stored EtherNetIP_Master_Rules.xml what the connection
// dialog runs on OK, and returns the message the dialog would show: the
// validation error, or the file error of a rules file that exists but is not
// usable XML. nullopt when the file is fine (a missing file is fine: the
// dialog opens with ten empty rows).
std::optional<std::string> check_ethernetip_project(const std::filesystem::path& project_dir,
                                                    const lang::LangTable& lang);

}  // namespace rules
