/*
 * Builds an EDE list, a semicolon-separated text of BACnet objects, from a project.
 * read_ede_inputs takes the device instance and name length from the ParGen file, and one object
 * for each element row of the read and write tables of the slave rules file. check_ede_names then
 * refuses the run when two objects share a key name or an object name as written. ede_lines
 * formats the header and one line per object. write_ede_file calls these steps in that order and
 * writes only when every step has passed.
 */
#include "descfiles/ede_writer.h"

#include <map>

#include "common/int_conv.h"
#include "common/text.h"
#include "descfiles/build_constants.h"
#include "descfiles/text_file.h"
#include "project/project_store.h"

namespace descfiles {

int EDE_Object_Type(const std::string& data_type) {
  static const std::map<std::string, int> types = {
      {"ANALOG INPUT", 0},        {"ANALOG OUT", 1},
      {"ANALOG VALUE", 2},        {"BINARY INPUT", 3},
      {"BINARY OUT", 4},          {"BINARY VALUE", 5},
      {"MULTI STATE INPUT", 13},  {"MULTI STATE OUTPUT", 14},
      {"MULTI STATE VALUE", 19},  {"LIFE SAFETY POINT", 21},
      {"LIFE SAFETY ZONE", 22},   {"ACCUMULATOR", 23},
      {"ACCESS DOOR", 30},        {"CHARACTERSTRING VALUE", 40},
      {"DATETIME VALUE", 44},     {"INTEGER VALUE", 45},
      {"LARGE ANALOG VALUE", 46}, {"POSITIVE INTEGER VALUE", 48}};
  const auto it = types.find(common::upper_ascii(common::trim(data_type)));
  // Any text not in the table, the empty text too, gives 0, the same number as ANALOG INPUT.
  return it == types.end() ? 0 : it->second;
}

std::string ede_target_name(const std::string& chosen) {
  // Compared in upper case, so "out.Csv" is kept as it is and "out" becomes "out.csv".
  if (chosen.size() >= 4 && common::upper_ascii(chosen.substr(chosen.size() - 4)) == ".CSV")
    return chosen;
  return chosen + ".csv";
}

namespace {

// A field value kept on one line and in one field: ";" becomes ",", CR and LF
// become blanks, and '"' becomes "'" so that a CSV reader never sees a quoted
// field.
std::string field(std::string s) {
  for (char& c : s) {
    if (c == ';') c = ',';
    if (c == '\r' || c == '\n') c = ' ';
    if (c == '"') c = '\'';
  }
  return s;
}

// The first field of an object line: readers take a line that begins with "#"
// (blanks before it too) as a comment, so such a key name gets a "_" in front.
std::string key_field(const std::string& keyname) {
  std::string s = field(keyname);
  const auto first = s.find_first_not_of(' ');
  if (first != std::string::npos && s[first] == '#') s.insert(0, 1, '_');
  return s;
}

// The first `count` characters of UTF-8 text.
std::string first_chars(const std::string& s, std::size_t count) {
  std::size_t i = 0, chars = 0;
  while (i < s.size() && chars < count) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return s.substr(0, i);
}

}  // namespace

bool read_ede_inputs(const std::filesystem::path& project_dir, EdeInputs& in, Outcome& out) {
  in = EdeInputs{};
  const project::ProjectFiles files = project::make_files(project_dir);
  pugi::xml_document doc;
  if (!load_project_file(files.ParGen, doc, out)) return false;
  const pugi::xml_node par = common::first_top_node(doc);
  std::string type;
  common::read_text_child(par, "BACnet_Type", type);
  common::read_text_child(par,
                          common::parse_int(type) == 1 ? "BACnet_Ser_DEV_IDE" : "BACnet_DEV_IDE",
                          in.device_instance);
  std::string limit;
  // Long names are used only when the element exists and holds exactly "1".
  in.long_names = common::read_text_child(par, "BACnet_Desc_Chars_Limit", limit) && limit == "1";

  if (!load_rules_file(files.BACnet_Slave_SetAccess, doc, out)) return false;
  const pugi::xml_node root = common::first_top_node(doc);
  // Counts per object type across both sections, so instances stay distinct within a type: two
  // ANALOG INPUT rows in the read table and one in the write table get 0, 1 and 2.
  std::map<int, int> next_instance;
  const std::size_t name_chars = in.long_names ? 32 : 16;
  const std::pair<const char*, const char*> sections[] = {{"BACnet_in_Read", "[BACnet in Read]"},
                                                          {"BACnet_in_Write", "[BACnet in Write]"}};
  for (const auto& [section, table] : sections) {
    int row = 0;
    for (pugi::xml_node r = common::child_element(root, section).first_child(); r;
         r = r.next_sibling()) {
      if (r.type() != pugi::node_element) continue;
      // Row numbers count the element rows of each section from 1 and pair one to one with
      // objects, so check_ede_names can name the rows.
      in.rows.push_back(std::string(table) + " row " + std::to_string(++row));
      const int type_no = EDE_Object_Type(r.attribute("Data_Type").value());
      const int instance = next_instance[type_no]++;
      const std::string mnemonic = r.attribute("Mnemonic").value();
      TBACnet_EDE_Obj o;
      o.DevObjInstance = in.device_instance;
      o.ObjectName = first_chars(mnemonic, name_chars);
      o.ObjectType = std::to_string(type_no);
      o.ObjectInstance = std::to_string(instance);
      // Built from the full mnemonic, while ObjectName is cut to 16 or 32 characters.
      o.Keyname = in.device_instance + "_" + mnemonic + "_" + o.ObjectInstance;
      o.Description = o.ObjectName;
      o.UnitCode = r.attribute("Eng_Unit").value();
      in.objects.push_back(std::move(o));
    }
  }
  return true;
}

bool check_ede_names(const EdeInputs& in, Outcome& out) {
  // Written key name and object name to the object that has it.
  std::map<std::string, std::size_t> keys, names;
  for (std::size_t i = 0; i < in.objects.size(); ++i) {
    const TBACnet_EDE_Obj& o = in.objects[i];
    // Compared in the form ede_lines writes, since field and key_field can make two different
    // texts equal, such as "a;b" and "a,b".
    const std::string key = key_field(o.Keyname), name = field(o.ObjectName);
    const auto k = keys.emplace(key, i);
    const auto n = names.emplace(name, i);
    if (k.second && n.second) continue;
    // When the key was new, the clash is in the name, so the earlier object is the one that holds
    // that name; otherwise it is the one that holds the key, which is also the text reported when
    // both clash.
    const std::size_t first = k.second ? n.first->second : k.first->second;
    out.status = Outcome::Status::BadRule;
    out.entry = kEntryEdeSameName;
    out.detail = in.rows[first] + " and " + in.rows[i] + ": \"" + (k.second ? name : key) + "\"";
    return false;
  }
  return true;
}

std::vector<std::string> ede_lines(const EdeInputs& in, const std::string& project_name,
                                   const std::tm& now) {
  const std::string maker = kMakerName;
  std::vector<std::string> l = {
      "PROJECT_NAME; " + maker + "-DU40970-" + field(project_name) + ";;;;;;",
      "VERSION_OF_REFERENCEFILE;1.0;;;;;;",
      "TIMESTAMP_OF_LAST_CHANGE;" + dec2(now.tm_hour) + ":" + dec2(now.tm_min) + ":" +
          dec2(now.tm_sec) + " " + dec2(now.tm_mday) + "/" + dec2(now.tm_mon + 1) + "/" +
          std::to_string(now.tm_year + 1900) + ";;;;;;",
      "AUTHOR_OF_LAST_CHANGE;" + maker + ";;;;;;",
      "VERSION_OF_LAYOUT;2;;;;;;",
      "# mandatory;mandatory;mandatory;mandatory;mandatory;optional;optional;",
      "# keyname;device "
      "obj.-instance;object-name;object-type;object-instance;description;unit-code;"};
  for (const TBACnet_EDE_Obj& o : in.objects) {
    std::string line;
    for (const std::string* f : {&o.Keyname, &o.DevObjInstance, &o.ObjectName, &o.ObjectType,
                                 &o.ObjectInstance, &o.Description, &o.UnitCode})
      line += (f == &o.Keyname ? key_field(*f) : field(*f)) + ";";
    l.push_back(std::move(line));
  }
  return l;
}

Outcome write_ede_file(const std::filesystem::path& project_dir, const std::string& project_name,
                       const std::filesystem::path& path) {
  Outcome out;
  out.path = path;
  EdeInputs in;
  // Each step returns early with the status it set, so write_lines runs only when the inputs were
  // read and all names are distinct.
  if (!read_ede_inputs(project_dir, in, out)) return out;
  if (!check_ede_names(in, out)) return out;
  write_lines(path, ede_lines(in, project_name, stamp_time()), Charset::Windows1252, out);
  return out;
}

}  // namespace descfiles
