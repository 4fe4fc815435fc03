#pragma once
// Helpers for the module tests: a module's state with rows typed in, and the
// validation message its dialog would show.
#include <string>
#include <utility>
#include <vector>

#include "lang/lang_table.h"
#include "modules/module_frame.h"

namespace module_test {

inline const lang::LangTable& lang_en() {
  static const lang::LangTable table;
  return table;
}

// Cells of one row, column 1 onwards.
using Cells = std::vector<std::string>;
// Changes to a base row: (column, text).
using Edits = std::vector<std::pair<int, std::string>>;

inline void fill(modules::ModuleRules& m, int t, int row, const Cells& cells) {
  for (std::size_t i = 0; i < cells.size(); ++i)
    m.table(t).set_cell(row, static_cast<int>(i) + 1, cells[i]);
}

inline Cells edited(Cells base, const Edits& edits) {
  for (const auto& [col, text] : edits) base[static_cast<std::size_t>(col - 1)] = text;
  return base;
}

// The message the dialog shows on OK, or "" when the tables pass.
inline std::string message(const modules::ModuleRules& m) {
  const auto f = m.Controllo_dati();
  return f ? m.failure_text(*f, lang_en()) : std::string();
}

inline std::string row_text(const rules::RuleTable& t, int row) {
  std::string s;
  for (int c = 1; c < t.column_count(); ++c) s += (c > 1 ? "|" : "") + t.cell(row, c);
  return s;
}

}  // namespace module_test
