#include "modules/module_frame.h"

#include <algorithm>

#include <utility>

#include "common/int_conv.h"
#include "common/text.h"
#include "lang/file_messages.h"

namespace modules {

namespace {
// Shared question before OK drops rows below the first empty key.
constexpr int kMsgRowsNotSaved = 1106;
constexpr int kMsgRulesBeyondTable = 1130;
}  // namespace

bool enable_reads_yes(std::string_view cell, EnableMatch match) {
  switch (match) {
    case EnableMatch::TrimUpper:
      return common::upper_ascii(common::trim_view(cell)) == "Y";
    case EnableMatch::Upper:
      return common::upper_ascii(cell) == "Y";
    case EnableMatch::Trim:
      return common::trim_view(cell) == "Y";
  }
  return false;
}

int ModuleDesc::table_index(std::string_view name) const {
  for (std::size_t t = 0; t < tables.size(); ++t)
    if (table_name(static_cast<int>(t)) == name) return static_cast<int>(t);
  return -1;
}

std::string ModuleDesc::table_name(int t) const {
  if (t < 0 || t >= static_cast<int>(tables.size())) return {};
  const std::string& section = tables[static_cast<std::size_t>(t)].section;
  return section.empty() ? root : section;
}

ModuleRules::ModuleRules(const ModuleDesc& desc) : desc_(&desc) {
  tables_.reserve(desc.tables.size());
  for (const TableDesc& t : desc.tables) {
    rules::TableSpec schema = t.schema;
    schema.error_row_entry = desc.error_row_entry;
    schema.delete_prompt_entry = desc.delete_prompt_entry;
    tables_.emplace_back(std::move(schema));
  }
}

void ModuleRules::reset_and_prepare(const std::filesystem::path& project_dir) {
  for (rules::RuleTable& t : tables_) t.reset();
  area_size = 0;
  rules_beyond_tables = 0;
  if (desc_->prepare) desc_->prepare(*this, project_dir);
}

void ModuleRules::load_document(const pugi::xml_document& doc) {
  const pugi::xml_node root = common::first_top_node(doc);
  for (int t = 0; t < table_count(); ++t) {
    const std::string& section = desc_->tables[static_cast<std::size_t>(t)].section;
    const pugi::xml_node parent = section.empty() ? root : common::child_element(root, section);
    if (!parent) continue;
    const int filled = table(t).load_row_elements(parent);
    int elements = 0;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
      if (n.type() == pugi::node_element) ++elements;
    rules_beyond_tables += std::max(0, elements - table(t).rule_count());
    if (!desc_->row_loaded) continue;
    int row = 0;
    for (pugi::xml_node n = parent.first_child(); n && row < filled; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      desc_->row_loaded(*this, t, ++row, n);
    }
  }
}

common::XmlLoad ModuleRules::FormShow(const std::filesystem::path& project_dir) {
  reset_and_prepare(project_dir);
  pugi::xml_document doc;
  common::XmlLoad load = common::load_xml_file(file_in(project_dir), doc);
  if (load.ok()) load_document(doc);
  for (int t = 0; t < table_count(); ++t) {
    renumber(t);
    table(t).set_row_copied(false);
  }
  return load;
}

void ModuleRules::renumber(int t) {
  if (desc_->renumber) desc_->renumber(*this, t);
}

bool ModuleRules::row_enabled(int t, int row) const {
  const rules::RuleTable& tab = table(t);
  if (!tab.schema().enable_column) return true;
  return enable_reads_yes(tab.cell(row, 1), desc_->enable_match);
}

std::optional<ModuleFailure> ModuleRules::Controllo_dati() const {
  for (int t = 0; t < table_count(); ++t) {
    const int rows = saved_rows(t);
    for (int r = 1; r <= rows; ++r) {
      if (!row_enabled(t, r)) continue;
      if (!desc_->check_row) continue;
      if (auto f = desc_->check_row(*this, t, r)) return ModuleFailure{t, *f};
    }
  }
  if (desc_->check_tables)
    if (auto f = desc_->check_tables(*this)) return ModuleFailure{-1, *f};
  return std::nullopt;
}

std::string ModuleRules::failure_text(const ModuleFailure& failure,
                                      const lang::LangTable& lang) const {
  return rules::compose_failure(lang, desc_->error_row_entry, failure.failure);
}

void ModuleRules::build_document(pugi::xml_document& doc) const {
  pugi::xml_node root = common::start_project_document(
      doc, desc_->root.c_str(), desc_->version_comment ? desc_->version_comment->c_str() : nullptr);
  for (int t = 0; t < table_count(); ++t) {
    const std::string& section = desc_->tables[static_cast<std::size_t>(t)].section;
    pugi::xml_node parent = section.empty() ? root : root.append_child(section.c_str());
    table(t).append_row_elements(parent, saved_rows(t));
  }
}

std::string ModuleRules::document_text() const {
  pugi::xml_document doc;
  build_document(doc);
  return common::serialize_project_xml(doc);
}

common::WriteResult ModuleRules::save(const std::filesystem::path& project_dir) const {
  pugi::xml_document doc;
  build_document(doc);
  return common::save_project_xml(file_in(project_dir), doc);
}

bool ModuleRules::unsaved_rows_hold_data() const {
  for (int t = 0; t < table_count(); ++t) {
    // Row saved + 1 is the first row with an empty key; the rows below it are lost.
    for (int r = saved_rows(t) + 2; r <= table(t).rule_count(); ++r)
      if (table(t).row_in_use(r)) return true;
  }
  return false;
}

OkResult ModuleRules::Btn_OKClick(const std::filesystem::path& project_dir,
                                  common::Messenger& messenger,
                                  const lang::LangTable& lang) const {
  if (const auto failure = Controllo_dati()) {
    messenger.error(failure_text(*failure, lang));
    return OkResult::Invalid;
  }
  if (rules_beyond_tables > 0 &&
      messenger.ask_yes_no(lang.text(kMsgRulesBeyondTable) + std::to_string(rules_beyond_tables)) !=
          common::Messenger::Answer::Yes)
    return OkResult::Declined;
  if (unsaved_rows_hold_data() &&
      messenger.ask_yes_no(lang.text(kMsgRowsNotSaved)) != common::Messenger::Answer::Yes)
    return OkResult::Declined;
  const common::WriteResult written = save(project_dir);
  if (!written.ok) {
    messenger.error(lang::write_error_text(written, lang));
    return OkResult::WriteFailed;
  }
  return OkResult::Saved;
}

rules::RowOpResult ModuleRules::Btn_DelRowClick(int t, common::Messenger& messenger,
                                                const lang::LangTable& lang) {
  return table(t).Del_Row(table(t).current_row(), messenger, lang);
}

rules::RowOpResult ModuleRules::Btn_InsRowClick(int t, common::Messenger& messenger,
                                                const lang::LangTable& lang) {
  return table(t).Ins_Row(table(t).current_row(), messenger, lang);
}

rules::RowOpResult ModuleRules::Btn_CopyRowClick(int t, rules::RowCopyBuffer& buffer) {
  const rules::RowOpResult r = table(t).Copy_Row(table(t).current_row(), buffer);
  if (r == rules::RowOpResult::Done)
    for (int o = 0; o < table_count(); ++o)
      if (o != t) table(o).set_row_copied(false);
  return r;
}

rules::RowOpResult ModuleRules::Btn_PasteRowClick(int t, const rules::RowCopyBuffer& buffer,
                                                  common::Messenger& messenger,
                                                  const lang::LangTable& lang) {
  return table(t).Paste_Row(table(t).current_row(), buffer, messenger, lang);
}

rules::ColumnSpec column(rules::EditorKind kind, int title, int hint, const char* attribute,
                         int width, std::optional<std::string> load_default) {
  return rules::make_column(kind, title, hint, attribute, width, std::move(load_default));
}

rules::ColumnSpec row_number_column(int title) {
  rules::ColumnSpec n;
  n.kind = rules::EditorKind::RowNumber;
  n.title_entry = title;
  n.width = 36;
  return n;
}

std::int32_t number(std::string_view text) { return common::to_int_def(text, -1); }

bool number_in(std::string_view text, std::int32_t lo, std::int32_t hi) {
  const std::int32_t v = number(text);
  return v >= lo && v <= hi;
}

rules::CheckFailure fail(int row, int entry, std::string bound, int tail_entry) {
  rules::CheckFailure f;
  f.row = row;
  f.entry = entry;
  f.bound = std::move(bound);
  f.tail_entry = tail_entry;
  return f;
}

rules::CheckFailure fail_at(int row, int col, int entry, std::string bound, int tail_entry) {
  rules::CheckFailure f = fail(row, entry, std::move(bound), tail_entry);
  f.col = col;
  return f;
}

std::optional<std::string> check_module_project(const ModuleDesc& desc,
                                                const std::filesystem::path& project_dir,
                                                const lang::LangTable& lang) {
  ModuleRules rules(desc);
  const common::XmlLoad load = rules.FormShow(project_dir);
  if (!load.ok() && !load.missing()) return lang::file_error_text(load, lang);
  if (const auto failure = rules.Controllo_dati()) return rules.failure_text(*failure, lang);
  return std::nullopt;
}

}  // namespace modules
