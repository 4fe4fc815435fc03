#include "image/image_messages.h"

namespace image {

std::string failure_message(const BuildResult& r, const lang::LangTable& table) {
  if (const common::XmlLoad* f = r.compile.failure())
    return table.text(kEntryNotXml) + f->describe();
  if (!r.written) return {};
  std::string out;
  for (const common::WriteResult* w : {&r.write.bank1, &r.write.bank2}) {
    if (w->ok) continue;
    if (!out.empty()) out += "\n";
    out += table.text(kEntryFileNotWritten) + w->file;
    if (!w->reason.empty()) out += " (" + w->reason + ")";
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
