// The connection rules file may be edited by hand: any bytes must load
// without a crash, and whatever loads must save and load back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/ethernetip_rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  rules::RuleTable first(rules::ethernetip_table_spec());
  const common::XmlLoad load = rules::load_ethernetip_rules_text(
      std::string_view(reinterpret_cast<const char*>(data), size), first);
  if (!load.ok()) return 0;
  // Validation must cope with any cell text.
  (void)rules::validate_ethernetip(first);

  const std::string saved = rules::ethernetip_rules_document(first);
  rules::RuleTable second(rules::ethernetip_table_spec());
  if (!rules::load_ethernetip_rules_text(saved, second).ok()) __builtin_trap();
  const int rows = rules::ethernetip_saved_rows(first);
  if (rules::ethernetip_saved_rows(second) != rows) __builtin_trap();
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c < first.column_count(); ++c)
      if (first.cell(r, c) != second.cell(r, c)) __builtin_trap();
  if (rules::ethernetip_rules_document(second) != saved) __builtin_trap();
  return 0;
}
