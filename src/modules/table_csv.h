#pragma once
// One table of a module to and from CSV (RFC 4180): the header line holds the
// table's attribute names in column order, hidden columns included; each
// further line is one rule's cell texts. Spreadsheets save CSV with ",", ";"
// or TAB between fields; import finds the delimiter from the header line.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/xml_check.h"
#include "modules/module_frame.h"

namespace modules {

// The delimiters import tries on the header line, in this order.
inline constexpr char kCsvDelimiters[] = {',', ';', '\t'};
// A CSV file of more bytes cannot make a module file that any reader accepts:
// the file's XML holds every cell and more.
inline constexpr std::size_t kMaxCsvFileSize = common::kMaxProjectFileSize;

// "," ";" or "TAB", for messages.
std::string delimiter_name(char delimiter);

// One CSV line's fields, quoted where needed, joined with `delimiter`, ended by CR LF.
std::string csv_line(const std::vector<std::string>& fields, char delimiter = ',');

// Reads CSV text record by record, so that a caller can stop at its own
// bounds. A leading UTF-8 byte-order mark is skipped; lines may end in CR LF,
// LF or CR. A quote that is not closed, text after a closing quote and a
// quote inside an unquoted field are errors.
class CsvReader {
 public:
  CsvReader(std::string_view text, char delimiter);
  enum class Status { Record, End, Error };
  // The next record. Only the first `max_fields` fields are kept in `fields`;
  // field_count() tells how many the record had.
  Status next(std::vector<std::string>& fields,
              std::size_t max_fields = static_cast<std::size_t>(-1));
  std::size_t field_count() const { return count_; }
  bool blank() const { return blank_; }             // every field of the record is empty
  int record_line() const { return record_line_; }  // 1-based line the last record began on
  const std::string& reason() const { return reason_; }

 private:
  std::string_view text_;
  char delimiter_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int record_line_ = 1;
  std::size_t count_ = 0;
  bool blank_ = true;
  std::string reason_;
};

// Splits CSV text into records of fields. Returns nullopt and a reason
// ("line N: ...") for the reader's errors.
std::optional<std::vector<std::vector<std::string>>> parse_csv(std::string_view text,
                                                               std::string& reason,
                                                               char delimiter = ',');

// Spreadsheets evaluate a cell that starts with "=", "+", "-" or "@". Export
// writes such a cell (after any leading apostrophes) with one more leading
// apostrophe, unless it is a plain number such as -5; import takes exactly
// one leading apostrophe off such a cell. So import(export(x)) == x.
std::string guard_formula(std::string_view cell);
std::string unguard_formula(std::string_view cell);

// The table's rules as OK would save them (rows before the first empty key,
// disabled rows included), with the header line.
std::string export_table_csv(const ModuleRules& rules, int table, char delimiter = ',');

struct CsvImportOptions {
  std::optional<char> delimiter;  // nullopt: the one that splits the header line into its names
  bool allow_empty = false;       // a file without rules empties the table
};

// Replaces the rules of a table from CSV: the rows after them are reset, and
// the table's rules beyond it in the loaded file are forgotten. Blank rows
// (every cell empty) are skipped. On a refusal (size, header, field count,
// too many rules, empty key, a character XML cannot hold, a value its
// column's choices do not allow, no rules without allow_empty) the table is
// unchanged and `reason` says why.
bool import_table_csv(ModuleRules& rules, int table, std::string_view csv, std::string& reason,
                      const CsvImportOptions& options = {});

// True when every character of the text can stand in an XML attribute value:
// valid UTF-8, and no control character other than tab, LF and CR.
bool xml_can_hold(std::string_view text);

// Why the readers of module files would refuse the file these rules make
// (its size, elements, attributes or '=' characters beyond their bounds);
// nullopt when they accept it.
std::optional<std::string> unreadable_file_reason(const ModuleRules& rules);

}  // namespace modules
