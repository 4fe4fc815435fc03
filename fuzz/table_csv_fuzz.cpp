// CSV import and module-file loading of every rule-table module: the input is
// split at its first 0 byte into a module file and a CSV text; the first
// byte picks the module, the table and the import options (the delimiter
// found from the header or forced, and whether an empty table is allowed).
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
  const std::string_view csv =
      cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);

  modules::ModuleRules rules(desc);
  rules.reset_and_prepare({});
  pugi::xml_document doc;
  if (common::load_xml_text(xml, doc, desc.file).ok()) rules.load_document(doc);
  const int t = (data[0] / static_cast<int>(table.size())) % rules.table_count();
  const int options_bits = data[0] / static_cast<int>(table.size()) / 2;
  const char delimiters[] = {',', ';', '\t'};
  modules::CsvImportOptions options;
  if (options_bits % 4 != 0) options.delimiter = delimiters[options_bits % 4 - 1];
  options.allow_empty = (options_bits / 4) % 2 == 1;
  std::string reason;
  if (modules::import_table_csv(rules, t, csv, reason, options)) {
    // What import accepted exports to CSV (with the same delimiter, or ";"
    // when it was found) that imports back, its delimiter found again, to the
    // same file.
    const std::string out = modules::export_table_csv(rules, t, options.delimiter.value_or(';'));
    modules::ModuleRules second(desc);
    second.reset_and_prepare({});
    if (doc.first_child()) second.load_document(doc);
    modules::CsvImportOptions again;
    again.allow_empty = options.allow_empty;
    if (!modules::import_table_csv(second, t, out, reason, again)) __builtin_trap();
    const std::string text = rules.document_text();
    if (second.document_text() != text) __builtin_trap();
    // Export of the same rules gives the same bytes again.
    if (modules::export_table_csv(second, t, options.delimiter.value_or(';')) != out)
      __builtin_trap();
    // And the file it writes loads back to the same file, unless the readers'
    // bounds refuse it (the command line then writes nothing).
    if (!modules::unreadable_file_reason(rules)) {
      pugi::xml_document reread;
      if (!common::load_xml_text(text, reread, desc.file).ok()) __builtin_trap();
      modules::ModuleRules third(desc);
      third.reset_and_prepare({});
      third.load_document(reread);
      if (third.document_text() != text) __builtin_trap();
    }
  }
  (void)rules.Controllo_dati();
  (void)rules.document_text();
  return 0;
}
