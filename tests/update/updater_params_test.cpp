/*
 * Tests for the parameter document given to the updater. updater_parameter_document renders
 * UpdaterParams as fixed XML: a header carrying the device address plus constant ports and
 * protections, then Operation elements chosen by option. Option 0 gives firmware plus two
 * configuration banks, 1 gives firmware only, 2 gives the banks only, and other values give none.
 * header and operation rebuild the expected text byte for byte, so whitespace and element order
 * matter. Compile_XML_Parameter_New_Boot writes the document as Ethernet_Update.xml in the given
 * directory and reports a failure with the file name and a reason.
 */
#include "update/updater_params.h"

#include <gtest/gtest.h>

#include "common/project_xml.h"
#include "support/temp_dir.h"

using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;
using update::UpdaterParams;

namespace {

// Only the address varies, so one test can check that it is escaped; every other header value is
// constant.
std::string header(const std::string& address) {
  return "<Ethernet_Update>\n"
         "  <Version>1000</Version>\n"
         "  <Title>Zozevoride - CF40710 Ethernet Update</Title>\n"
         "  <IP_Address_Dev>" +
         address +
         "</IP_Address_Dev>\n"
         "  <Application_Port>10000</Application_Port>\n"
         "  <Boot_Port>2008</Boot_Port>\n"
         "  <Boot_Port_Sec>2007</Boot_Port_Sec>\n"
         "  <Address_Protection>0x07800</Address_Protection>\n"
         "  <Protections>\n"
         "    <Protection>0x710</Protection>\n"
         "  </Protections>\n";
}

// One Operation element; the arguments are the values that differ between them.
std::string operation(const std::string& file, const char* start, const char* bank_type,
                      const char* read_back, const char* write_css, const char* go_to_app_after) {
  // The six arguments are the only per-operation fields; protection, ports, erase, memory type and
  // the CSS/WID addresses are the same in every operation.
  return std::string("    <Operation>\n") +
         "      <Ope_Protection_Enabled></Ope_Protection_Enabled>\n"
         "      <Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>\n"
         "      <Ope_GoToApp_Before>0</Ope_GoToApp_Before>\n"
         "      <Ope_IP_Address></Ope_IP_Address>\n"
         "      <Ope_Port>2008</Ope_Port>\n"
         "      <Ope_Port_Sec>2007</Ope_Port_Sec>\n"
         "      <Ope_Erase_Memory>0</Ope_Erase_Memory>\n"
         "      <Ope_FileName>" +
         file +
         "</Ope_FileName>\n"
         "      <Ope_Start_Address>" +
         start +
         "</Ope_Start_Address>\n"
         "      <Ope_Memory_Type>0</Ope_Memory_Type>\n"
         "      <Ope_Bank_Type>" +
         bank_type +
         "</Ope_Bank_Type>\n"
         "      <Ope_Read_Back>" +
         read_back +
         "</Ope_Read_Back>\n"
         "      <Ope_Write_CSS>" +
         write_css +
         "</Ope_Write_CSS>\n"
         "      <Ope_Address_CSS>0x07A00</Ope_Address_CSS>\n"
         "      <Ope_Command_CSS>0x02</Ope_Command_CSS>\n"
         "      <Ope_Write_Internal_Data>0</Ope_Write_Internal_Data>\n"
         "      <Ope_WID_Address>0x07810</Ope_WID_Address>\n"
         "      <Ope_WID_Command>0x02</Ope_WID_Command>\n"
         "      <Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>\n"
         "      <Ope_GoToApp_After>" +
         go_to_app_after +
         "</Ope_GoToApp_After>\n"
         "    </Operation>\n";
}

// Joined as the system joins paths ('\\' on Windows).
const std::string kFirmware =
    (std::filesystem::path("/opt/cf40710/MASTER") / "Sim40710.sim").string();
// Bank files sit in a bin subfolder of the active project directory, while the firmware .sim file
// comes from the master directory.
const std::string kBank1 =
    (std::filesystem::path("/opt/cf40710/PROJECTS/Line 3") / "bin" / "bank1.bin").string();
const std::string kBank2 =
    (std::filesystem::path("/opt/cf40710/PROJECTS/Line 3") / "bin" / "bank2.bin").string();

// The option value and read_back are the only inputs that vary between tests; the directories and
// address are shared.
UpdaterParams params(int option, bool read_back) {
  UpdaterParams p;
  p.device_address = "192.168.2.205";
  p.option = option;
  p.read_back = read_back;
  p.dir_master = "/opt/cf40710/MASTER";
  p.active_project_dir = "/opt/cf40710/PROJECTS/Line 3";
  return p;
}

TEST(UpdaterParams, FirmwareAndConfiguration) {
  // Firmware is bank type 1 with Write_CSS 1, and the banks are type 2 with Write_CSS 0. Only the
  // last operation, bank2, has GoToApp_After 1.
  const std::string expected = header("192.168.2.205") + "  <Operations>\n" +
                               operation(kFirmware, "0x8000", "1", "1", "1", "0") +
                               operation(kBank1, "0x07000", "2", "1", "0", "0") +
                               operation(kBank2, "0x68800", "2", "1", "0", "1") +
                               "  </Operations>\n</Ethernet_Update>\n";
  EXPECT_EQ(update::updater_parameter_document(params(0, true)), expected);
}

TEST(UpdaterParams, FirmwareOnlyWithoutReadBack) {
  // With read_back false, the firmware's Ope_Read_Back becomes 0. As the only operation it is also
  // the last, so its GoToApp_After is 1.
  const std::string expected = header("192.168.2.205") + "  <Operations>\n" +
                               operation(kFirmware, "0x8000", "1", "0", "1", "1") +
                               "  </Operations>\n</Ethernet_Update>\n";
  EXPECT_EQ(update::updater_parameter_document(params(1, false)), expected);
}

TEST(UpdaterParams, ConfigurationOnly) {
  const std::string expected = header("192.168.2.205") + "  <Operations>\n" +
                               operation(kBank1, "0x07000", "2", "1", "0", "0") +
                               operation(kBank2, "0x68800", "2", "1", "0", "1") +
                               "  </Operations>\n</Ethernet_Update>\n";
  EXPECT_EQ(update::updater_parameter_document(params(2, true)), expected);
}

TEST(UpdaterParams, NoSelectionWritesNoOperation) {
  // An option below or above the known values is not an error; it yields an empty Operations
  // element written on a single line.
  const std::string expected =
      header("192.168.2.205") + "  <Operations></Operations>\n</Ethernet_Update>\n";
  for (int option : {-1, 3}) {
    EXPECT_EQ(update::updater_parameter_document(params(option, true)), expected) << option;
  }
}

TEST(UpdaterParams, AddressTextIsKeptAsTypedAndEscaped) {
  UpdaterParams p = params(1, true);
  // The leading zero is kept, not normalised, and the XML special characters are escaped; parsing
  // the text back gives the original string.
  p.device_address = "010.0.0.7<&>";
  std::string text = update::updater_parameter_document(p);
  EXPECT_NE(text.find("<IP_Address_Dev>010.0.0.7&lt;&amp;&gt;</IP_Address_Dev>"),
            std::string::npos);
  pugi::xml_document doc;
  ASSERT_TRUE(common::load_xml_text(text, doc).ok());
  std::string back;
  ASSERT_TRUE(common::read_text_child(common::first_top_node(doc), "IP_Address_Dev", back));
  EXPECT_EQ(back, "010.0.0.7<&>");
}

TEST(UpdaterParams, WrittenBesideTheProgramReplacingTheOldFile) {
  TempDir dir;
  // The old content is replaced entirely: the file afterwards equals the rendered document byte
  // for byte.
  write_bytes(dir / "Ethernet_Update.xml", "<old/>");
  UpdaterParams p = params(2, false);
  common::WriteResult r = update::Compile_XML_Parameter_New_Boot(dir.path(), p);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(read_bytes(dir / "Ethernet_Update.xml"), update::updater_parameter_document(p));
  EXPECT_EQ(update::parameter_file_path(dir.path()), dir / "Ethernet_Update.xml");
  // Both paths are the given directory joined with a fixed file name.
  EXPECT_EQ(update::updater_program_path(dir.path()), dir / "Ethernet_Update.exe");
}

TEST(UpdaterParams, FailedWriteIsReportedAndKeepsNothingHalfWritten) {
  TempDir dir;
  // A regular file in place of the directory makes the write fail.
  write_bytes(dir / "not_a_dir", "x");
  common::WriteResult r =
      update::Compile_XML_Parameter_New_Boot(dir / "not_a_dir", params(0, true));
  EXPECT_FALSE(r.ok);
  // Even on failure, r.file names the intended target path.
  EXPECT_EQ(r.file, (dir / "not_a_dir" / "Ethernet_Update.xml").string());
  EXPECT_FALSE(r.reason.empty());
  // The file that blocked the write is left unchanged.
  EXPECT_EQ(read_bytes(dir / "not_a_dir"), "x");
}

}  // namespace
