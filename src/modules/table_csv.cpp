/*
 * Moves one rule table to and from CSV text. Export writes a header of column attributes and one
 * line per saved rule, quoting fields where needed and prefixing formula-like cells with an
 * apostrophe. CsvReader splits text into records and tracks line numbers for messages, as well as
 * field counts beyond what it stores. Import picks the delimiter by matching the header, then
 * reads and validates every rule before it touches the table, so a rejected file leaves the table
 * as it was. On success it replaces all rules, then calls renumber and forget_rules_beyond.
 */
#include "modules/table_csv.h"

#include "common/codepage.h"

#include "common/int_conv.h"
#include "common/project_xml.h"
#include "common/text.h"

namespace modules {

namespace {

// A field is quoted when it holds the delimiter, a quote or a line break, and written as is
// otherwise.
bool needs_quotes(std::string_view f, char delimiter) {
  for (char c : f)
    if (c == delimiter || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

// Column 0, the row number, is never exported or imported, so header index i maps to table column
// i + 1.
std::vector<std::string> header_of(const rules::RuleTable& t) {
  std::vector<std::string> h;
  for (int c = 1; c < t.column_count(); ++c) h.push_back(t.column(c).attribute);
  return h;
}

// Always joins with commas, for messages only, whatever the file's delimiter.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
  return s;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number a spreadsheet reads as a number, not as a formula: an
// optional sign, digits, an optional decimal point.
bool plain_number(std::string_view s) {
  // For example, "-12.5" and "7." pass, while "." (no digit), "1.2.3" and "" fail.
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  bool digits = false, point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      digits = true;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// Whether the cell, after its leading apostrophes, starts a formula.
bool formula_after_apostrophes(std::string_view cell) {
  // For example, "''=A1" starts a formula, but "'''" does not.
  const std::size_t first = cell.find_first_not_of('\'');
  if (first == std::string_view::npos) return false;
  const char c = cell[first];
  return c == '=' || c == '+' || c == '-' || c == '@';
}

// A cell value for a one-line message: at most 60 bytes, line breaks and
// tabs as blanks.
std::string shown(std::string_view value) {
  std::size_t n = value.size();
  if (n > 60) {
    // Backs up off UTF-8 continuation bytes, so the cut never splits a character.
    n = 60;
    while (n > 0 && (static_cast<unsigned char>(value[n]) & 0xC0) == 0x80) --n;
  }
  std::string s(value.substr(0, n));
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return "\"" + s + (n < value.size() ? "...\"" : "\"");
}

}  // namespace

std::string delimiter_name(char delimiter) {
  // Tab is named in words, since it would not show between quotes.
  if (delimiter == '\t') return "TAB";
  return "\"" + std::string(1, delimiter) + "\"";
}

// Quotes inside a quoted field are doubled, so a"b becomes "a""b". Every line, the last included,
// ends in CR LF.
std::string csv_line(const std::vector<std::string>& fields, char delimiter) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) line += delimiter;
    const std::string& f = fields[i];
    if (!needs_quotes(f, delimiter)) {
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

CsvReader::CsvReader(std::string_view text, char delimiter) : text_(text), delimiter_(delimiter) {
  // A leading UTF-8 byte order mark is skipped, so it does not become part of the first header
  // name.
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
}

// count_ counts every field, but fields keeps at most max_fields, so callers can spot an extra
// field without storing a whole line. blank_ stays true only when every field is empty.
CsvReader::Status CsvReader::next(std::vector<std::string>& fields, std::size_t max_fields) {
  fields.clear();
  count_ = 0;
  blank_ = true;
  const std::size_t n = text_.size();
  if (pos_ >= n) return Status::End;
  // The record's starting line is kept for messages, since quoted fields may span lines.
  record_line_ = line_;
  std::string field;
  while (true) {
    field.clear();
    // A quoted field may hold delimiters and line breaks, and a doubled quote inside it gives one
    // quote.
    if (pos_ < n && text_[pos_] == '"') {
      ++pos_;
      const int start_line = line_;
      bool closed = false;
      while (pos_ < n) {
        const char c = text_[pos_++];
        if (c == '"') {
          if (pos_ < n && text_[pos_] == '"') {
            field += '"';
            ++pos_;
          } else {
            closed = true;
            break;
          }
        } else {
          // Inside quotes, only LF advances the line count.
          if (c == '\n') ++line_;
          field += c;
        }
      }
      if (!closed) {
        // Reported at the line where the quote opened.
        reason_ = "line " + std::to_string(start_line) + ": a quoted field is not closed";
        return Status::Error;
      }
      // After a closing quote, only a delimiter, a line end or the end of the text may follow.
      if (pos_ < n && text_[pos_] != delimiter_ && text_[pos_] != '\r' && text_[pos_] != '\n') {
        reason_ = "line " + std::to_string(line_) + ": text after a closing quote";
        return Status::Error;
      }
    } else {
      while (pos_ < n && text_[pos_] != delimiter_ && text_[pos_] != '\r' && text_[pos_] != '\n') {
        if (text_[pos_] == '"') {
          // Quotes are allowed only in quoted fields.
          reason_ = "line " + std::to_string(line_) + ": a quote inside an unquoted field";
          return Status::Error;
        }
        field += text_[pos_++];
      }
    }
    ++count_;
    if (!field.empty()) blank_ = false;
    if (fields.size() < max_fields) fields.push_back(field);
    if (pos_ >= n) return Status::Record;
    if (text_[pos_] == delimiter_) {
      ++pos_;  // a delimiter at the very end gives a last, empty field
      continue;
    }
    // Line end: CR LF, LF or a lone CR.
    if (text_[pos_] == '\r') ++pos_;
    if (pos_ < n && text_[pos_] == '\n') ++pos_;
    // Each of the three line endings counts as one line.
    ++line_;
    return Status::Record;
  }
}

std::optional<std::vector<std::vector<std::string>>> parse_csv(std::string_view text,
                                                               std::string& reason,
                                                               char delimiter) {
  // Stops at the first malformed record and returns no partial result.
  CsvReader reader(text, delimiter);
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  while (true) {
    const CsvReader::Status st = reader.next(fields);
    if (st == CsvReader::Status::End) return records;
    if (st == CsvReader::Status::Error) {
      reason = reader.reason();
      return std::nullopt;
    }
    records.push_back(fields);
  }
}

std::string guard_formula(std::string_view cell) {
  // Plain numbers such as "-5" or "+3.2" get no apostrophe. "=SUM(A1)" becomes "'=SUM(A1)", and
  // "'=x" becomes "''=x", since apostrophes already present are skipped when looking for the
  // formula.
  if (!formula_after_apostrophes(cell) || plain_number(cell)) return std::string(cell);
  return "'" + std::string(cell);
}

std::string unguard_formula(std::string_view cell) {
  // Removes exactly one apostrophe, and only where guard_formula would have added one. So "''=x"
  // returns to "'=x", and "'abc" stays unchanged.
  if (!cell.empty() && cell[0] == '\'' && formula_after_apostrophes(cell))
    return std::string(cell.substr(1));
  return std::string(cell);
}

std::string export_table_csv(const ModuleRules& rules, int t, char delimiter) {
  const rules::RuleTable& table = rules.table(t);
  std::string out = csv_line(header_of(table), delimiter);
  // Only saved rows are written, not every rule row.
  const int rows = rules.saved_rows(t);
  std::vector<std::string> fields;
  for (int r = 1; r <= rows; ++r) {
    fields.clear();
    for (int c = 1; c < table.column_count(); ++c)
      fields.push_back(guard_formula(table.cell(r, c)));
    out += csv_line(fields, delimiter);
  }
  return out;
}

bool xml_can_hold(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    bool ok = false;
    // next_utf8 advances i past the decoded character.
    const char32_t cp = common::next_utf8(s, i, ok);
    // Invalid UTF-8 (overlong forms, surrogates, beyond Unicode), the
    // control characters and the two non-characters that XML excludes.
    if (!ok || cp == 0xFFFE || cp == 0xFFFF) return false;
    // Tab, LF and CR are the only control characters allowed, so a cell holding byte 0x01 is
    // rejected.
    if (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') return false;
  }
  return true;
}

bool import_table_csv(ModuleRules& rules, int t, std::string_view csv, std::string& reason,
                      const CsvImportOptions& options) {
  // The size limit is checked before any parsing.
  if (csv.size() > kMaxCsvFileSize) {
    reason = "the file is larger than " + std::to_string(kMaxCsvFileSize / (1024 * 1024)) +
             " MB, more than a module file may hold";
    return false;
  }
  rules::RuleTable& table = rules.table(t);
  const std::vector<std::string> header = header_of(table);
  const std::size_t fields = header.size();

  // The delimiter: the one that splits the header line into the table's names.
  std::vector<char> tried;
  // A given delimiter is the only one tried; otherwise each one in kCsvDelimiters is tried in
  // order.
  if (options.delimiter) {
    tried.push_back(*options.delimiter);
  } else {
    tried.assign(std::begin(kCsvDelimiters), std::end(kCsvDelimiters));
  }
  std::optional<CsvReader> reader;
  std::vector<std::string> record;
  for (char d : tried) {
    CsvReader r(csv, d);
    // Reading up to fields + 1 fields lets an extra header name show in field_count. The names
    // must match exactly, in order and in case.
    if (r.next(record, fields + 1) == CsvReader::Status::Record && r.field_count() == fields &&
        record == header) {
      // The copy keeps its position after the header, so reading the rules continues from there.
      reader = r;
      break;
    }
  }
  if (!reader) {
    std::string names;
    for (std::size_t i = 0; i < tried.size(); ++i)
      names += (i == 0 ? "" : i + 1 == tried.size() ? " and " : ", ") + delimiter_name(tried[i]);
    reason =
        "the header line must be: " + join(header) +
        (tried.size() == 1 ? " (delimiter " + names + ")" : " (delimiters tried: " + names + ")");
    return false;
  }

  // The rules, up to the table's size: reading stops at the first rule too many.
  const int key = table.schema().key_column;
  std::vector<std::optional<ColumnChoices>> choices;
  // Holds one entry per column from column 1 on, so choices[c] belongs to header[c].
  for (int c = 1; c < table.column_count(); ++c) choices.push_back(rules.column_choices(t, c));
  std::vector<std::vector<std::string>> rows;
  while (true) {
    const CsvReader::Status st = reader->next(record, fields);
    if (st == CsvReader::Status::End) break;
    if (st == CsvReader::Status::Error) {
      reason = reader->reason();
      return false;
    }
    // Blank records are skipped before rules are numbered, so they neither count toward the limit
    // nor shift "rule N" in messages.
    if (reader->blank()) continue;  // a cleared spreadsheet row
    const std::string where = "rule " + std::to_string(rows.size() + 1) + " (line " +
                              std::to_string(reader->record_line()) + ")";
    // The limit is hit only when another non-blank rule arrives after the table is already full.
    if (rows.size() == static_cast<std::size_t>(table.rule_count())) {
      reason = where + ": the table holds at most " + std::to_string(table.rule_count()) + " rules";
      return false;
    }
    if (reader->field_count() != fields) {
      reason = where + ": " + std::to_string(reader->field_count()) + " fields, the header has " +
               std::to_string(fields);
      return false;
    }
    // Cells are unguarded before any check, so the checks see exactly what the table will store.
    for (std::string& cell : record) cell = unguard_formula(cell);
    // The index is key - 1 because the header starts at column 1.
    if (key >= 1 && common::trim_view(record[static_cast<std::size_t>(key - 1)]).empty()) {
      reason = where + ": the " + header[static_cast<std::size_t>(key - 1)] + " cell is empty";
      return false;
    }
    for (std::size_t c = 0; c < fields; ++c) {
      if (!xml_can_hold(record[c])) {
        reason = where + ": the " + header[c] + " cell holds a character XML cannot hold";
        return false;
      }
      if (choices[c] && !choices[c]->allows(record[c])) {
        reason = where + ": the " + header[c] + " cell holds " + shown(record[c]) +
                 ", allowed: " + choices[c]->describe();
        return false;
      }
    }
    rows.push_back(std::move(record));
    record.clear();
  }
  // Without this refusal, an empty file would clear every rule.
  if (rows.empty() && !options.allow_empty) {
    reason = "the file holds no rule; importing it would empty the table (--allow-empty does that)";
    return false;
  }

  // Accepted: the rules replace the table, the rows after them as reset.
  for (int r = 1; r <= table.rule_count(); ++r) {
    // Every rule row is cleared first, so rows after the imported ones end up empty.
    for (int c = 1; c < table.column_count(); ++c) table.set_cell(r, c, "");
    // Each row defaults to "Y" when there is an Enable column; imported rows then overwrite it
    // with their own Enable cell.
    if (table.schema().enable_column && table.column_count() > 1) table.set_cell(r, 1, "Y");
  }
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t c = 0; c < fields; ++c)
      table.set_cell(static_cast<int>(i) + 1, static_cast<int>(c) + 1, rows[i][c]);
  // Renumbering comes after the writes, so it sees the new Enable values.
  rules.renumber(t);
  rules.forget_rules_beyond(t);
  return true;
}

std::optional<std::string> unreadable_file_reason(const ModuleRules& rules) {
  // Parses the module's current document text under the module's file name.
  const std::string text = rules.document_text();
  pugi::xml_document doc;
  const common::XmlLoad load = common::load_xml_text(text, doc, rules.desc().file);
  if (load.ok()) return std::nullopt;
  // An Unreadable load returns its raw reason; any other failure returns its description.
  return load.status == common::XmlLoad::Status::Unreadable ? load.reason : load.describe();
}

}  // namespace modules
