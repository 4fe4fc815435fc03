/*
 * Writes a PROFIBUS GSD text file from two byte lengths read from the ParGen file. read_gsd_inputs
 * reads and checks the lengths; write_gsd_file refuses data that needs more than kMaxGsdModules
 * modules, and otherwise writes the lines of gsd_lines. Most of the text is fixed. The lengths set
 * Max_Module, the length lines, the module list and the slot definitions, all through
 * gsd_module_count, so these agree. Input modules are numbered first, and output modules continue
 * the same numbering.
 */
#include "descfiles/gsd_writer.h"

#include "common/int_conv.h"
#include "common/text.h"
#include "descfiles/build_constants.h"
#include "project/project_store.h"

namespace descfiles {

// Each module carries up to 64 bytes: 64 gives 1, 65 gives 2 and 150 gives 3.
int gsd_module_count(int length) { return length <= 0 ? 0 : (length - 1) / 64 + 1; }

std::string gsd_target_name(const std::string& chosen) {
  std::string lower = chosen;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const auto pos = lower.find(".gsd");
  // Kept only when that first ".gsd" ends the name: "a.GSD" stays, while "a.gsd.txt" becomes
  // "a.gsd.txt.gsd".
  if (pos != std::string::npos && pos + 4 == lower.size()) return chosen;
  return chosen + ".gsd";
}

namespace {

// A length element: absent or empty gives 0; any other text must be a number
// of 0 or more, since GSD readers drop a line such as "Max_Input_Len=-3".
bool read_length(pugi::xml_node root, const char* name, int& length, Outcome& out) {
  std::string text;
  length = 0;
  if (!common::read_text_child(root, name, text) || text.empty()) return true;
  const auto value = common::parse_int(text);
  // A text that does not parse and a negative number both fall through to the refusal below.
  if (value && *value >= 0) {
    length = *value;
    return true;
  }
  out.status = Outcome::Status::BadRule;
  out.entry = kEntryGsdBadLength;
  out.detail = std::string(name) + " \"" + text + "\"";
  return false;
}

}  // namespace

bool read_gsd_inputs(const std::filesystem::path& project_dir, GsdInputs& in, Outcome& out) {
  in = GsdInputs{};
  pugi::xml_document doc;
  if (!load_project_file(project::make_files(project_dir).ParGen, doc, out)) return false;
  const pugi::xml_node root = common::first_top_node(doc);
  // The && stops at the first refused length, so the detail names only that one.
  return read_length(root, "PROFINET_NB_OUT", in.input_length, out) &&
         read_length(root, "PROFINET_NB_IN", in.output_length, out);
}

namespace {

constexpr int kFrameWidth = 85;  // width of the comment header's frame

std::string frame_line(const std::string& text) {
  std::string s = ";* " + text;
  // Pads to kFrameWidth - 1 so that the closing "*" lands in the last column; longer text is not
  // cut and pushes the "*" further right.
  if (s.size() < kFrameWidth - 1) s.append(kFrameWidth - 1 - s.size(), ' ');
  return s + "*";
}

std::string banner(const std::string& name) {
  return ";==================== " + name + " ====================";
}

// Only the low byte is written, as two upper-case hex digits.
std::string hex2(unsigned v) { return "0x" + hex_upper(v & 0xFF, 2); }

// Input or output modules, numbered on from `k`.
void add_modules(std::vector<std::string>& l, const char* kind, unsigned id, int length, int& k) {
  const int count = gsd_module_count(length);
  int remaining = length;
  for (int m = 1; m <= count; ++m, ++k) {
    const bool full = m < count;
    // Each module but the last holds 64 bytes (0x3F is 64 - 1); the last holds what is left, minus
    // 1. For a length of 150: 0x3F, 0x3F, then 150 - 128 - 1 = 21, which is 0x15.
    const unsigned len_byte = full ? 0x3F : static_cast<unsigned>(remaining - 1);
    l.push_back(std::string("Module=\"") + kind + "  (PORT" + std::to_string(k) + ")    \" " +
                hex2(id) + "," + hex2(len_byte) + ",0x00," + hex2(static_cast<unsigned>(k)));
    l.push_back(std::to_string(k));
    l.push_back("EndModule");
    remaining -= 64;
  }
}

}  // namespace

std::vector<std::string> gsd_lines(const GsdInputs& in) {
  const std::string vendor = kVendorName;
  std::vector<std::string> l;
  auto add = [&](std::initializer_list<std::string> lines) { l.insert(l.end(), lines); };
  add({";", ";*********************** PROFIBUS Slave / MQTT - Converter **************************",
       frame_line(""), frame_line(kMakerName), frame_line(kMakerAddress1),
       frame_line(kMakerAddress2), frame_line(kMakerAddress3),
       frame_line(std::string("Tel.   : ") + kMakerPhone),
       frame_line(std::string("Fax    : ") + kMakerFax),
       frame_line(std::string("E-mail : ") + kMakerEmail),
       ";* Function:       EtherNet/IP Master / PROFIBUS Slave - Converter                  *",
       ";* Order Number : GW40760                                                           *",
       ";" + std::string(kFrameWidth - 1, '*'), "", ""});
  add({"#Profibus_DP", "", ""});
  add({banner("Prm-Text-Def-List"), ""});
  add({"PrmText=1", "Text(0)=\"disable\"", "Text(1)=\"enable\"", "EndPrmText", ""});
  add({"PrmText  = 2", "Text(0)  = \"clock up\"", "Text(1)  = \"clock down\"", "EndPrmText", ""});
  add({"PrmText  = 3", "Text(1)  = \"10\"", "Text(2)  = \"20\"", "Text(3)  = \"30\"",
       "Text(4)  = \"40\"", "Text(5)  = \"50\"", "EndPrmText", "", ""});
  add({banner("Ext-User-Prm-Data-Def-List"), ""});
  struct Def {
    const char* header;
    const char* type;
    const char* ref;
  };
  const Def defs[] = {
      {"ExtUserPrmData=1 \"[SlotNumber]\"", "Unsigned8 0 0-32", nullptr},
      {"ExtUserPrmData=2 \"Diagnostic Alarm\"", "Bit(0) 0 0-1", "Prm_Text_Ref=1"},
      {"ExtUserPrmData=3 \"Process Alarm\"", "Bit(1) 0 0-1", "Prm_Text_Ref=1"},
      {"ExtUserPrmData=4 \"Counter mode\"", "Unsigned8 0 0-1", "Prm_Text_Ref=2"},
      {"ExtUserPrmData=5 \"Counter timebase (ms)\"", "Unsigned8 1 1-5", "Prm_Text_Ref=3"},
      {"ExtUserPrmData=6 \"Counter high-limit\"", "Unsigned16 65535 0-65535", nullptr},
      {"ExtUserPrmData=7 \"Counter low-limit\"", "Unsigned16 0 0-65535", nullptr}};
  for (const Def& d : defs) {
    l.push_back(d.header);
    l.push_back(d.type);
    // Definitions without a text reference skip the Prm_Text_Ref line; the references given point
    // to the PrmText lists 1 to 3 above.
    if (d.ref) l.push_back(d.ref);
    add({"EndExtUserPrmData", ""});
  }
  l.push_back("");
  add({banner("General DP Keywords"), "", "GSD_Revision = 5", "Vendor_Name = \"" + vendor + "\"",
       "Model_Name = \"GW40760\"", "Revision = \"1.00\"",
       "Ident_Number = 0x" + hex_upper(kProfibusIdentNumber, 4), "Protocol_Ident = 0",
       "Station_Type = 0", "FMS_supp = 0", "Hardware_Release = \"V1.00\"",
       "Software_Release = \"V1.00\"", "Redundancy = 0", "Repeater_Ctrl_Sig = 2", "24V_Pins = 0",
       "", ""});
  add({banner("Supported baudrates"),
       "",
       "9.6_supp = 1",
       "19.2_supp = 1",
       "45.45_supp = 1",
       "93.75_supp = 1",
       "187.5_supp = 1",
       "500_supp = 1",
       "1.5M_supp = 1",
       "3M_supp = 1",
       "6M_supp = 1",
       "12M_supp = 1",
       "",
       "MaxTsdr_9.6=15",
       "MaxTsdr_19.2=15",
       "MaxTsdr_45.45=15",
       "MaxTsdr_93.75=15",
       "MaxTsdr_187.5=15",
       "MaxTsdr_500=15",
       "MaxTsdr_1.5M=20",
       "MaxTsdr_3M=35",
       "MaxTsdr_6M=50",
       "MaxTsdr_12M=95",
       "",
       ""});
  // The same count that add_modules writes below and that write_gsd_file limits, so Max_Module,
  // the module list and the slots agree.
  const int modules = gsd_module_count(in.input_length) + gsd_module_count(in.output_length);
  add({banner("Slave specific values"),
       "",
       "OrderNumber=\"GW40760\"",
       "Slave_Family = 9@" + vendor + "@GW40760",
       "Implementation_Type = \"VPC3+\"",
       "Info_Text=\"" + vendor + ": EtherNet/IP Master / PROFIBUS Slave - Converter\"",
       "Bitmap_Device = \"DPV0_1N\"",
       "Bitmap_SF=\"DPV0_1S\"",
       "",
       "Freeze_Mode_supp=1",
       "Sync_Mode_supp=1",
       "Fail_Safe=1",
       "Auto_Baud_supp=1",
       "Set_Slave_Add_supp=0",
       "",
       "Min_Slave_Intervall=6",
       "",
       "Modular_Station=1",
       "Max_Module=" + std::to_string(modules),
       "Modul_Offset=1",
       "Max_Input_Len=" + std::to_string(in.input_length),
       "Max_Output_Len=" + std::to_string(in.output_length),
       "Max_Data_Len=" + std::to_string(static_cast<long long>(in.input_length) + in.output_length),
       "Max_Diag_Data_Len=15",
       "",
       "WD_Base_1ms_supp = 1",
       "Publisher_supp = 1",
       ""});
  add({banner("User-Prm-Data"), "", "Max_User_Prm_Data_Len = 12",
       "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00", ""});
  add({banner("Modulstatus"), ""});
  for (int slot = 1; slot <= 2; ++slot) {
    const std::string s = "Slot " + std::to_string(slot);
    // Slot 1 and slot 2 have fixed areas; their three values differ only in the slot name.
    l.push_back(slot == 1 ? "Unit_Diag_Area = 24 - 25" : "Unit_Diag_Area = 26 - 27");
    add({"Value(1)= \"" + s + ": Module error\"", "Value(2)= \"" + s + ": Wrong module\"",
         "Value(3)= \"" + s + ": No module\"", "Unit_Diag_Area_End"});
  }
  add({"", ""});
  add({banner("Module-Definition-List"), ""});
  // Starts at 1 and is shared by both calls, so output modules are numbered on after the last
  // input module: 2 input modules and 1 output module get 1, 2 and 3.
  int k = 1;
  add_modules(l, "DI", 0x42, in.input_length, k);
  add_modules(l, "DO", 0x82, in.output_length, k);
  add({"", "", ""});
  l.push_back("SlotDefinition");
  // One slot per module; slot s takes the number s.
  for (int s = 1; s <= modules; ++s) {
    const std::string n = std::to_string(s);
    l.push_back("Slot(" + n + ") = \"Slot " + n + "\" " + n + " " + n);
  }
  add({"EndSlotDefinition", "", "", "", ""});
  return l;
}

Outcome write_gsd_file(const std::filesystem::path& project_dir,
                       const std::filesystem::path& path) {
  Outcome out;
  out.path = path;
  GsdInputs in;
  if (!read_gsd_inputs(project_dir, in, out)) return out;
  // Checked before writing because hex2 keeps only the low byte of a module number, so a number
  // above 255 would wrap.
  if (gsd_module_count(in.input_length) + gsd_module_count(in.output_length) > kMaxGsdModules) {
    out.status = Outcome::Status::BadRule;
    out.entry = kEntryGsdTooManyModules;
    out.detail = "PROFINET_NB_OUT " + std::to_string(in.input_length) + ", PROFINET_NB_IN " +
                 std::to_string(in.output_length);
    return out;
  }
  write_lines(path, gsd_lines(in), Charset::Windows1252, out);
  return out;
}

}  // namespace descfiles
