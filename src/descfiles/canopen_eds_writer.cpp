/*
 * Builds a CANopen EDS description file from two project tables: the PDO table gives up to 30
 * receive and 30 transmit PDOs, and the SDO server table gives manufacturer objects grouped by
 * index. read_canopen_inputs loads both tables, check_canopen_objects refuses any index or
 * sub-index that would write a section twice, and canopen_eds_lines emits the sections in a fixed
 * order through the Eds line collector. write_canopen_eds_file runs these three in that order and
 * writes the lines as Windows-1252. Receive PDO x owns objects 0x1400+x, 0x1600+x and 0x7000+x,
 * transmit PDO x owns 0x1800+x, 0x1A00+x and 0x7050+x, and the listing, the check and the writers
 * share this layout.
 */
#include "descfiles/canopen_eds_writer.h"

#include <algorithm>
#include <set>

#include "common/int_conv.h"
#include "descfiles/build_constants.h"
#include "descfiles/file_names.h"
#include "descfiles/text_file.h"
#include "project/project_store.h"

namespace descfiles {

namespace {

// Data bases 0x7000 and 0x7050 lie 0x50 apart, so 30 receive data objects end at 0x701D, below the
// transmit range.
constexpr std::size_t kMaxPdos = 30;
// A PDO's data object holds one sub-entry per byte; a sub-index has 8 bits.
constexpr int kMaxDimension = 255;

// Per-PDO prefixes for data object entry names: entry j of receive PDO x is named kReceiveNames[x]
// followed by j; the table has one entry per PDO slot.
const char* const kReceiveNames[kMaxPdos] = {
    "b",  "c",  "d",  "e",  "f",  "g",  "h",  "j",  "k",  "i",  "aa", "ab", "ac", "ad", "ae",
    "af", "ag", "ah", "ai", "al", "am", "an", "ao", "ap", "aq", "ar", "as", "at", "au", "av"};
const char* const kTransmitNames[kMaxPdos] = {
    "l",  "m",  "n",  "o",  "p",  "q",  "r",  "s",  "t",  "u",  "ca", "cb", "cc", "cd", "ce",
    "cf", "cg", "ch", "ci", "cl", "cm", "cn", "co", "cp", "cq", "cr", "cs", "ct", "cu", "cv"};

void read_pdos(pugi::xml_node root, const char* section, std::vector<CanopenPdo>& list) {
  // Rows past kMaxPdos are dropped, which keeps each PDO index within the name tables.
  for (pugi::xml_node r = common::child_element(root, section).first_child();
       r && list.size() < kMaxPdos; r = r.next_sibling()) {
    // Non-element children such as text or comments are skipped.
    if (r.type() != pugi::node_element) continue;
    CanopenPdo p;
    p.cob_id = static_cast<std::uint32_t>(common::to_int_def(r.attribute("COB-ID").value(), 0));
    // Clamped to 0..255 so sub-indices 1..d fit in one byte; a Dimension of 300 becomes 255.
    p.dimension =
        std::clamp(common::to_int_def(r.attribute("Dimension").value(), 8), 0, kMaxDimension);
    list.push_back(p);
  }
}

void read_sdos(pugi::xml_node root, const char* section, bool readonly,
               std::vector<SDO_Index>& list) {
  // Unlike read_pdos, this loop has no row limit.
  for (pugi::xml_node r = common::child_element(root, section).first_child(); r;
       r = r.next_sibling()) {
    if (r.type() != pugi::node_element) continue;
    const auto index =
        static_cast<std::uint16_t>(common::to_int_def(r.attribute("Index").value(), 0));
    SDO_Sub_Type sub;
    // The cast to 8 bits wraps: a SubIndex of 257 becomes 1. Index is cut to 16 bits the same way.
    sub.Sub = static_cast<std::uint8_t>(common::to_int_def(r.attribute("SubIndex").value(), 0));
    sub.Quantity = common::to_int_def(r.attribute("NByte").value(), 0);
    sub.Readonly = readonly;
    // Rows with the same Index merge into one SDO_Index in first-seen order; read and write tables
    // share the list, so one index can hold both read-only and writable sub-indices.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const SDO_Index& s) { return s.Index == index; });
    if (it == list.end())
      list.push_back({index, {sub}});
    else
      it->Sub_Indexs.push_back(sub);
  }
}

std::string hex2(unsigned v) { return hex_upper(v, 2); }
std::string hex4(unsigned v) { return hex_upper(v, 4); }
std::string hex8(std::uint32_t v) { return hex_upper(v, 8); }
// A sub-index in a section name: readers take it as hexadecimal, so 10 is "A".
std::string sub_hex(int sub) { return hex_upper(static_cast<unsigned>(sub), 1); }

// Collects output lines in order; the writer functions only append, so the call order in
// canopen_eds_lines is the order of the file.
class Eds {
 public:
  void line(const std::string& s) { l.push_back(s); }
  void blank() { l.push_back(""); }
  // Header of a record or array object; its sub-entries follow as separate var sections.
  void record(const std::string& head, int subs, const std::string& name, const char* type) {
    line("[" + head + "]");
    line("SubNumber=" + std::to_string(subs));
    line("ParameterName=" + name);
    line(std::string("ObjectType=") + type);
    blank();
  }
  // A variable: name, object type 0x07, data type, access, default (when
  // given), PDO mapping; then an empty line unless `follow` is false.
  void var(const std::string& head, const std::string& name, const char* data_type,
           const char* access, const std::string& default_value, const char* mapping = "0",
           bool follow = true) {
    line("[" + head + "]");
    line("ParameterName=" + name);
    line("ObjectType=0x07");
    line(std::string("DataType=") + data_type);
    line(std::string("AccessType=") + access);
    // An empty default leaves the line out, as the identity and client SDO entries do.
    if (!default_value.empty()) line("DefaultValue=" + default_value);
    line(std::string("PDOMapping=") + mapping);
    if (follow) blank();
  }
  std::vector<std::string> l;
};

}  // namespace

bool read_canopen_inputs(const std::filesystem::path& project_dir, CanopenInputs& in,
                         Outcome& out) {
  in = CanopenInputs{};
  const project::ProjectFiles files = project::make_files(project_dir);
  pugi::xml_document doc;
  // The one document is reused: both PDO lists are read before doc is loaded again with the SDO
  // table.
  if (!load_rules_file(files.PDO_CANopen, doc, out)) return false;
  read_pdos(common::first_top_node(doc), "Receive_PDO", in.receive);
  read_pdos(common::first_top_node(doc), "Transmit_PDO", in.transmit);
  if (!load_rules_file(files.SDO_Server_CANopen, doc, out)) return false;
  read_sdos(common::first_top_node(doc), "SDO_Read", true, in.sdos);
  read_sdos(common::first_top_node(doc), "SDO_Write", false, in.sdos);
  // The stable sort keeps read rows ahead of write rows with the same sub-index;
  // check_canopen_objects needs this sorted order to find duplicates among neighbours.
  for (SDO_Index& s : in.sdos)
    std::stable_sort(s.Sub_Indexs.begin(), s.Sub_Indexs.end(),
                     [](const SDO_Sub_Type& a, const SDO_Sub_Type& b) { return a.Sub < b.Sub; });
  return true;
}

bool check_canopen_objects(const CanopenInputs& in, Outcome& out) {
  // Indices held by the fixed objects; an SDO index equal to one of these or to a PDO object would
  // repeat a section.
  std::set<unsigned> used = {0x1000, 0x1001, 0x1005, 0x1006, 0x1008, 0x1014,
                             0x1016, 0x1017, 0x1018, 0x1029, 0x1280};
  // Example: two receive PDOs reserve 0x1400, 0x1401, 0x1600, 0x1601, 0x7000 and 0x7001.
  for (unsigned x = 0; x < in.receive.size(); ++x)
    for (unsigned base : {0x1400u, 0x1600u, 0x7000u}) used.insert(base + x);
  for (unsigned x = 0; x < in.transmit.size(); ++x)
    for (unsigned base : {0x1800u, 0x1A00u, 0x7050u}) used.insert(base + x);
  auto fail = [&](std::string detail) {
    out.status = Outcome::Status::BadRule;
    out.entry = kEntryEdsDuplicateObject;
    out.detail = std::move(detail);
    return false;
  };
  for (const SDO_Index& s : in.sdos) {
    const std::string index = "Index 0x" + hex_upper(s.Index, 4);
    if (used.count(s.Index)) return fail(index);
    // Because sub-indices are sorted, equal ones sit side by side; only the first clash is
    // reported, as in "Index 0x2000, SubIndex 0x05".
    for (std::size_t i = 1; i < s.Sub_Indexs.size(); ++i)
      if (s.Sub_Indexs[i].Sub == s.Sub_Indexs[i - 1].Sub)
        return fail(index + ", SubIndex 0x" + hex_upper(s.Sub_Indexs[i].Sub, 2));
  }
  return true;
}

std::string eds_date(const std::tm& t) {
  // tm_mon is 0-based and tm_year counts from 1900, hence the offsets.
  return dec2(t.tm_mon + 1) + "-" + dec2(t.tm_mday) + "-" + std::to_string(t.tm_year + 1900);
}

std::string eds_time(const std::tm& t) {
  // Twelve-hour clock: 0 stays "00" with AM, 12 is "12" with PM.
  const int h = t.tm_hour > 12 ? t.tm_hour - 12 : t.tm_hour;
  // Example: tm_hour 13 and tm_min 5 give "01:05PM"; 12:30 gives "12:30PM".
  return dec2(h) + ":" + dec2(t.tm_min) + (t.tm_hour >= 12 ? "PM" : "AM");
}

namespace {

// Who wrote the file, and when.
void file_info(Eds& e, const std::tm& now) {
  // Creation and modification lines share the one stamp and maker.
  const std::string time = eds_time(now), date = eds_date(now), maker = kMakerName;
  for (const std::string& s :
       {std::string("[FileInfo]"), std::string("FileName=EtherNetIPMaster_CANopen.eds"),
        std::string("FileVersion=1"), std::string("FileRevision=0"), std::string("EDSVersion=4.0"),
        std::string("Description=EtherNet/IP Master / CANopen - Converter"), "CreationTime=" + time,
        "CreationDate=" + date, "CreatedBy=" + maker, "ModificationTime=" + time,
        "ModificationDate=" + date, "ModifiedBy=" + maker, std::string()})
    e.line(s);
}

// The device: maker, product, bit rates and how many PDOs it has.
void device_info(Eds& e, int R, int T) {
  // Only NrOfRXPDO and NrOfTXPDO come from the inputs; every other line is fixed. The trailing
  // empty string ends the section with a blank line.
  for (const std::string& s : {std::string("[DeviceInfo]"),
                               std::string("VendorName=") + kVendorName,
                               std::string("VendorNumber=0x00"),
                               std::string("ProductName=EtherNet/IP Master / CANopen - Converter"),
                               std::string("ProductNumber=780"),
                               std::string("RevisionNumber=0x0"),
                               std::string("OrderCode=RI40780"),
                               std::string("BaudRate_10=1"),
                               std::string("BaudRate_20=1"),
                               std::string("BaudRate_50=1"),
                               std::string("BaudRate_125=1"),
                               std::string("BaudRate_250=1"),
                               std::string("BaudRate_500=1"),
                               std::string("BaudRate_800=0"),
                               std::string("BaudRate_1000=1"),
                               std::string("DynamicChannelsSupported=0"),
                               std::string("GroupMessaging=0"),
                               std::string("LSS_Supported=0"),
                               std::string("Granularity=0"),
                               std::string("SimpleBootUpSlave=1"),
                               std::string("SimpleBootUpMaster=0"),
                               "NrOfRXPDO=" + std::to_string(R),
                               "NrOfTXPDO=" + std::to_string(T),
                               std::string()})
    e.line(s);
}

// No comments; no dummy objects mapped.
void comments_and_dummy_usage(Eds& e) {
  for (const char* s : {"[Comments]", "Lines=0", "", "[DummyUsage]"}) e.line(s);
  // Writes Dummy0001 to Dummy0007, each 0.
  for (int i = 1; i <= 7; ++i) e.line("Dummy000" + std::to_string(i) + "=0");
  e.blank();
}

// The objects every device has.
void mandatory_objects(Eds& e) {
  for (const char* s :
       {"[MandatoryObjects]", "SupportedObjects=3", "1=0x1000", "2=0x1001", "3=0x1018", ""})
    e.line(s);
}

// The other fixed objects, then per PDO its communication, mapping and data
// objects.
void optional_objects(Eds& e, int R, int T) {
  e.line("[OptionalObjects]");
  // Eight fixed entries plus three objects per PDO. Example: R=2 and T=1 give 17 entries, numbered
  // 1 to 17.
  e.line("SupportedObjects=" + std::to_string(3 * R + 3 * T + 8));
  for (const char* s : {"1=0x1005", "2=0x1006", "3=0x1008", "4=0x1014", "5=0x1016", "6=0x1017",
                        "7=0x1029", "8=0x1280"})
    e.line(s);
  // Numbering runs on after the eight fixed entries and across all six lists.
  int n = 9;
  auto list = [&](unsigned base, int count) {
    for (int k = 0; k < count; ++k)
      e.line(std::to_string(n++) + "=0x" + hex4(base + static_cast<unsigned>(k)));
  };
  // Listed as communication, mapping and then data objects, the same order in which
  // canopen_eds_lines writes their sections.
  list(0x1400, R);
  list(0x1600, R);
  list(0x1800, T);
  list(0x1A00, T);
  list(0x7000, R);
  list(0x7050, T);
  e.blank();
}

// One object per SDO server index.
void manufacturer_objects(Eds& e, const CanopenInputs& in) {
  e.line("[ManufacturerObjects]");
  // Count and order follow in.sdos, which is the order the indices were first met in the tables.
  e.line("SupportedObjects=" + std::to_string(in.sdos.size()));
  for (std::size_t i = 0; i < in.sdos.size(); ++i)
    e.line(std::to_string(i + 1) + "=0x" + hex4(in.sdos[i].Index));
  e.blank();
}

// The fixed objects of the communication profile.
void fixed_objects(Eds& e) {
  // Each default is written exactly as given; the 1018 sub-entries and 1280 sub-indices 1 to 3 get
  // none.
  e.var("1000", "Device Type", "0x0007", "const", "0x000101A4");
  e.var("1001", "Error Register", "0x0005", "ro", "0x00");
  e.var("1005", "COB-ID SYNC", "0x0007", "rw", "0x80000080");
  e.var("1006", "Communication Cycle Period", "0x0007", "rw", "0x00000000");
  e.var("1008", "Manufacturer Device Name", "0x0009", "const", "s1");
  e.var("1014", "COB-ID EMCY", "0x0007", "ro", "$NODEID+0x80");
  e.record("1016", 3, "Heartbeat Consumer Entries", "0x08");
  e.var("1016sub0", "Number of Entries", "0x0005", "ro", "0x02");
  e.var("1016sub1", "Consumer Heartbeat Time 1", "0x0007", "rw", "0x00000000");
  e.var("1016sub2", "Consumer Heartbeat Time 2", "0x0007", "rw", "0x00000000");
  e.var("1017", "Producer Heartbeat Time", "0x0006", "rw", "0x000003E8");
  e.record("1018", 5, "Identity Object", "0x09");
  e.var("1018sub0", "number of entries", "0x0005", "ro", "0x4");
  e.var("1018sub1", "Vendor Id", "0x0007", "ro", "");
  e.var("1018sub2", "Product Code", "0x0007", "ro", "");
  e.var("1018sub3", "Revision number", "0x0007", "ro", "");
  e.var("1018sub4", "Serial number", "0x0007", "ro", "");
  e.record("1029", 2, "Error Behaviour", "0x08");
  e.var("1029sub0", "Number of Entries", "0x0005", "ro", "1");
  e.var("1029sub1", "Communication Error", "0x0005", "rw", "0x0");
  e.record("1280", 4, "Client SDO Parameter 1", "0x09");
  e.var("1280sub0", "Number of Entries", "0x0005", "ro", "0x03");
  e.var("1280sub1", "COB-ID Client -> Server", "0x0007", "rw", "");
  e.var("1280sub2", "COB-ID Server -> Client", "0x0007", "rw", "");
  // With follow false, no empty line is written after this last fixed section, so the next section
  // follows it directly.
  e.var("1280sub3", "Node ID of the SDO Server", "0x0005", "rw", "", "0", false);
}

// Per PDO its communication parameters, from `base` on.
void pdo_communication(Eds& e, unsigned base, const std::vector<CanopenPdo>& pdos,
                       const char* name) {
  for (std::size_t x = 0; x < pdos.size(); ++x) {
    // Example: base 0x1400 and x=2 give section "1402", named with the number 3.
    const std::string h = hex4(base + static_cast<unsigned>(x));
    e.record(h, 4, name + std::to_string(x + 1), "0x09");
    e.var(h + "sub0", "Number of Entries", "0x0005", "ro", "0x03");
    // The table's COB-ID as eight hex digits: 513 becomes 0x00000201.
    e.var(h + "sub1", "COB-ID", "0x0007", "rw", "0x" + hex8(pdos[x].cob_id));
    e.var(h + "sub2", "Transmission Type", "0x0005", "rw", "0xFE");
    e.var(h + "sub3", "Inhibit Time", "0x0006", "rw", "0x0");
  }
}

// Per PDO its mapping, from `base` on: one entry per byte of data object
// `object` + its number.
void pdo_mapping(Eds& e, unsigned base, unsigned object, const std::vector<CanopenPdo>& pdos,
                 const std::string& name, bool numbered) {
  for (std::size_t x = 0; x < pdos.size(); ++x) {
    const std::string h = hex4(base + static_cast<unsigned>(x));
    const int d = pdos[x].dimension;
    // SubNumber counts d entries plus sub0; with numbered false every section gets the same name
    // without a PDO number.
    e.record(h, d + 1, numbered ? name + std::to_string(x + 1) : name, "0x09");
    e.var(h + "sub0", "Number of Entries", "0x0005", "ro", "0x" + hex2(static_cast<unsigned>(d)));
    for (int j = 1; j <= d; ++j)
      e.var(h + "sub" + sub_hex(j), "Mapping Entry " + std::to_string(j), "0x0007", "ro",
            "0x" + hex4(object + static_cast<unsigned>(x)) + hex2(static_cast<unsigned>(j)) + "08");
  }
}

// Per PDO its data object, from `base` on: one variable per byte.
void pdo_data(Eds& e, unsigned base, const std::vector<CanopenPdo>& pdos, const char* name,
              const char* const* names, const char* sub0_access, const char* entry_access) {
  for (std::size_t x = 0; x < pdos.size(); ++x) {
    const std::string h = hex4(base + static_cast<unsigned>(x));
    const int d = pdos[x].dimension;
    // Data objects are arrays of d one-byte entries, each marked as PDO-mappable with "1".
    e.record(h, d + 1, name + std::to_string(x + 1), "0x08");
    e.var(h + "sub0", "Number of Entries", "0x0005", sub0_access,
          "0x" + hex2(static_cast<unsigned>(d)));
    for (int j = 1; j <= d; ++j)
      e.var(h + "sub" + sub_hex(j), names[x] + std::to_string(j), "0x0005", entry_access, "0x00",
            "1");
  }
}

// An SDO server index: a record of its sub-indices, with a sub-index 0 added
// when the table has none.
void sdo_object(Eds& e, const SDO_Index& s) {
  const std::string h = hex4(s.Index);
  const std::size_t count = s.Sub_Indexs.size();
  // Sub-index 0 is added only when the sorted list does not start at 0, and its default is the
  // highest sub-index, the last after sorting. Example: subs 1, 2 and 5 give SubNumber 4 and a
  // sub0 default of 0x05. An empty list writes SubNumber=0 and no sub-sections.
  const bool gen_sub0 = count > 0 && s.Sub_Indexs.front().Sub != 0;
  e.line("[" + h + "]");
  e.line("SubNumber=" + std::to_string(gen_sub0 ? count + 1 : count));
  e.line("ParameterName=App Vars");
  e.line("ObjectType=0x9");
  e.blank();
  if (gen_sub0) {
    e.line("[" + h + "sub0]");
    e.line("ParameterName=Largest Sub-Index supported");
    e.line("ObjectType=0x7");
    e.line("DataType=0x0005");
    e.line("AccessType=ro");
    e.line("DefaultValue=0x" + hex2(s.Sub_Indexs.back().Sub));
    e.line("PDOMapping=0");
    e.blank();
  }
  for (const SDO_Sub_Type& sub : s.Sub_Indexs) {
    e.line("[" + h + "sub" + sub_hex(sub.Sub) + "]");
    e.line("ParameterName=Application Variable");
    e.line("ObjectType=0x7");
    // Quantity 1 and 2 choose 8- and 16-bit types; any other value, 0 or 3 included, is written as
    // 32-bit.
    if (sub.Quantity == 1) {
      for (const char* s1 :
           {"DataType=0x0005", "LowLimit=0x00", "HighLimit=0xFF", "DefaultValue=0x00"})
        e.line(s1);
    } else if (sub.Quantity == 2) {
      for (const char* s2 :
           {"DataType=0x0006", "LowLimit=0x0000", "HighLimit=0xFFFF", "DefaultValue=0x0000"})
        e.line(s2);
    } else {
      for (const char* s4 : {"DataType=0x0007", "LowLimit=0x00000000", "HighLimit=0xFFFFFFFF",
                             "DefaultValue=0x00000000"})
        e.line(s4);
    }
    e.line(sub.Readonly ? "AccessType=ro" : "AccessType=rw");
    e.line("PDOMapping=0");
    e.blank();
  }
}

}  // namespace

// The call order below is the order of sections in the file.
std::vector<std::string> canopen_eds_lines(const CanopenInputs& in, const std::tm& now) {
  const int R = static_cast<int>(in.receive.size());
  const int T = static_cast<int>(in.transmit.size());
  Eds e;
  file_info(e, now);
  device_info(e, R, T);
  comments_and_dummy_usage(e);
  mandatory_objects(e);
  optional_objects(e, R, T);
  manufacturer_objects(e, in);
  fixed_objects(e);
  pdo_communication(e, 0x1400, in.receive, "Receive PDO Communication Parameter ");
  pdo_mapping(e, 0x1600, 0x7000, in.receive, "Receive PDO Mapping Parameter", false);
  pdo_communication(e, 0x1800, in.transmit, "Transmit PDO Communication Parameter ");
  pdo_mapping(e, 0x1A00, 0x7050, in.transmit, "Transmit PDO Mapping Parameter ", true);
  pdo_data(e, 0x7000, in.receive, "RPDO", kReceiveNames, "ro", "rww");
  pdo_data(e, 0x7050, in.transmit, "TPDO", kTransmitNames, "rw", "rwr");
  for (const SDO_Index& s : in.sdos) sdo_object(e, s);
  // One blank line closes the file.
  e.blank();
  return std::move(e.l);
}

std::string eds_target_name(const std::string& chosen) {
  return with_default_extension(chosen, "eds");
}

Outcome write_canopen_eds_file(const std::filesystem::path& project_dir,
                               const std::filesystem::path& path) {
  Outcome out;
  out.path = path;
  CanopenInputs in;
  // Stops at the first failing step and returns the Outcome that step filled, with path already
  // set.
  if (!read_canopen_inputs(project_dir, in, out)) return out;
  if (!check_canopen_objects(in, out)) return out;
  // The stamp is taken once here, so all the time and date lines match.
  write_lines(path, canopen_eds_lines(in, stamp_time()), Charset::Windows1252, out);
  return out;
}

}  // namespace descfiles
