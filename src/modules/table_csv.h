#pragma once
// One table of a module to and from CSV (RFC 4180): the header line holds the
// table's attribute names in column order, hidden columns included; each
// further line is one rule's cell texts.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/module_frame.h"

namespace modules {

// One CSV line's fields, quoted where needed, joined with commas, ended by CR LF.
std::string csv_line(const std::vector<std::string>& fields);

// Splits CSV text into records of fields. A leading UTF-8 byte-order mark is
// skipped; lines may end in CR LF or LF. Returns nullopt and a reason for a
// quote that is not closed or text after a closing quote.
std::optional<std::vector<std::vector<std::string>>> parse_csv(std::string_view text,
                                                               std::string& reason);

// The table's rules as OK would save them (rows before the first empty key,
// disabled rows included), with the header line.
std::string export_table_csv(const ModuleRules& rules, int table);

// Replaces the rules of a table from CSV: the rows after them are reset. On a
// refusal (header, field count, too many rules, empty key, a character XML
// cannot hold) the table is unchanged and `reason` says why.
bool import_table_csv(ModuleRules& rules, int table, std::string_view csv, std::string& reason);

// True when every character of the text can stand in an XML attribute value:
// valid UTF-8, and no control character other than tab, LF and CR.
bool xml_can_hold(std::string_view text);

}  // namespace modules
