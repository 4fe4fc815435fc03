// CSV import and module-file loading of every rule-table module: the input is
// split at its first 0 byte into a module file and a CSV text; the first
// byte picks the module and table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/project_xml.h"
#include "modules/module_registry.h"
#include "modules/table_csv.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto& table = modules::module_table();
  const modules::ModuleDesc& desc = *table[data[0] % table.size()];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = rest.find('\0');
  const std::string_view xml = rest.substr(0, cut);
  const std::string_view csv = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  modules::ModuleRules rules(desc);
  rules.reset_and_prepare({});
  pugi::xml_document doc;
  if (common::load_xml_text(xml, doc, desc.file).ok()) rules.load_document(doc);
  const int t = (data[0] / static_cast<int>(table.size())) % rules.table_count();
  std::string reason;
  if (modules::import_table_csv(rules, t, csv, reason)) {
    // What import accepted exports to CSV that imports back to the same file.
    const std::string out = modules::export_table_csv(rules, t);
    modules::ModuleRules second(desc);
    second.reset_and_prepare({});
    if (doc.first_child()) second.load_document(doc);
    if (!modules::import_table_csv(second, t, out, reason)) __builtin_trap();
    const std::string text = rules.document_text();
    if (second.document_text() != text) __builtin_trap();
    // And the file it writes loads back to the same file.
    pugi::xml_document reread;
    if (!common::load_xml_text(text, reread, desc.file).ok()) __builtin_trap();
    modules::ModuleRules third(desc);
    third.reset_and_prepare({});
    third.load_document(reread);
    if (third.document_text() != text) __builtin_trap();
  }
  (void)rules.Controllo_dati();
  (void)rules.document_text();
  return 0;
}
