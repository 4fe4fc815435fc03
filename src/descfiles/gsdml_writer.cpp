/*
 * Writes a GSDML profile of a PROFINET device from the station name in the ParGen file and the
 * lengths in the EtherNet/IP master rules. read_gsdml_inputs gathers these. gsdml_lines builds the
 * document through Lines, each helper adding one section at fixed tab depths, so the call nesting
 * matches the XML nesting. The module count n ties together the access point's useable modules,
 * the module list and the external texts, whose IDs must agree. write_gsdml_file reads the inputs,
 * clears leftovers of earlier runs in the target folder, and then writes.
 */
#include "descfiles/gsdml_writer.h"

#include <algorithm>

#include "common/file_io.h"
#include "common/int_conv.h"
#include "common/text.h"
#include "descfiles/build_constants.h"
#include "project/project_store.h"

namespace descfiles {

std::string gsdml_fixed_part2(const std::tm& day) {
  // Gives "-", then the year, month and day as YYYYMMDD, then ".xml"; tm_year counts from 1900 and
  // tm_mon from 0, hence the corrections.
  return "-" + std::to_string(day.tm_year + 1900) + dec2(day.tm_mon + 1) + dec2(day.tm_mday) +
         ".xml";
}

std::string compose_gsdml_name(const std::string& user_part, const std::string& fixed_part2) {
  // A blank user part, spaces only included, is left out entirely, so the name is the first fixed
  // part followed at once by the date part.
  if (common::trim(user_part).empty()) return kGsdmlFixedPart1 + fixed_part2;
  // A user part that already begins with "_" gets no second separator, so "_A" and "A" both give
  // the first part + "_A" + the date part.
  if (user_part[0] == '_') return kGsdmlFixedPart1 + user_part + fixed_part2;
  // Only the blank test trims; a non-blank user part goes into the name with its blanks.
  return std::string(kGsdmlFixedPart1) + "_" + user_part + fixed_part2;
}

bool read_gsdml_inputs(const std::filesystem::path& project_dir, GsdmlInputs& in, Outcome& out) {
  const project::ProjectFiles files = project::make_files(project_dir);
  in = GsdmlInputs{};
  in.station_name.clear();
  pugi::xml_document doc;
  if (!load_project_file(files.ParGen, doc, out)) return false;
  // An absent element leaves the station name empty, which is replaced by "SERIAL" below.
  common::read_text_child(common::first_top_node(doc), "PROFINET_NAME_STA", in.station_name);
  if (!load_project_file(files.EtherNetIP_Master_Rules, doc, out)) return false;
  for (pugi::xml_node row = common::first_top_node(doc).first_child();
       row && in.modules.size() < 10; row = row.next_sibling()) {
    if (row.type() != pugi::node_element) continue;
    // A missing or non-numeric attribute gives a length of 0; a module with both lengths 0 still
    // gets an item, just without Input and Output.
    in.modules.push_back({common::to_int_def(row.attribute("Num_Input").value(), 0),
                          common::to_int_def(row.attribute("Num_Output").value(), 0)});
  }
  if (common::trim(in.station_name).empty()) in.station_name = "SERIAL";
  return true;
}

namespace {

class Lines {
 public:
  void add(int depth, const std::string& text) {
    // Each level of nesting is one tab.
    lines_.push_back(std::string(static_cast<std::size_t>(depth), '\t') + text);
  }
  // Moves the lines out; call it once, at the end.
  std::vector<std::string> take() { return std::move(lines_); }

 private:
  std::vector<std::string> lines_;
};

std::string hex4(unsigned v) { return "0x" + hex_upper(v, 4); }

// What the file is: a PROFINET device profile.
void profile_header(Lines& l) {
  l.add(1, "<ProfileHeader>");
  l.add(2, "<ProfileIdentification>PROFINET Device Profile</ProfileIdentification>");
  l.add(2, "<ProfileRevision>1.00</ProfileRevision>");
  l.add(2, "<ProfileName>Device Profile for PROFINET Devices</ProfileName>");
  l.add(2, "<ProfileSource>PROFIBUS Nutzerorganisation e. V. (PNO)</ProfileSource>");
  l.add(2, "<ProfileClassID>Device</ProfileClassID>");
  l.add(2, "<ISO15745Reference>");
  l.add(3, "<ISO15745Part>4</ISO15745Part>");
  l.add(3, "<ISO15745Edition>1</ISO15745Edition>");
  l.add(3, "<ProfileTechnology>GSDML</ProfileTechnology>");
  l.add(2, "</ISO15745Reference>");
  l.add(1, "</ProfileHeader>");
}

// Who makes the device.
void device_identity(Lines& l, const std::string& vendor) {
  // Both IDs are written as "0x" and four upper-case hex digits.
  l.add(2, "<DeviceIdentity VendorID=\"" + hex4(kProfinetVendorId) + "\" DeviceID=\"" +
               hex4(kProfinetDeviceId) + "\">");
  l.add(3, "<InfoText TextId=\"IDT_INFO_Device\"/>");
  l.add(3, "<VendorName Value=\"" + vendor + "\"/>");
  l.add(2, "</DeviceIdentity>");
}

// What the device is.
void device_function(Lines& l) {
  l.add(2, "<DeviceFunction>");
  l.add(3, "<Family MainFamily=\"Gateway\" ProductFamily=\"GW40810\"/>");
  l.add(2, "</DeviceFunction>");
}

// The slots the modules are fixed in.
void useable_modules(Lines& l, int n) {
  l.add(5, "<UseableModules>");
  for (int i = 1; i <= n; ++i)
    l.add(6, "<ModuleItemRef ModuleItemTarget=\"IDM_" + std::to_string(i) + "\" FixedInSlots=\"" +
                 std::to_string(i) + "\"/>");
  l.add(5, "</UseableModules>");
}

// The access point's own submodule.
void dap_virtual_submodules(Lines& l) {
  l.add(5, "<VirtualSubmoduleList>");
  l.add(6, "<VirtualSubmoduleItem ID=\"IDS_V1\" SubmoduleIdentNumber=\"0x00000000\">");
  l.add(7, "<IOData IOPS_Length=\"1\" IOCS_Length=\"1\"/>");
  l.add(7, "<ModuleInfo>");
  l.add(8, "<Name TextId=\"IDT_NAME_VS1\"/>");
  l.add(8, "<InfoText TextId=\"IDT_INFO_VS1\"/>");
  l.add(7, "</ModuleInfo>");
  l.add(6, "</VirtualSubmoduleItem>");
  l.add(5, "</VirtualSubmoduleList>");
}

// The Ethernet interface and its two ports.
void interface_and_ports(Lines& l) {
  l.add(5, "<SystemDefinedSubmoduleList>");
  // The subslot numbers of the interface and its two ports match the SubslotList entries of the
  // access point.
  l.add(
      6,
      "<InterfaceSubmoduleItem ID=\"IDS_I\" SubmoduleIdentNumber=\"0x00000001\" "
      "SubslotNumber=\"32768\" "
      "TextId=\"IDT_NAME_IS\" SupportedRT_Classes=\"RT_CLASS_1\" SupportedProtocols=\"SNMP;LLDP\" "
      "SupportedMibs=\"MIB2\">");
  l.add(7, "<ApplicationRelations>");
  l.add(8, "<TimingProperties SendClock=\"32\" ReductionRatio=\"1 2 4 8 16 32 64 128 256 512\"/>");
  l.add(7, "</ApplicationRelations>");
  l.add(6, "</InterfaceSubmoduleItem>");
  l.add(6,
        "<PortSubmoduleItem ID=\"IDS_P1\" SubmoduleIdentNumber=\"0x00000002\" "
        "SubslotNumber=\"32769\" "
        "TextId=\"IDT_NAME_PS1\" MaxPortRxDelay=\"350\" MaxPortTxDelay=\"160\"/>");
  l.add(6,
        "<PortSubmoduleItem ID=\"IDS_P2\" SubmoduleIdentNumber=\"0x00000002\" "
        "SubslotNumber=\"32770\" "
        "TextId=\"IDT_NAME_PS2\" MaxPortRxDelay=\"350\" MaxPortTxDelay=\"160\"/>");
  l.add(5, "</SystemDefinedSubmoduleList>");
}

// The access point: its slots, the modules it takes and its interface and ports.
void device_access_point_list(Lines& l, const std::string& station, const std::string& vendor,
                              int n) {
  l.add(3, "<DeviceAccessPointList>");
  // The access point is fixed in slot 0 and the modules start at slot 1; the station name fills
  // both ImplementationType and DNS_CompatibleName.
  l.add(4,
        "<DeviceAccessPointItem PNIO_Version=\"V2.3\" RequiredSchemaVersion=\"V2.25\" ID=\"IDD_1\" "
        "PhysicalSlots=\"0..127\" ModuleIdentNumber=\"0x00000001\" MinDeviceInterval=\"64\" "
        "ImplementationType=\"" +
            station + "\" DNS_CompatibleName=\"" + station +
            "\" FixedInSlots=\"0\" "
            "ObjectUUID_LocalIndex=\"1\" MultipleWriteSupported=\"true\" "
            "MaxSupportedRecordSize=\"8192\" "
            "ParameterizationSpeedupSupported=\"true\" PowerOnToCommReady=\"350\" "
            "DeviceAccessSupported=\"true\" "
            "CheckDeviceID_Allowed=\"false\" NameOfStationNotTransferable=\"true\">");
  l.add(5, "<ModuleInfo>");
  l.add(6, "<Name TextId=\"IDT_NAME_DAP1\"/>");
  l.add(6, "<InfoText TextId=\"IDT_INFO_DAP1\"/>");
  l.add(6, "<VendorName Value=\"" + vendor + "\"/>");
  l.add(6, "<OrderNumber Value=\"GW40810-A1\"/>");
  l.add(5, "</ModuleInfo>");
  l.add(5, "<SubslotList>");
  l.add(6, "<SubslotItem SubslotNumber=\"1\" TextId=\"IDT_SUBSLOT_1\"/>");
  l.add(6, "<SubslotItem SubslotNumber=\"32768\" TextId=\"IDT_SUBSLOT_Interface\"/>");
  l.add(6, "<SubslotItem SubslotNumber=\"32769\" TextId=\"IDT_SUBSLOT_Port1\"/>");
  l.add(6, "<SubslotItem SubslotNumber=\"32770\" TextId=\"IDT_SUBSLOT_Port2\"/>");
  l.add(5, "</SubslotList>");
  l.add(5,
        "<IOConfigData MaxInputLength=\"1440\" MaxOutputLength=\"1440\" MaxDataLength=\"2880\"/>");
  // Module references, then the access point's own submodule, then the interface, in this order
  // inside the access point item.
  useable_modules(l, n);
  dap_virtual_submodules(l);
  interface_and_ports(l);
  l.add(5,
        "<!-- This element tells the engineering tool that the DAP supports fieldbus integration "
        "(slot clusters). -->");
  // Left as an XML comment, so a reader of the profile does not take it as an element.
  l.add(5, "<!-- FieldbusIntegrationSlots MaxSupported=\"127\" Range=\"100..9999\"/-->");
  l.add(4, "</DeviceAccessPointItem>");
  l.add(3, "</DeviceAccessPointList>");
}

// A module's one parameter, the reaction to a CPU stop, and its menu; `m` is
// the module's name text ID.
void module_parameter_record(Lines& l, const std::string& m) {
  l.add(7, "<RecordDataList>");
  l.add(8, "<ParameterRecordDataItem Index=\"128\" Length=\"2\">");
  // The IDs built from m are named per module and match the texts external_text_list writes for
  // each module; the parameter itself and its values are shared by all modules.
  l.add(9, "<Name TextId=\"" + m + "_IDT_REF_channel\"/>");
  l.add(9, "<Const ByteOffset=\"0\" Data=\"0x00,0x00\"/>");
  // Two bits at offset 0, default 2, allowed 0 to 2, with their values listed under
  // IDV_reaction_to_cpu_stop in value_list.
  l.add(9,
        "<Ref TextId=\"IDT_REF_reaction_to_cpu_stop\" Visible=\"true\" DataType=\"BitArea\" "
        "ByteOffset=\"0\" "
        "BitOffset=\"0\" BitLength=\"2\" DefaultValue=\"2\" AllowedValues=\"0..2\" "
        "ValueItemTarget=\"IDV_reaction_to_cpu_stop\" ID=\"IDT_REF_reaction_to_cpu_stop\"/>");
  l.add(9, "<MenuList>");
  l.add(10, "<MenuItem ID=\"" + m + "_IDT_REF_channel\">");
  l.add(11, "<Name TextId=\"" + m + "_IDT_REF_channel\"/>");
  l.add(11, "<MenuRef MenuTarget=\"" + m + "_Base_Parameters\"/>");
  l.add(10, "</MenuItem>");
  l.add(10, "<MenuItem ID=\"" + m + "_Base_Parameters\">");
  l.add(11, "<Name TextId=\"" + m + "_Base_Parameters\"/>");
  l.add(11, "<ParameterRef ParameterTarget=\"IDT_REF_reaction_to_cpu_stop\"/>");
  l.add(10, "</MenuItem>");
  l.add(9, "</MenuList>");
  l.add(8, "</ParameterRecordDataItem>");
  l.add(7, "</RecordDataList>");
}

// Module i (from 1): its data lengths and its one parameter.
void module_item(Lines& l, int i, const GsdmlInputs::Module& mod) {
  const std::string si = std::to_string(i);
  const std::string m = "IDT_NAME_M" + si;
  l.add(4, "<ModuleItem ID=\"IDM_" + si + "\" ModuleIdentNumber=\"0x00000002\">");
  l.add(5, "<ModuleInfo>");
  l.add(6, "<Name TextId=\"" + m + "\"/>");
  l.add(6, "<InfoText TextId=\"IDT_INFO_M" + si + "\"/>");
  l.add(6, "<OrderNumber Value=\"12345-0040-M\"/>");
  l.add(5, "</ModuleInfo>");
  l.add(5, "<VirtualSubmoduleList>");
  // The submodule number is the module's own number in eight hex digits, so module 3 gets
  // 0x00000003, while every module shares ModuleIdentNumber 0x00000002.
  l.add(6, "<VirtualSubmoduleItem ID=\"IDM_" + si + "\" SubmoduleIdentNumber=\"0x" +
               hex_upper(static_cast<unsigned>(i), 8) + "\">");
  l.add(7, "<IOData IOPS_Length=\"1\" IOCS_Length=\"1\">");
  // An element with no data, a length of 0 or less, is left out rather than written with Length 0.
  if (mod.input_length > 0) {
    l.add(8, "<Input>");
    l.add(9, "<DataItem DataType=\"OctetString\" Length=\"" + std::to_string(mod.input_length) +
                 "\" TextId=\"IDT_Input_1\"/>");
    l.add(8, "</Input>");
  }
  if (mod.output_length > 0) {
    l.add(8, "<Output>");
    l.add(9, "<DataItem DataType=\"OctetString\" Length=\"" + std::to_string(mod.output_length) +
                 "\" TextId=\"IDT_Output_1\"/>");
    l.add(8, "</Output>");
  }
  l.add(7, "</IOData>");
  // The parameter record sits between IOData and ModuleInfo inside the submodule item.
  module_parameter_record(l, m);
  l.add(7, "<ModuleInfo>");
  l.add(8, "<Name TextId=\"" + m + "\"/>");
  l.add(8, "<InfoText TextId=\"IDT_INFO_M" + si + "\"/>");
  l.add(7, "</ModuleInfo>");
  l.add(6, "</VirtualSubmoduleItem>");
  l.add(5, "</VirtualSubmoduleList>");
  l.add(4, "</ModuleItem>");
}

// One module for each EtherNet/IP rule.
void module_list(Lines& l, const GsdmlInputs& in) {
  const int n = static_cast<int>(in.modules.size());
  l.add(3, "<ModuleList>");
  l.add(4, "<!-- The \"normal\" module carrying the FAP. -->");
  // Module i takes entry i - 1 of in.modules, so the IDs run from IDM_1 to IDM_n.
  for (int i = 1; i <= n; ++i) module_item(l, i, in.modules[static_cast<std::size_t>(i - 1)]);
  l.add(3, "</ModuleList>");
}

// The values of the reaction to a CPU stop.
void value_list(Lines& l) {
  l.add(3, "<ValueList>");
  l.add(4, "<ValueItem ID=\"IDV_reaction_to_cpu_stop\">");
  l.add(5, "<Assignments>");
  // The Content values 0 to 2 are the ones the AllowedValues range of the parameter admits.
  l.add(6, "<Assign TextId=\"IDT_ASSIGN_do_set_substitude_values\" Content=\"0\"/>");
  l.add(6, "<Assign TextId=\"IDT_ASSIGN_do_values_will_hold\" Content=\"1\"/>");
  l.add(6, "<Assign TextId=\"IDT_ASSIGN_do_continue_counting\" Content=\"2\"/>");
  l.add(5, "</Assignments>");
  l.add(4, "</ValueItem>");
  l.add(3, "</ValueList>");
}

// The module categories.
void category_list(Lines& l) {
  l.add(3, "<CategoryList>");
  l.add(4, "<CategoryItem ID=\"IDC_DI\" TextId=\"IDT_CATEGORY_DI\">");
  l.add(5, "<InfoText TextId=\"IDT_INFO_DI\"/>");
  l.add(4, "</CategoryItem>");
  l.add(4, "<CategoryItem ID=\"IDC_DO\" TextId=\"IDT_CATEGORY_DO\">");
  l.add(5, "<InfoText TextId=\"IDT_INFO_DO\"/>");
  l.add(4, "</CategoryItem>");
  l.add(3, "</CategoryList>");
}

// The texts the IDs above stand for.
void external_text_list(Lines& l, int n) {
  l.add(3, "<ExternalTextList>");
  l.add(4, "<PrimaryLanguage>");
  auto text = [&](const std::string& id, const std::string& value) {
    // The lambda writes id and value as they are, without escaping, so a text added here must not
    // hold a double quote, "<" or "&".
    l.add(5, "<Text TextId=\"" + id + "\" Value=\"" + value + "\"/>");
  };
  text("IDT_INFO_Device", "Velmor Gateways");
  text("IDT_NAME_DAP1", "EthernetIPMaster");
  text("IDT_INFO_DAP1", "EthernetIP Adapter");
  text("IDT_SUBSLOT_1", "Subslot 1");
  text("IDT_SUBSLOT_Interface", "Interface");
  text("IDT_SUBSLOT_Port1", "Port 1");
  text("IDT_SUBSLOT_Port2", "Port 2");
  text("IDT_RECORD_NAME_Head", "Parameters of head module");
  text("IDT_REF_Power", "Percent power");
  text("IDT_NAME_VS1", "Submodule V1");
  text("IDT_INFO_VS1", "Description of submodule V1");
  text("IDT_NAME_IS", "I");
  text("IDT_NAME_PS1", "P1");
  text("IDT_NAME_PS2", "P2");
  // Four texts per module, with the same IDs that module_item and module_parameter_record write
  // for module i.
  for (int i = 1; i <= n; ++i) {
    const std::string si = std::to_string(i);
    text("IDT_NAME_M" + si, "Module");
    text("IDT_INFO_M" + si, "device EthernetIPSlave" + si);
    text("IDT_NAME_M" + si + "_IDT_REF_channel", "Canale x");
    text("IDT_NAME_M" + si + "_Base_Parameters", "Base Parameters");
  }
  text("IDT_NAME_FAP", "FAP for EthernetIPMaster");
  text("IDT_INFO_FAP", "Description of FAP for EthernetIPMaster");
  text("IDT_RECORD_NAME_SlotCluster", "Parameters of the FAP");
  text("IDT_REF_SlotClusterBegin", "Beginning of slot cluster");
  text("IDT_NAME_M_PB1", "EthernetIPMaster ");
  text("IDT_INFO_M_PB1", "Description of EthernetIPMaster");
  text("IDT_NAME_S_PB1", "Module of a EthernetIPMaster");
  text("IDT_INFO_S_PB1", "Description of module of a EthernetIPMaster");
  text("IDT_PB_Input", "Digital input EthernetIPMaster");
  text("IDT_PB_InputBit0", "Digital input bit EthernetIPMaster");
  text("IDT_NAME_S1", "Submodule 1");
  text("IDT_INFO_S1", "Description of submodule 1");
  text("IDT_Input_1", "Input byte");
  text("IDT_Output_1", "Output word");
  text("IDT_CATEGORY_DI", "Digital Input");
  text("IDT_INFO_DI", "Description of digital input");
  text("IDT_CATEGORY_DO", "Digital output");
  text("IDT_INFO_DO", "Description of digital output");
  text("IDT_REF_reaction_to_cpu_stop", "Reaction to CPU STOP");
  text("IDT_ASSIGN_do_set_substitude_values", "Output substitute value");
  text("IDT_ASSIGN_do_values_will_hold", "Keep last value");
  text("IDT_ASSIGN_do_continue_counting", "Continue operation");
  l.add(4, "</PrimaryLanguage>");
  l.add(3, "</ExternalTextList>");
}

}  // namespace

std::vector<std::string> gsdml_lines(const GsdmlInputs& in) {
  // Station and vendor pass through xml_attribute before they go into attribute values.
  const std::string station = xml_attribute(in.station_name);
  const std::string vendor = xml_attribute(kVendorName);
  const int n = static_cast<int>(in.modules.size());
  Lines l;
  // The iso-8859-1 declaration matches the Latin1WithReferences charset that write_gsdml_file
  // writes with.
  l.add(0, "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>");
  l.add(0, "<!-- A fieldbus integration example. -->");
  l.add(0,
        "<ISO15745Profile xmlns=\"http://www.profibus.com/GSDML/2003/11/DeviceProfile\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xsi:schemaLocation=\"http://www.profibus.com/GSDML/2003/11/DeviceProfile "
        "..\\xsd\\GSDML-DeviceProfile-v2.31.xsd\">");
  profile_header(l);
  l.add(1, "<ProfileBody>");
  device_identity(l, vendor);
  device_function(l);
  l.add(2, "<ApplicationProcess>");
  device_access_point_list(l, station, vendor, n);
  module_list(l, in);
  value_list(l);
  category_list(l);
  external_text_list(l, n);
  l.add(2, "</ApplicationProcess>");
  l.add(1, "</ProfileBody>");
  l.add(0, "</ISO15745Profile>");
  return l.take();
}

bool is_gsdml_name(std::string_view name) {
  const std::string_view first = kGsdmlFixedPart1;
  const std::string_view tail = "-YYYYMMDD.xml";
  // A name shorter than the first fixed part plus the date tail, or one not starting with the
  // first fixed part, is not one of these files.
  if (name.size() < first.size() + tail.size() || name.substr(0, first.size()) != first)
    return false;
  const std::string_view date = name.substr(name.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    const bool digit = tail[i] == 'Y' || tail[i] == 'M' || tail[i] == 'D';
    // Y, M and D in the pattern each take any digit and the other characters must match, so the
    // tail is "-", eight digits and ".xml". The digits are not checked as a real date, and the
    // text between the two parts is not checked at all.
    if (digit ? (date[i] < '0' || date[i] > '9') : date[i] != tail[i]) return false;
  }
  return true;
}

Outcome write_gsdml_file(const std::filesystem::path& project_dir,
                         const std::filesystem::path& path) {
  Outcome out;
  out.path = path;
  GsdmlInputs in;
  // A failed read returns before any file in the folder is touched.
  if (!read_gsdml_inputs(project_dir, in, out)) return out;
  // The date (and the user part) in the name change from run to run, so the
  // save of this name would not find what a killed earlier run left.
  std::filesystem::path dir = path.parent_path();
  // A bare file name has an empty parent; "." makes the search run in the current folder.
  if (dir.empty()) dir = ".";
  // Runs before the write, with is_gsdml_name choosing the names it looks at.
  common::remove_stale_temporaries(dir, is_gsdml_name);
  write_lines(path, gsdml_lines(in), Charset::Latin1WithReferences, out);
  return out;
}

}  // namespace descfiles
