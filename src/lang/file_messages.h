#pragma once
#include <string>

#include "common/file_io.h"
#include "common/project_xml.h"
#include "lang/lang_table.h"

namespace lang {

// Shared messages about project files, for every dialog and the command line.
inline constexpr int kEntryWriteFailed = 1108;  // followed by the file and the reason
inline constexpr int kEntryNotXml = 1109;       // followed by the file, the position and the reason
inline constexpr int kEntryUnreadable = 1110;   // followed by the file and the reason

// "Error! The file is not a valid XML document: file (line L, column C): reason",
// or for a file that exists but cannot be read "Error! The file could not be read: file: reason"
std::string file_error_text(const common::XmlLoad& load, const LangTable& texts);
// "Error! The file could not be written: file (reason)"
std::string write_error_text(const common::WriteResult& result, const LangTable& texts);

}  // namespace lang
