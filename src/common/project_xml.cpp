/*
 * Loads project XML in two stages, a strict well-formedness check and then pugixml, reporting
 * Missing, Unreadable or Malformed with a position and leaving the document empty on failure.
 * Small readers pick elements and text from the loaded tree. Writing serializes indented without a
 * declaration, replacing characters XML 1.0 forbids with U+FFFD so the strict check accepts the
 * file on reload.
 */
#include "common/project_xml.h"

#include <sstream>

#include "common/codepage.h"
#include "common/xml_check.h"

namespace common {

namespace {
// parse_ws_pcdata_single keeps the text of an element that holds only blanks
// (a value of blanks reads back as written); indentation between elements is
// still no text.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype |
                                   pugi::parse_ws_pcdata_single;

void position_of(std::string_view text, std::ptrdiff_t offset, int& line, int& column) {
  line = 1;
  column = 1;
  if (offset < 0) return;
  const auto end = std::min<std::size_t>(static_cast<std::size_t>(offset), text.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
}
}  // namespace

namespace {

// Reads the UTF-8 sequence at `i`: its length (1 for a byte that starts no
// well-formed sequence) and whether it is a character XML 1.0 allows.
bool xml_char_at(std::string_view s, std::size_t i, std::size_t& length) {
  std::size_t next = i;
  bool ok = true;
  const char32_t cp = next_utf8(s, next, ok);
  length = next - i;
  if (!ok) return false;
  // Below 0x80 only tab, line feed and carriage return are allowed among the control codes; above
  // it every sequence next_utf8 accepts passes except U+FFFE and U+FFFF.
  if (cp < 0x80) return cp >= 0x20 || cp == 0x09 || cp == 0x0A || cp == 0x0D;
  return cp != 0xFFFE && cp != 0xFFFF;
}

bool xml_safe(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); i += n)
    if (!xml_char_at(s, i, n)) return false;
  return true;
}

// Walks the whole tree depth first and checks node values and attribute values; element and
// attribute names are not checked.
bool document_is_xml_safe(const pugi::xml_node& node) {
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (!xml_safe(n.value())) return false;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      if (!xml_safe(a.value())) return false;
    if (!document_is_xml_safe(n)) return false;
  }
  return true;
}

// Same walk, rewriting only the values that fail the check.
void make_xml_safe(pugi::xml_node node) {
  for (pugi::xml_node n = node.first_child(); n; n = n.next_sibling()) {
    if (!xml_safe(n.value())) n.set_value(xml_safe_text(n.value()).c_str());
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      if (!xml_safe(a.value())) a.set_value(xml_safe_text(a.value()).c_str());
    make_xml_safe(n);
  }
}

}  // namespace

// Each rejected sequence becomes one U+FFFD over the length xml_char_at reports, e.g. "a\x01b"
// becomes "a", U+FFFD, "b".
std::string xml_safe_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); i += n) {
    if (xml_char_at(text, i, n))
      out.append(text.substr(i, n));
    else
      out += "\xEF\xBF\xBD";  // U+FFFD
  }
  return out;
}

std::string XmlLoad::describe() const {
  std::ostringstream s;
  s << file;
  // A Missing load with no reason describes as the file name alone.
  if (status == Status::Malformed) s << " (line " << line << ", column " << column << ")";
  if (!reason.empty()) s << ": " << reason;
  return s.str();
}

XmlLoad load_xml_text(std::string_view text, pugi::xml_document& doc, const std::string& name) {
  XmlLoad r;
  r.file = name;
  // Reset first so every early return leaves the document empty rather than holding an earlier
  // file.
  doc.reset();
  // The strict check first: the document reader is lenient and would read
  // many malformed files (two roots, a bare '&', a repeated attribute, ...).
  const XmlCheck check = check_well_formed(text);
  if (check.status == XmlCheck::Status::Malformed) {
    r.status = XmlLoad::Status::Malformed;
    r.reason = check.reason;
    r.line = check.line;
    r.column = check.column;
    return r;
  }
  if (check.status == XmlCheck::Status::TooLarge) {
    r.status = XmlLoad::Status::Unreadable;
    r.reason = check.reason;
    return r;
  }
  pugi::xml_parse_result pr =
      doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
  if (!pr) {
    // On failure pugixml may keep what it read before the error; this reset keeps the
    // empty-on-failure rule.
    doc.reset();
    r.status = XmlLoad::Status::Malformed;
    r.reason = pr.description();
    position_of(text, pr.offset, r.line, r.column);
    return r;
  }
  r.status = XmlLoad::Status::Ok;
  return r;
}

XmlLoad load_xml_file(const std::filesystem::path& path, pugi::xml_document& doc) {
  doc.reset();
  // Only a missing file is Missing; every other read failure is Unreadable.
  ReadResult rr = read_file(path, kMaxProjectFileSize);
  if (rr.status == ReadResult::Status::Missing) {
    XmlLoad r;
    r.file = path.string();
    r.status = XmlLoad::Status::Missing;
    return r;
  }
  if (!rr.ok()) {
    XmlLoad r;
    r.file = path.string();
    r.status = XmlLoad::Status::Unreadable;
    r.reason = rr.reason;
    return r;
  }
  return load_xml_text(rr.data, doc, path.string());
}

// With parse_declaration set, a file that starts with <?xml ...?> yields the declaration node
// here, not the first element.
pugi::xml_node first_top_node(const pugi::xml_document& doc) { return doc.first_child(); }

pugi::xml_node child_element(pugi::xml_node parent, std::string_view name) {
  for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element && name == n.name()) return n;
  return {};
}

bool is_plain_text(pugi::xml_node element) {
  if (element.type() != pugi::node_element) return false;
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_element) return false;
  return true;
}

std::string element_text(pugi::xml_node element) {
  std::string out;
  // Comments and other node kinds are skipped, so <a>x<!--c-->y</a> gives "xy"; an empty element
  // gives an empty string.
  for (pugi::xml_node n = element.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) out += n.value();
  return out;
}

bool read_text_child(pugi::xml_node root, std::string_view name, std::string& out) {
  pugi::xml_node e = child_element(root, name);
  if (!e || !is_plain_text(e)) return false;
  out = element_text(e);
  return true;
}

pugi::xml_node start_project_document(pugi::xml_document& doc, const char* root_name,
                                      const char* version_comment) {
  doc.reset();
  pugi::xml_node root = doc.append_child(root_name);
  // The comment is a sibling after the root, so on reload first_top_node still finds the root,
  // since the serializer writes no declaration.
  if (version_comment) doc.append_child(pugi::node_comment).set_value(version_comment);
  return root;
}

pugi::xml_node append_text_element(pugi::xml_node parent, const char* name, std::string_view text) {
  pugi::xml_node e = parent.append_child(name);
  e.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
  return e;
}

std::string serialize_project_xml(const pugi::xml_document& doc) {
  std::ostringstream s;
  // The copy made by reset(doc) lets the const input stay unchanged while unsafe values are
  // replaced; a safe document is saved directly without copying. Both saves must use the same
  // indent and flags.
  if (!document_is_xml_safe(doc)) {
    pugi::xml_document safe;
    safe.reset(doc);
    make_xml_safe(safe);
    safe.save(
        s, "  ",
        pugi::format_indent | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
        pugi::encoding_utf8);
    return s.str();
  }
  doc.save(s, "  ",
           pugi::format_indent | pugi::format_no_declaration | pugi::format_no_empty_element_tags,
           pugi::encoding_utf8);
  return s.str();
}

WriteResult save_project_xml(const std::filesystem::path& path, const pugi::xml_document& doc) {
  return write_file_atomic(path, serialize_project_xml(doc));
}

}  // namespace common
