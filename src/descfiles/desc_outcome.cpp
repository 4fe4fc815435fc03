/*
 * Turns a writer's Outcome into a message, and holds the steps all writers share: reading a
 * project or rules file into an XML document, and writing the lines with the result kept in the
 * Outcome. A missing file counts as empty rather than as an error. Only a file that exists but
 * cannot be read as XML stops the writer.
 */
#include "descfiles/desc_outcome.h"

#include "descfiles/text_file.h"
#include "lang/file_messages.h"

namespace descfiles {

std::string outcome_message(const Outcome& o, const lang::LangTable& texts) {
  switch (o.status) {
    case Outcome::Status::Written:
      return {};
    case Outcome::Status::NotXml:
      return lang::file_error_text(o.load, texts);
    case Outcome::Status::BadRule:
      return texts.text(o.entry) + o.detail;
    case Outcome::Status::WriteFailed:
      return lang::write_error_text(o.write, texts);
  }
  // Reached only for a status value outside the four cases above.
  return {};
}

namespace {

bool load(const std::filesystem::path& path, pugi::xml_document& doc, Outcome& out,
          bool note_missing) {
  common::XmlLoad l = common::load_xml_file(path, doc);
  // Anything but a readable document or a missing file is reported.
  if (!l.ok() && !l.missing()) {
    out.status = Outcome::Status::NotXml;
    out.load = l;
    // Cleared so that the document keeps nothing from the failed read.
    doc.reset();
    return false;
  }
  if (l.missing()) {
    doc.reset();
    if (note_missing) out.missing.push_back(path);
  }
  return true;
}

}  // namespace

bool load_project_file(const std::filesystem::path& path, pugi::xml_document& doc, Outcome& out) {
  return load(path, doc, out, false);
}

bool load_rules_file(const std::filesystem::path& path, pugi::xml_document& doc, Outcome& out) {
  return load(path, doc, out, true);
}

void write_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                 Charset charset, Outcome& out) {
  out.path = path;
  out.write = write_text_file(path, lines, charset);
  if (!out.write.ok) {
    // The writer may leave the file name empty; the path is put in so that the message names the
    // file.
    if (out.write.file.empty()) out.write.file = path.string();
    out.status = Outcome::Status::WriteFailed;
  } else {
    out.status = Outcome::Status::Written;
  }
}

}  // namespace descfiles
