#include "modules/ethernetip_check.h"

#include "modules/ethernetip_rules.h"

namespace rules {

std::optional<std::string> check_ethernetip_project(const std::filesystem::path& project_dir,
                                                    const lang::LangTable& lang) {
  EtherNetIPRules rules;
  const common::XmlLoad load = rules.FormShow(project_dir / kEtherNetIPRulesFile);
  if (!load.ok() && !load.missing()) return file_error_text(load, lang);
  if (const auto failure = rules.Controllo_dati()) return ethernetip_failure_text(*failure, lang);
  return std::nullopt;
}

}  // namespace rules
