/*
 * Builds file error lines: a language-table prefix chosen by the load status or write failure,
 * followed by the file's own description.
 */
#include "lang/file_messages.h"

namespace lang {

std::string file_error_text(const common::XmlLoad& load, const LangTable& texts) {
  const int entry =
      load.status == common::XmlLoad::Status::Unreadable ? kEntryUnreadable : kEntryNotXml;
  return texts.text(entry) + load.describe();
}

std::string write_error_text(const common::WriteResult& result, const LangTable& texts) {
  std::string text = texts.text(kEntryWriteFailed) + result.file;
  // Parentheses appear only when a reason exists.
  if (!result.reason.empty()) text += " (" + result.reason + ")";
  return text;
}

}  // namespace lang
