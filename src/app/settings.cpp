/*
 * Maps ConfSettings to the settings XML and back. Each value sits in its own group element,
 * holding one leaf, under the first top-level node. Reading takes whatever leaves are present and
 * keeps the struct's default for each missing one. A file that fails to load, or has no top-level
 * node, gives all defaults. Writing builds the same group-and-leaf layout and stores the four
 * flags as "1" or "0".
 */
#include "app/settings.h"

#include "common/project_xml.h"

namespace app {

namespace {

// Group element, then leaf element, looked up by name under the first top-level node.
bool read_leaf(pugi::xml_node root, const char* group, const char* leaf, std::string& out) {
  pugi::xml_node g = common::child_element(root, group);
  if (!g) return false;
  pugi::xml_node l = common::child_element(g, leaf);
  if (!l) return false;
  out = common::element_text(l);
  return true;
}

bool read_flag(pugi::xml_node root, const char* leaf) {
  std::string v;
  // Only the exact text "1" sets a flag; "true", "yes", an empty leaf or a missing one all read as
  // false.
  return read_leaf(root, "lastinternet", leaf, v) && v == "1";
}

ConfSettings from_document(const pugi::xml_document& doc) {
  ConfSettings s;
  pugi::xml_node root = common::first_top_node(doc);
  // A document without a top-level element yields every default.
  if (!root) return s;
  // read_leaf leaves the field untouched when a group or leaf is missing. A file holding only
  // lastproj therefore keeps kDefaultIpAddress and kDefaultLanguage.
  read_leaf(root, "lastproj", "projectname", s.Active_Project);
  read_leaf(root, "lastipadd", "ipaddress", s.ipaddress);
  read_leaf(root, "lastlang", "language", s.language);
  s.enable_internet = read_flag(root, "enable_internet");
  s.enable_update = read_flag(root, "enable_update");
  s.enable_jump_field_tables = read_flag(root, "enable_jump_field_tables");
  s.Double_Click_Auto_Size = read_flag(root, "Double_Click_Auto_Size");
  return s;
}

}  // namespace

ConfSettings parse_settings(std::string_view xml_text) {
  pugi::xml_document doc;
  if (!common::load_xml_text(xml_text, doc).ok()) return {};
  return from_document(doc);
}

ConfSettings read_settings(const std::filesystem::path& dir_program) {
  pugi::xml_document doc;
  if (!common::load_xml_file(dir_program / kSettingsFileName, doc).ok()) return {};
  return from_document(doc);
}

std::string settings_document(const ConfSettings& s) {
  pugi::xml_document doc;
  pugi::xml_node root = common::start_project_document(doc, "Conf_Settings", nullptr);
  common::append_text_element(root.append_child("lastproj"), "projectname", s.Active_Project);
  common::append_text_element(root.append_child("lastipadd"), "ipaddress", s.ipaddress);
  common::append_text_element(root.append_child("lastlang"), "language", s.language);
  pugi::xml_node net = root.append_child("lastinternet");
  // "1" is the one text read_flag takes as true, so a written flag reads back the same.
  auto flag = [](bool b) { return b ? "1" : "0"; };
  common::append_text_element(net, "enable_internet", flag(s.enable_internet));
  common::append_text_element(net, "enable_update", flag(s.enable_update));
  common::append_text_element(net, "enable_jump_field_tables", flag(s.enable_jump_field_tables));
  common::append_text_element(net, "Double_Click_Auto_Size", flag(s.Double_Click_Auto_Size));
  return common::serialize_project_xml(doc);
}

common::WriteResult write_settings(const std::filesystem::path& dir_program,
                                   const ConfSettings& s) {
  // The whole document text is built before the file write is started.
  return common::write_file_atomic(dir_program / kSettingsFileName, settings_document(s));
}

}  // namespace app
