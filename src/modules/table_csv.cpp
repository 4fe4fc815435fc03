#include "modules/table_csv.h"

#include "common/text.h"

namespace modules {

namespace {

bool needs_quotes(std::string_view f) {
  return f.find_first_of(",\"\r\n") != std::string_view::npos;
}

std::vector<std::string> header_of(const rules::RuleTable& t) {
  std::vector<std::string> h;
  for (int c = 1; c < t.column_count(); ++c) h.push_back(t.column(c).attribute);
  return h;
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
  return s;
}

}  // namespace

std::string csv_line(const std::vector<std::string>& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += ',';
    const std::string& f = fields[i];
    if (!needs_quotes(f)) {
      line += f;
      continue;
    }
    line += '"';
    for (char c : f) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  line += "\r\n";
  return line;
}

std::optional<std::vector<std::vector<std::string>>> parse_csv(std::string_view text,
                                                               std::string& reason) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  std::size_t i = 0;
  int line = 1;
  const std::size_t n = text.size();
  while (i < n) {
    // One field.
    if (text[i] == '"') {
      ++i;
      const int start_line = line;
      bool closed = false;
      while (i < n) {
        const char c = text[i++];
        if (c == '"') {
          if (i < n && text[i] == '"') {
            field += '"';
            ++i;
          } else {
            closed = true;
            break;
          }
        } else {
          if (c == '\n') ++line;
          field += c;
        }
      }
      if (!closed) {
        reason = "line " + std::to_string(start_line) + ": a quoted field is not closed";
        return std::nullopt;
      }
      if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        reason = "line " + std::to_string(line) + ": text after a closing quote";
        return std::nullopt;
      }
    } else {
      while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '"') {
          reason = "line " + std::to_string(line) + ": a quote inside an unquoted field";
          return std::nullopt;
        }
        field += text[i++];
      }
    }
    record.push_back(std::move(field));
    field.clear();
    if (i >= n) break;
    if (text[i] == ',') {
      ++i;
      if (i == n) record.emplace_back();  // a trailing comma ends with an empty field
      continue;
    }
    // Line end: CR LF or LF (a lone CR ends the line as well).
    if (text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    ++line;
    records.push_back(std::move(record));
    record.clear();
  }
  if (!record.empty()) records.push_back(std::move(record));
  return records;
}

std::string export_table_csv(const ModuleRules& rules, int t) {
  const rules::RuleTable& table = rules.table(t);
  std::string out = csv_line(header_of(table));
  const int rows = rules.saved_rows(t);
  std::vector<std::string> fields;
  for (int r = 1; r <= rows; ++r) {
    fields.clear();
    for (int c = 1; c < table.column_count(); ++c) fields.push_back(table.cell(r, c));
    out += csv_line(fields);
  }
  return out;
}

bool xml_can_hold(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
      ++i;
      continue;
    }
    int len = 0;
    std::uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0) {
      len = 2;
      cp = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      cp = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      cp = b & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      if ((cb & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cb & 0x3F);
    }
    // Overlong forms, surrogates, the two non-characters XML excludes, and beyond Unicode.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF)
      return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

bool import_table_csv(ModuleRules& rules, int t, std::string_view csv, std::string& reason) {
  auto records = parse_csv(csv, reason);
  if (!records) return false;
  rules::RuleTable& table = rules.table(t);
  const std::vector<std::string> header = header_of(table);
  if (records->empty() || (*records)[0] != header) {
    reason = "the header line must be: " + join(header);
    return false;
  }
  const std::size_t fields = header.size();
  const std::size_t rule_lines = records->size() - 1;
  if (rule_lines > static_cast<std::size_t>(table.rule_count())) {
    reason = std::to_string(rule_lines) + " rules, the table holds at most " +
             std::to_string(table.rule_count());
    return false;
  }
  const int key = table.schema().key_column;
  for (std::size_t i = 1; i < records->size(); ++i) {
    const std::vector<std::string>& rec = (*records)[i];
    const std::string where = "rule " + std::to_string(i) + " (line " + std::to_string(i + 1) + ")";
    if (rec.size() != fields) {
      reason = where + ": " + std::to_string(rec.size()) + " fields, the header has " +
               std::to_string(fields);
      return false;
    }
    if (key >= 1 && common::trim_view(rec[static_cast<std::size_t>(key - 1)]).empty()) {
      reason = where + ": the " + header[static_cast<std::size_t>(key - 1)] + " cell is empty";
      return false;
    }
    for (std::size_t c = 0; c < rec.size(); ++c)
      if (!xml_can_hold(rec[c])) {
        reason = where + ": the " + header[c] + " cell holds a character XML cannot hold";
        return false;
      }
  }
  // Accepted: the rules replace the table, the rows after them as reset.
  for (int r = 1; r <= table.rule_count(); ++r) {
    for (int c = 1; c < table.column_count(); ++c) table.set_cell(r, c, "");
    if (table.schema().enable_column && table.column_count() > 1) table.set_cell(r, 1, "Y");
  }
  for (std::size_t i = 1; i < records->size(); ++i) {
    const std::vector<std::string>& rec = (*records)[i];
    for (std::size_t c = 0; c < rec.size(); ++c)
      table.set_cell(static_cast<int>(i), static_cast<int>(c) + 1, rec[c]);
  }
  rules.renumber(t);
  return true;
}

}  // namespace modules
