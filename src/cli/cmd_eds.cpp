// cf40710-cli eds FILE: the connections an adapter's EDS file offers, as the
// connection chooser lists them.
#include <ostream>

#include "cli/commands.h"
#include "lang/lang_table.h"
#include "rules/eds_decoder.h"

namespace cli {

namespace {

// A cell's text with control characters turned into blanks, so that every
// line keeps exactly nine TAB-separated columns.
void put_cell(std::ostream& out, const std::string& text) {
  for (char c : text) out << (static_cast<unsigned char>(c) < 32 ? ' ' : c);
}

void put_row(std::ostream& out, const rules::EdsRowTexts& row) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    if (c > 0) out << '\t';
    put_cell(out, row[c]);
  }
  out << '\n';
}

int run_eds(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1 || args[0].empty()) {
    err << "Usage: cf40710-cli eds FILE\n";
    return 2;
  }
  rules::EdsDecodeResult r = rules::decode_eds_file(args[0]);
  lang::LangTable table;
  switch (r.status) {
    case rules::EdsStatus::Missing:
    case rules::EdsStatus::Unreadable:
      err << "cf40710-cli: cannot read " << args[0] << ": " << r.reason << "\n";
      return 1;
    case rules::EdsStatus::NoConnection:
      err << table.text(rules::kEdsNoConnectionEntry) << "\n";
      return 1;
    case rules::EdsStatus::Ok:
      break;
  }
  put_row(out, rules::eds_column_titles(table));
  for (const auto& row : r.rows) put_row(out, row);
  out.flush();
  return out.good() ? 0 : 1;
}

const Registrar kEds({"eds", "eds FILE",
                      "Decodes the connections of the [Connection Manager] section of an "
                      "EtherNet/IP adapter's EDS file and prints the connection chooser's table: "
                      "a header line, then one line per connection, columns separated by a TAB. "
                      "Exits with 1 when no connection decodes or the file cannot be read.",
                      run_eds, 40});

}  // namespace

}  // namespace cli
