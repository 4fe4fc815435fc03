#pragma once
// The EtherNet/IP connection table: a module on the module frame, with its
// columns, its file EtherNetIP_Master_Rules.xml, its checks and totals, and
// the EDS import into a row. TFEtherNetIP_Master_Access shows an
// EtherNetIPRules and calls it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_io.h"
#include "common/messages.h"
#include "common/project_files.h"
#include "common/project_xml.h"
#include "lang/lang_table.h"
#include "modules/module_frame.h"
#include "rules/eds_connection.h"
#include "rules/rule_table.h"

namespace modules {

// The description of the connection table on the module frame.
const ModuleDesc& ethernetip_module();

}  // namespace modules

namespace rules {

using common::kEtherNetIPRulesFile;
inline constexpr const char* kEtherNetIPRoot = "EtherNetIP_Master_Access";
inline constexpr const char* kEtherNetIPVersion = "SW_VERSION = 1.009";
inline constexpr int kEtherNetIPRows = 10;
inline constexpr int kEtherNetIPColumns = 15;
// Largest sums of Num Input and of Num Output over the checked rows.
inline constexpr int kEtherNetIPMaxTotalBytes = 1438;
inline constexpr const char* kDimHeaderDefault = "Default";

// Columns of the connection table.
enum EtherNetIPColumn : int {
  kColN = 0,
  kColEnable = 1,
  kColIPAddress = 2,
  kColStartInput = 3,
  kColNumInput = 4,
  kColStartOutput = 5,
  kColNumOutput = 6,
  kColTimePoll = 7,
  kColInstanceTO = 8,
  kColConnPointTO = 9,
  kColInstanceOT = 10,
  kColConnPointOT = 11,
  kColDimHeaderTO = 12,
  kColDimHeaderOT = 13,
  kColMnemonic = 14,
};

// Language entries of the dialog.
inline constexpr int kEtherNetIPErrorRowEntry = 831;
inline constexpr int kEtherNetIPTotalInputEntry = 838;
inline constexpr int kEtherNetIPTotalOutputEntry = 839;
inline constexpr int kEtherNetIPDeletePromptEntry = 840;
inline constexpr int kEtherNetIPNoFreeRowEntry = 861;  // Import EDS with every row in use

// The connection table as created: 10 rules, 15 columns (none hidden), header
// and hint entries, Enable column 1, key column 2 (IP Address).
TableSpec ethernetip_table_spec();

// Loads rules file text into `table` (already reset): the first top-level node
// is the root whatever its name; its first ten element children fill rows
// 1..10, absent attributes giving "N" (Enable), "Default" (Dim Header) or empty.
// Returns the parse outcome; on failure the table is left as it was.
common::XmlLoad load_ethernetip_rules_text(std::string_view xml, RuleTable& table);

// The rows that are saved: 1, 2, ... before the first row whose IP Address,
// trimmed, is empty (enabled or not).
int ethernetip_saved_rows(const RuleTable& table);
// The file as written: root, version comment, one "row" per saved row with
// the fourteen attributes in column order, values exactly as in the cells.
std::string ethernetip_rules_document(const RuleTable& table);
common::WriteResult save_ethernetip_rules(const std::filesystem::path& file,
                                          const RuleTable& table);

// Validation in the dialog's order; the first failure, or nullopt when the
// table may be saved. Row failures carry the row and the check's entry; the
// totals carry row 0, entry 838 or 839 and the bound "1438".
std::optional<CheckFailure> validate_ethernetip(const RuleTable& table,
                                                int max_input_bytes = kEtherNetIPMaxTotalBytes,
                                                int max_output_bytes = kEtherNetIPMaxTotalBytes);
// The message box text of a failure ("Error row " + row + message, or the
// total's message + "1438").
std::string ethernetip_failure_text(const CheckFailure& failure, const lang::LangTable& lang);

// True when a row below the first row without an address holds typed text
// (a non-check-box cell that is not blank): saving would drop it.
bool ethernetip_unsaved_rows_hold_data(const RuleTable& table);

// First row whose IP Address and Instance T > O are both empty after
// trimming; nullopt when all ten rows are taken.
std::optional<int> ethernetip_first_free_row(const RuleTable& table);
// Puts a connection into the first free row: Instance/Conn. Point T > O into
// cells 8/9, O > T into 10/11, header T > O into 12, O > T into 13; nothing
// else changes. Returns the row, or nullopt (and no change) when none is free.
std::optional<int> import_eds_connection(RuleTable& table, const EdsConnectionTexts& connection);

using modules::OkResult;

// The state of the connection dialog between its controls and the file: the
// module frame's state with the table's own calls, which name the file
// itself rather than the project directory.
class EtherNetIPRules : public modules::ModuleRules {
 public:
  EtherNetIPRules();  // FormCreate: rows 1..10 reset

  using ModuleRules::table;
  RuleTable& table() { return table(0); }
  const RuleTable& table() const { return table(0); }
  int max_input_bytes() const { return total_limits[0]; }
  int max_output_bytes() const { return total_limits[1]; }

  // Opening: reset the rows (ten enabled empty rows), set both maximum totals
  // to 1438, load `rules_file` when it exists, clear the row-copied flag.
  // Ok and Missing let the dialog open; Malformed or Unreadable mean the file
  // must not be overwritten: the dialog shows file_error_text() and stays shut.
  common::XmlLoad FormShow(const std::filesystem::path& rules_file) {
    return FormShow_file(rules_file);
  }

  // Validation; see validate_ethernetip.
  std::optional<CheckFailure> Controllo_dati() const;

  // OK button: validate (error box on failure), ask entry 1106 when rows below
  // the first row without an address hold data (only Yes goes on), save
  // atomically (error box with entry 1108 on failure).
  OkResult Btn_OKClick(const std::filesystem::path& rules_file, common::Messenger& messenger,
                       const lang::LangTable& lang) const {
    return Btn_OKClick_file(rules_file, messenger, lang);
  }

  // Row buttons on the current row; see RuleTable. Insert enables the new row.
  RowOpResult Btn_DelRowClick(common::Messenger& messenger, const lang::LangTable& lang) {
    return ModuleRules::Btn_DelRowClick(0, messenger, lang);
  }
  RowOpResult Btn_InsRowClick(common::Messenger& messenger, const lang::LangTable& lang) {
    return ModuleRules::Btn_InsRowClick(0, messenger, lang);
  }
  RowOpResult Btn_CopyRowClick(RowCopyBuffer& buffer) {
    return ModuleRules::Btn_CopyRowClick(0, buffer);
  }
  RowOpResult Btn_PasteRowClick(const RowCopyBuffer& buffer, common::Messenger& messenger,
                                const lang::LangTable& lang) {
    return ModuleRules::Btn_PasteRowClick(0, buffer, messenger, lang);
  }
};

}  // namespace rules
