#pragma once
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/project_xml.h"
#include "descfiles/text_file.h"
#include "lang/lang_table.h"

namespace descfiles {

// What became of one writer run. Only Written means a file was written.
struct Outcome {
  enum class Status {
    Written,
    NotXml,       // a project file exists but could not be read as XML; nothing written
    BadRule,      // the project holds a rule the file cannot express; nothing written
    WriteFailed,  // the file could not be written; an old file stays as it was
  };
  Status status = Status::Written;
  std::filesystem::path path;  // the file written (or meant to be)
  common::XmlLoad load;        // NotXml
  int entry = 0;               // BadRule: the message entry ...
  std::string detail;          // ... and what follows it
  common::WriteResult write;   // WriteFailed
  // Rule files that did not exist and were read as empty, so the file holds
  // none of their rules.
  std::vector<std::filesystem::path> missing;
  bool ok() const { return status == Status::Written; }
};

// The message for a run that did not write (empty for Written).
std::string outcome_message(const Outcome& outcome, const lang::LangTable& texts);

// Reads a project file for a writer. Returns false (and fills `out` with
// NotXml) when the file exists but cannot be read as XML; a missing file
// leaves `doc` empty and returns true.
bool load_project_file(const std::filesystem::path& path, pugi::xml_document& doc, Outcome& out);
// The same for a file of rules; a missing one is also added to `out.missing`.
bool load_rules_file(const std::filesystem::path& path, pugi::xml_document& doc, Outcome& out);

// Writes the lines and records the result in `out`.
void write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 Charset charset, Outcome& out);

}  // namespace descfiles
