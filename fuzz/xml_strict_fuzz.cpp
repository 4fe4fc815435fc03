// The strict XML layer over any bytes: no crash, malformed input always has a
// position, a document only loads when the strict check accepts it, and what
// the project writers make of a loaded document is well-formed again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/project_xml.h"
#include "common/xml_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const common::XmlCheck check = common::check_well_formed(text);
  if (check.status == common::XmlCheck::Status::Malformed &&
      (check.line < 1 || check.column < 1 || check.reason.empty()))
    __builtin_trap();

  pugi::xml_document doc;
  const common::XmlLoad load = common::load_xml_text(text, doc, "f.xml");
  if (load.ok() && !check.ok()) __builtin_trap();
  if (!load.ok()) return 0;

  // A declaration names the input's encoding, which the UTF-8 output need not
  // have. UTF-16 input is left out too: the strict parser's name-character
  // classes differ slightly between its UTF-16 and UTF-8 decoders (U+00AA
  // passes as a name in UTF-16 only), so the same names can fail once in UTF-8.
  if (size >= 2 && (data[0] == 0 || data[1] == 0 || data[0] >= 0xFE)) return 0;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
    if (n.type() == pugi::node_declaration) return 0;
  const std::string saved = common::serialize_project_xml(doc);
  if (!common::check_well_formed(saved).ok()) __builtin_trap();
  pugi::xml_document again;
  if (!common::load_xml_text(saved, again).ok()) __builtin_trap();
  if (common::serialize_project_xml(again) != saved) __builtin_trap();
  return 0;
}
