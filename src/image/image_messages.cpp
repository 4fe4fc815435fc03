/*
 * Turns a build result into user texts from the language table. A compile failure takes precedence
 * over write failures, which give one line per bank file that failed. report_build shows either
 * the failure as an error or the rules-cut notice as a warning, never both.
 */
#include "image/image_messages.h"

#include "lang/file_messages.h"

namespace image {

std::string failure_message(const BuildResult& r, const lang::LangTable& table) {
  if (const common::XmlLoad* f = r.compile.failure()) return lang::file_error_text(*f, table);
  // When nothing was written there are no write results to report, so a build that did not fail in
  // compiling yields no text.
  if (!r.written) return {};
  std::string out;
  for (const common::WriteResult* w : {&r.write.bank1, &r.write.bank2}) {
    if (w->ok) continue;
    if (!out.empty()) out += "\n";
    out += lang::write_error_text(*w, table);
  }
  return out;
}

std::string notice_message(const CompileResult& r, const lang::LangTable& table) {
  if (!r.rules_cut()) return {};
  return table.text(kEntryRulesCut) + std::to_string(r.enabled_rules);
}

bool report_build(const BuildResult& r, const lang::LangTable& table,
                  common::Messenger& messenger) {
  if (!r.ok()) {
    messenger.error(failure_message(r, table));
    return false;
  }
  if (const std::string notice = notice_message(r.compile, table); !notice.empty())
    messenger.warning(notice);
  return true;
}

}  // namespace image
