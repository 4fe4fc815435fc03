#pragma once
// Texts that tell the user how building the bank files went, taken from the
// language table so translators can replace them.
#include <string>

#include "common/messages.h"
#include "image/bank_compiler.h"
#include "lang/lang_table.h"

namespace image {

// Warning followed by the number of enabled connections found in the file.
inline constexpr int kEntryRulesCut = 1040;

// Error text for a failed build (one line per failed file); empty when it succeeded.
std::string failure_message(const BuildResult& r, const lang::LangTable& table);
// Warning text when enabled rules were left out of bank 2; empty otherwise.
std::string notice_message(const CompileResult& r, const lang::LangTable& table);

// Shows the outcome of a build: the failure as an error, otherwise the notice
// (if any) as a warning. Returns whether the bank files were written, i.e.
// whether the update dialog may open.
bool report_build(const BuildResult& r, const lang::LangTable& table, common::Messenger& messenger);

}  // namespace image
