/*
 * Checks a project's stored EtherNet/IP rules by handing the connection table's description to the
 * generic module project check.
 */
#include "modules/ethernetip_check.h"

#include "modules/ethernetip_rules.h"

namespace rules {

std::optional<std::string> check_ethernetip_project(const std::filesystem::path& project_dir,
                                                    const lang::LangTable& lang) {
  return modules::check_module_project(modules::ethernetip_module(), project_dir, lang);
}

}  // namespace rules
