#pragma once
#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <string_view>

#include "common/file_io.h"

namespace common {

// Outcome of reading a project file. A file that exists but is not
// well-formed is its own outcome, so callers report it instead of
// overwriting the user's file with defaults.
struct XmlLoad {
  enum class Status { Ok, Missing, Malformed, Unreadable };
  Status status = Status::Missing;
  std::string file;
  int line = 0;    // 1-based, for Malformed
  int column = 0;  // 1-based, for Malformed
  std::string reason;
  bool ok() const { return status == Status::Ok; }
  bool missing() const { return status == Status::Missing; }
  // "file (line L, column C): reason" for Malformed, "file: reason" for Unreadable.
  std::string describe() const;
};

// Parses a file keeping the XML declaration, processing instructions, the
// document type and comments as top-level nodes, so that "the first top-level
// node" is what the project files mean by their root.
// A file or text is first checked for well-formedness by a strict XML 1.0
// parser (common/xml_check.h); only a well-formed document within the size
// bounds is read. Beyond the bounds the load is Unreadable with the reason.
XmlLoad load_xml_file(const std::filesystem::path& path, pugi::xml_document& doc);
XmlLoad load_xml_text(std::string_view text, pugi::xml_document& doc, const std::string& name = "");

// The root as the system takes it: the first top-level node, whatever it is.
pugi::xml_node first_top_node(const pugi::xml_document& doc);
// First child element named exactly `name` (other node kinds are skipped).
pugi::xml_node child_element(pugi::xml_node parent, std::string_view name);
// True for an element that holds no child elements (only text, or nothing).
bool is_plain_text(pugi::xml_node element);
// The text content of a plain-text element (all its text pieces joined).
std::string element_text(pugi::xml_node element);

// Looks up `root`/`name` and returns its text when it is a plain-text element.
bool read_text_child(pugi::xml_node root, std::string_view name, std::string& out);

// Starts a project document: the root element, then (when given) the version
// comment after it at top level.
pugi::xml_node start_project_document(pugi::xml_document& doc, const char* root_name,
                                      const char* version_comment);
// Adds <name>text</name> to parent.
pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, std::string_view text);

// `text` with every character that an XML 1.0 document cannot hold (control
// characters other than tab, line feed and carriage return, U+FFFE, U+FFFF,
// bytes that are not UTF-8) replaced by U+FFFD.
std::string xml_safe_text(std::string_view text);

// Serialises without a declaration, in UTF-8, indented. Values holding
// characters XML 1.0 cannot hold are written through xml_safe_text(), so that
// the strict check accepts every file the writers make.
std::string serialize_project_xml(const pugi::xml_document& doc);
// Serialises and replaces the file atomically.
WriteResult save_project_xml(const std::filesystem::path& path, const pugi::xml_document& doc);

}  // namespace common
