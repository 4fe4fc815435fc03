/*
 * Builds an SNMP MIB from a project's SNMP_Trap.xml. read_mib_inputs collects the enabled rules of
 * the read and write sections. check_mib_names rejects descriptions that are not valid object
 * names or that clash with a name the MIB already uses. mib_lines renders the module text, and
 * write_mib_file runs these steps in that order, stopping at the first one that fails, then writes
 * the lines as Windows-1252. Each read rule yields a read-only object and a notification, each
 * write rule a read-write object, and object arcs follow the rules' order in their section.
 */
#include "descfiles/mib_writer.h"

#include <set>

#include "common/text.h"
#include "descfiles/build_constants.h"
#include "descfiles/file_names.h"
#include "project/project_store.h"

namespace descfiles {

namespace {

// Cap on enabled rules taken from each section; later enabled rows are dropped without a message.
constexpr std::size_t kMaxRules = 256;

// Appends the enabled rules of one section in document order. `row` counts every element child,
// enabled or not, so it matches the row the user sees: if only rows 1 and 3 are enabled, they are
// stored with rows 1 and 3. Enable is compared with Y in any case, and only a Type of INT (any
// case) makes an INTEGER object.
void read_section(pugi::xml_node root, const char* name, std::vector<MibObject>& list) {
  int row = 0;
  for (pugi::xml_node r = common::child_element(root, name).first_child(); r;
       r = r.next_sibling()) {
    if (r.type() != pugi::node_element) continue;
    ++row;
    if (common::upper_ascii(r.attribute("Enable").value()) != "Y") continue;
    // Tested after Enable, so disabled rows never count toward the cap.
    if (list.size() >= kMaxRules) break;
    list.push_back({r.attribute("Description").value(),
                    common::upper_ascii(r.attribute("Type").value()) == "INT", row});
  }
}

// The MIB name of the n-th object (1-based): its description, or else the fallback with n
// appended, e.g. the third read rule with no description becomes bufferinval3.
std::string object_name(const MibObject& o, const char* fallback, std::size_t n) {
  return o.description.empty() ? fallback + std::to_string(n) : o.description;
}

// A descriptor: a lower-case letter, then letters and digits, 64 characters at most.
bool valid_name(const std::string& s) {
  if (s.empty() || s.size() > 64 || s[0] < 'a' || s[0] > 'z') return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

bool read_mib_inputs(const std::filesystem::path& project_dir, MibInputs& in, Outcome& out) {
  in = MibInputs{};
  pugi::xml_document doc;
  // `in` is reset first, so a failed load leaves both lists empty; the load's own result and
  // message pass through in `out`.
  if (!load_rules_file(project::make_files(project_dir).SNMP_Trap, doc, out)) return false;
  const pugi::xml_node root = common::first_top_node(doc);
  read_section(root, "SNMP_Trap_Read", in.read);
  read_section(root, "SNMP_Trap_Write", in.write);
  return true;
}

bool check_mib_names(const MibInputs& in, Outcome& out) {
  // Seeded with every name mib_lines emits by itself, so a description equal to one of them fails
  // as a duplicate.
  std::set<std::string> names = {"identity", "velmor",      "gateway",    "application",
                                 "data",     "hellostring", "countin",    "countout",
                                 "bufferin", "bufferinval", "bufferout",  "bufferoutval",
                                 "traps",    "trapsval",    "enterprises"};
  for (int b = 1; b <= 8; ++b) {
    names.insert("bufferinblk" + std::to_string(b));
    names.insert("bufferoutblk" + std::to_string(b));
  }
  // Names the MIB gives itself: rules without a description and the notifications.
  for (std::size_t n = 1; n <= in.read.size(); ++n) {
    if (in.read[n - 1].description.empty()) names.insert("bufferinval" + std::to_string(n));
    // Every read rule gets a notification trapvalN, named or not, so these names are reserved for
    // all of them.
    names.insert("trapval" + std::to_string(n));
  }
  for (std::size_t n = 1; n <= in.write.size(); ++n)
    if (in.write[n - 1].description.empty()) names.insert("bufferoutval" + std::to_string(n));
  auto fail = [&](int entry, const char* table, const MibObject& o) {
    out.status = Outcome::Status::BadRule;
    out.entry = entry;
    out.detail =
        std::string(table) + " row " + std::to_string(o.row) + ": \"" + o.description + "\"";
    return false;
  };
  const std::pair<const char*, const std::vector<MibObject>*> tables[] = {
      {"[SNMP Read]", &in.read}, {"[SNMP Write]", &in.write}};
  // Read rules are checked before write rules, each in row order, and only the first failure is
  // reported. Inserting each accepted description makes a later equal one, even in the other
  // table, a duplicate.
  for (const auto& [table, list] : tables)
    for (const MibObject& o : *list) {
      if (o.description.empty()) continue;
      if (!valid_name(o.description)) return fail(kEntryMibBadName, table, o);
      if (!names.insert(o.description).second) return fail(kEntryMibDuplicateName, table, o);
    }
  return true;
}

std::vector<std::string> mib_lines(const MibInputs& in) {
  std::vector<std::string> l = {
      "GATEWAY DEFINITIONS ::= BEGIN",
      "IMPORTS",
      "       MODULE-IDENTITY,OBJECT-TYPE,NOTIFICATION-TYPE",
      "         FROM SNMPv2-SMI",
      "         DisplayString, TimeStamp",
      "         FROM SNMPv2-TC",
      "         enterprises",
      "         FROM RFC1155-SMI;",
      "",
      "identity MODULE-IDENTITY",
      "    LAST-UPDATED \"201701310000Z\"",
      std::string("    ORGANIZATION \"") + kMakerWebName + "\"",
      "    CONTACT-INFO",
      std::string("            \"") + kMakerAddress1,
      std::string("             ") + kMakerAddress2,
      std::string("             ") + kMakerAddress3,
      std::string("             e-mail: ") + kMakerEmail + "\"",
      "    DESCRIPTION",
      "            \"MIB objects for agent module \"",
      "    REVISION     \"201701310000Z\"",
      "    DESCRIPTION",
      "            \"Corrected notification \"",
      "    REVISION     \"200202060000Z\"",
      "    DESCRIPTION",
      "            \"First draft\"",
      "    ::= { velmor 2 }",
      "velmor          OBJECT IDENTIFIER ::= { enterprises " +
          std::to_string(kPrivateEnterpriseNumber) + " }",
      "gateway OBJECT IDENTIFIER::= { velmor 1 }",
      "application OBJECT IDENTIFIER::= { gateway 1 }",
      "data OBJECT IDENTIFIER::= { application 1 }",
      "hellostring OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS read-only  STATUS current  "
      "DESCRIPTION \"\" ::= { data 1}",
      "countin  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-only  STATUS current  "
      "DESCRIPTION \"\" ::= { data 2}",
      "countout  OBJECT-TYPE SYNTAX INTEGER       MAX-ACCESS read-write STATUS current  "
      "DESCRIPTION \"\" ::= { data 3}"};
  // Emits one buffer subtree: its node under data, eight fixed OCTET STRING blocks at arcs 1 to 8,
  // then the val node at arc 9 holding one object per rule, numbered by position. For example, a
  // second write rule described speed becomes "speed ... ::= { bufferoutval 2 }" with read-write
  // access.
  auto buffer = [&](const char* name, const char* access, int data_arc,
                    const std::vector<MibObject>& list, const char* fallback) {
    const std::string n = name;
    l.push_back(n + " OBJECT IDENTIFIER::= { data " + std::to_string(data_arc) + " }");
    for (int b = 1; b <= 8; ++b)
      l.push_back(n + "blk" + std::to_string(b) + " OBJECT-TYPE SYNTAX OCTET STRING MAX-ACCESS " +
                  access + " STATUS current DESCRIPTION \"data block n." + std::to_string(b) +
                  "\" ::= { " + n + " " + std::to_string(b) + " }");
    l.push_back(" " + n + "val OBJECT IDENTIFIER::= { " + n + " 9 }");
    for (std::size_t i = 1; i <= list.size(); ++i) {
      const MibObject& o = list[i - 1];
      l.push_back(object_name(o, fallback, i) + " OBJECT-TYPE SYNTAX " +
                  (o.is_int ? "INTEGER" : "OCTET STRING") + " MAX-ACCESS " + access +
                  " STATUS current DESCRIPTION \"" + o.description + "\" ::= { " + n + "val " +
                  std::to_string(i) + " }");
    }
  };
  buffer("bufferin", "read-only", 4, in.read, "bufferinval");
  buffer("bufferout", "read-write", 5, in.write, "bufferoutval");
  l.push_back("traps OBJECT IDENTIFIER::= { application 2 }");
  l.push_back(" trapsval OBJECT IDENTIFIER::= { traps 1 }");
  // One notification per read rule, at the same position as its object under bufferinval, with the
  // rule's description (empty when it has none).
  for (std::size_t i = 1; i <= in.read.size(); ++i)
    l.push_back("trapval" + std::to_string(i) + " NOTIFICATION-TYPE STATUS current DESCRIPTION \"" +
                in.read[i - 1].description + "\" ::= { trapsval " + std::to_string(i) + " }");
  l.push_back("END");
  return l;
}

std::string mib_target_name(const std::string& chosen) {
  return with_default_extension(chosen, "mib");
}

Outcome write_mib_file(const std::filesystem::path& project_dir,
                       const std::filesystem::path& path) {
  // The path is set before any step can fail, so the outcome of any step carries the target.
  Outcome out;
  out.path = path;
  MibInputs in;
  if (!read_mib_inputs(project_dir, in, out)) return out;
  if (!check_mib_names(in, out)) return out;
  write_lines(path, mib_lines(in), Charset::Windows1252, out);
  return out;
}

}  // namespace descfiles
