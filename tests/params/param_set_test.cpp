/*
 * Tests for reading and writing the parameter file ParGen.xml. save_params writes
 * params_document's fixed text, built from a ParamSet, and load_params reads a file through
 * parse_params into a LoadResult. That result holds the values and an XmlLoad status. A missing
 * file yields file_absent_defaults. An element missing from a present file takes its value from
 * element_missing_defaults, and the two differ only in the read-input-register option. Texts are
 * stored exactly as typed, so a save, a load and a second save give the same bytes.
 */
#include "params/param_set.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "params/param_checks.h"
#include "support/temp_dir.h"

using params::ParamSet;
using testing_support::read_bytes;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// Builds one element with plain text and no escaping, so callers pass only text that is already
// valid XML.
std::string el(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

// Wraps the body in a root element and appends the version comment that a saved file ends with.
std::string file_with(const std::string& body, const std::string& root = "Par_Gen") {
  return "<" + root + ">\n" + body + "\n</" + root + ">\n<!--SW_VERSION = 1.000-->\n";
}

// Text of the first element `name` in a saved document.
std::string saved_text(const std::string& doc, const std::string& name) {
  const std::string open = "<" + name + ">";
  const auto b = doc.find(open);
  if (b == std::string::npos) return "<absent>";
  const auto e = doc.find("</" + name + ">", b);
  return doc.substr(b + open.size(), e - b - open.size());
}

// A set that differs from the defaults in every value.
ParamSet sample_set() {
  // Every value differs from both sets of defaults, so a field that is dropped or swapped in the
  // writer changes the output.
  ParamSet p;
  p.ip = {"10", "0", "7", "21"};
  p.mask = {"255", "255", "0", "0"};
  p.gateway = {"10", "0", "7", "254"};
  p.gateway_enabled = true;
  p.serial = 1;
  p.baud_rate = 3;
  p.parity = 2;
  p.stop_bits = 1;
  p.id_device = "247";
  p.read_input_register = true;
  return p;
}

// The expected bytes fix the two-space indent, the element order, the booleans written as 1 or 0,
// the port 44818, and the trailing version comment after the root.
TEST(ParamFile, ExactBytesOfASavedFile) {
  const std::string expected =
      "<Par_Gen>\n"
      "  <EtherNetIP_Master_IP1>10</EtherNetIP_Master_IP1>\n"
      "  <EtherNetIP_Master_IP2>0</EtherNetIP_Master_IP2>\n"
      "  <EtherNetIP_Master_IP3>7</EtherNetIP_Master_IP3>\n"
      "  <EtherNetIP_Master_IP4>21</EtherNetIP_Master_IP4>\n"
      "  <EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1>\n"
      "  <EtherNetIP_Master_SM2>255</EtherNetIP_Master_SM2>\n"
      "  <EtherNetIP_Master_SM3>0</EtherNetIP_Master_SM3>\n"
      "  <EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4>\n"
      "  <EtherNetIP_Master_GAT1>10</EtherNetIP_Master_GAT1>\n"
      "  <EtherNetIP_Master_GAT2>0</EtherNetIP_Master_GAT2>\n"
      "  <EtherNetIP_Master_GAT3>7</EtherNetIP_Master_GAT3>\n"
      "  <EtherNetIP_Master_GAT4>254</EtherNetIP_Master_GAT4>\n"
      "  <EtherNetIP_Master_EN_GAT>1</EtherNetIP_Master_EN_GAT>\n"
      "  <EtherNetIP_Master_Port>44818</EtherNetIP_Master_Port>\n"
      "  <MODBUS_SLAVE_SERIAL>1</MODBUS_SLAVE_SERIAL>\n"
      "  <MODBUS_SLAVE_BAUDRATE>3</MODBUS_SLAVE_BAUDRATE>\n"
      "  <MODBUS_SLAVE_PARITY>2</MODBUS_SLAVE_PARITY>\n"
      "  <MODBUS_SLAVE_STOPBITS>1</MODBUS_SLAVE_STOPBITS>\n"
      "  <MODBUS_SLAVE_IDDEVICE>247</MODBUS_SLAVE_IDDEVICE>\n"
      "  <MODBUS_SLAVE_READ_INPUT_REGISTER>1</MODBUS_SLAVE_READ_INPUT_REGISTER>\n"
      "</Par_Gen>\n"
      "<!--SW_VERSION = 1.000-->\n";
  TempDir dir;
  const auto file = params::param_file_path(dir.path());
  EXPECT_EQ(file, dir / "ParGen.xml");
  ASSERT_TRUE(params::save_params(file, sample_set()).ok);
  EXPECT_EQ(read_bytes(file), expected);

  // The defaults: switches off, the fixed port, an empty slave address.
  ParamSet d = params::file_absent_defaults();
  // An empty slave address must appear as an open and close tag pair, not as a self-closing
  // element.
  d.id_device.clear();
  const std::string doc = params::params_document(d);
  EXPECT_EQ(saved_text(doc, "EtherNetIP_Master_EN_GAT"), "0");
  EXPECT_EQ(saved_text(doc, "MODBUS_SLAVE_READ_INPUT_REGISTER"), "0");
  EXPECT_EQ(saved_text(doc, "MODBUS_SLAVE_BAUDRATE"), "7");
  EXPECT_NE(doc.find("<MODBUS_SLAVE_IDDEVICE></MODBUS_SLAVE_IDDEVICE>"), std::string::npos);
}

// Each set is saved, loaded, compared with the original, and saved again; the second save must
// repeat the first file byte for byte.
TEST(ParamFile, RoundTripAndRepeatedSaves) {
  TempDir dir;
  const auto file = dir / "ParGen.xml";
  std::vector<ParamSet> sets = {params::file_absent_defaults(), sample_set()};
  // Texts kept exactly as typed, including ones the checks would refuse and
  // ones that need escaping or would not survive as plain element text.
  ParamSet odd = sample_set();
  odd.gateway_enabled = false;
  odd.ip = {"007", " 7", "0x1F", "$ff"};
  // Markup characters, blank-only text and bare CR line ends must survive the round trip exactly.
  odd.gateway = {"abc", "<&>\"'", "  ", "a\r\nb\rc"};
  odd.mask = {"", "\t", " \r ", "1 "};
  odd.id_device = "J\xC3\xBCrgen";
  sets.push_back(odd);
  for (const ParamSet& p : sets) {
    ASSERT_TRUE(params::save_params(file, p).ok);
    const std::string first = read_bytes(file);
    const params::LoadResult r = params::load_params(file);
    ASSERT_TRUE(r.file.ok());
    EXPECT_EQ(r.values, p);
    ASSERT_TRUE(params::save_params(file, r.values).ok);
    EXPECT_EQ(read_bytes(file), first);
  }
}

// A missing file leaves the read option off, while a present file that lacks the element turns it
// on.
TEST(ParamFile, AbsentFileAndMissingElementDifferForTheReadOption) {
  TempDir dir;
  const auto file = dir / "ParGen.xml";
  params::LoadResult r = params::load_params(file);
  EXPECT_TRUE(r.file.missing());
  EXPECT_TRUE(r.usable());
  EXPECT_EQ(r.values, params::file_absent_defaults());
  using Octets = std::array<std::string, 4>;
  EXPECT_EQ(r.values.ip, (Octets{"192", "168", "0", "5"}));
  EXPECT_EQ(r.values.mask, (Octets{"255", "255", "255", "0"}));
  EXPECT_EQ(r.values.gateway, (Octets{"192", "168", "0", "1"}));
  EXPECT_FALSE(r.values.gateway_enabled);
  EXPECT_EQ(r.values.port, "44818");
  EXPECT_EQ(r.values.serial, 0);
  EXPECT_EQ(r.values.baud_rate, 7);
  // Baud rate index 7 of the defaults selects 115200.
  EXPECT_EQ(params::kBaudRates[7], 115200);
  EXPECT_EQ(r.values.parity, 0);
  EXPECT_EQ(r.values.stop_bits, 0);
  EXPECT_EQ(r.values.id_device, "10");
  EXPECT_FALSE(r.values.read_input_register);
  EXPECT_FALSE(std::filesystem::exists(file)) << "loading must not create the file";

  // A file with only the first address octet present checks the fallback for every other element.
  write_bytes(file, file_with(el("EtherNetIP_Master_IP1", "10")));
  r = params::load_params(file);
  EXPECT_TRUE(r.file.ok());
  EXPECT_TRUE(r.values.read_input_register);
  ParamSet expected = params::element_missing_defaults();
  expected.ip[0] = "10";
  EXPECT_EQ(r.values, expected);
  // Apart from the read option, both fallbacks are the same.
  expected = params::element_missing_defaults();
  expected.read_input_register = false;
  EXPECT_EQ(expected, params::file_absent_defaults());
}

struct LoadCase {
  const char* name;
  std::string file;
  std::function<void(ParamSet&)> expect;  // applied to element_missing_defaults()
};

// The cases show that the root name, a leading XML declaration, a comment or a byte-order mark do
// not matter. Gateway enable is on only for the exact text "1". An empty read option element is
// off, while a missing one is on.
TEST(ParamFile, LoaderEdgeCases) {
  const std::string ip1_10 = el("EtherNetIP_Master_IP1", "10");
  const std::string read_off = el("MODBUS_SLAVE_READ_INPUT_REGISTER", "0");
  auto baud = [](const std::string& t) { return file_with(el("MODBUS_SLAVE_BAUDRATE", t)); };
  auto en_gat = [](const std::string& t) { return file_with(el("EtherNetIP_Master_EN_GAT", t)); };
  const std::vector<LoadCase> cases = {
      {"root without children", "<Par_Gen/>", [](ParamSet&) {}},
      {"root of another name", file_with(ip1_10 + read_off, "Settings"),
       [](ParamSet& p) {
         p.ip[0] = "10";
         p.read_input_register = false;
       }},
      {"declaration first",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + file_with(ip1_10 + read_off),
       [](ParamSet&) {}},
      {"comment first", "<!--SW_VERSION = 1.000-->\n" + file_with(ip1_10 + read_off),
       [](ParamSet&) {}},
      {"byte-order mark before the root", "\xEF\xBB\xBF" + file_with(ip1_10),
       [](ParamSet& p) { p.ip[0] = "10"; }},
      {"EN_GAT 1", en_gat("1"), [](ParamSet& p) { p.gateway_enabled = true; }},
      {"EN_GAT true", en_gat("true"), [](ParamSet&) {}},
      {"EN_GAT yes", en_gat("yes"), [](ParamSet&) {}},
      {"EN_GAT blank then 1", en_gat(" 1"), [](ParamSet&) {}},
      {"EN_GAT 01", en_gat("01"), [](ParamSet&) {}},
      {"READ_INPUT_REGISTER empty", file_with("<MODBUS_SLAVE_READ_INPUT_REGISTER/>"),
       [](ParamSet& p) { p.read_input_register = false; }},
      {"baud rate of letters", baud("abc"), [](ParamSet& p) { p.baud_rate = 7; }},
      {"baud rate empty", baud(""), [](ParamSet& p) { p.baud_rate = 7; }},
      {"baud rate outside the list kept", baud("9"), [](ParamSet& p) { p.baud_rate = 9; }},
      {"baud rate with leading blank", baud(" 3"), [](ParamSet& p) { p.baud_rate = 3; }},
      {"baud rate with trailing blank", baud("3 "), [](ParamSet& p) { p.baud_rate = 7; }},
      {"baud rate in hexadecimal", baud("$2"), [](ParamSet& p) { p.baud_rate = 2; }},
      {"other lists fall back to 0",
       file_with(el("MODBUS_SLAVE_SERIAL", "RS485") + el("MODBUS_SLAVE_PARITY", "x") +
                 el("MODBUS_SLAVE_STOPBITS", "")),
       [](ParamSet&) {}},
      {"lists read",
       file_with(el("MODBUS_SLAVE_SERIAL", "1") + el("MODBUS_SLAVE_PARITY", "2") +
                 el("MODBUS_SLAVE_STOPBITS", "-1")),
       [](ParamSet& p) {
         p.serial = 1;
         p.parity = 2;
         p.stop_bits = -1;
       }},
      {"stored port ignored", file_with(el("EtherNetIP_Master_Port", "502")), [](ParamSet&) {}},
      {"empty element is empty text, not the fallback", file_with("<EtherNetIP_Master_IP1/>"),
       [](ParamSet& p) { p.ip[0] = ""; }},
      {"element holding an element is missing",
       file_with("<EtherNetIP_Master_IP2><v>1</v></EtherNetIP_Master_IP2>" +
                 el("EtherNetIP_Master_IP3", "3")),
       [](ParamSet& p) { p.ip[2] = "3"; }},
      {"first of two elements wins",
       file_with(el("MODBUS_SLAVE_IDDEVICE", "1") + el("MODBUS_SLAVE_IDDEVICE", "2")),
       [](ParamSet& p) { p.id_device = "1"; }},
      {"names are case-sensitive", file_with(el("ETHERNETIP_MASTER_IP1", "10")), [](ParamSet&) {}},
      {"only children of the root count", file_with("<group>" + ip1_10 + "</group>"),
       [](ParamSet&) {}},
      {"texts taken as typed",
       file_with(el("EtherNetIP_Master_IP1", "007") + el("EtherNetIP_Master_IP2", " 7") +
                 el("EtherNetIP_Master_SM1", "0x1F") + el("EtherNetIP_Master_GAT1", "abc") +
                 el("MODBUS_SLAVE_IDDEVICE", "300") +
                 "<EtherNetIP_Master_GAT2><![CDATA[<5>]]></EtherNetIP_Master_GAT2>"),
       [](ParamSet& p) {
         p.ip[0] = "007";
         p.ip[1] = " 7";
         p.mask[0] = "0x1F";
         p.gateway[0] = "abc";
         p.gateway[1] = "<5>";
         p.id_device = "300";
       }},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is the file name used in messages only; nothing is read from disk.
    const params::LoadResult r = params::parse_params(c.file, "ParGen.xml");
    ASSERT_TRUE(r.file.ok()) << r.file.describe();
    ParamSet expected = params::element_missing_defaults();
    c.expect(expected);
    EXPECT_EQ(r.values, expected);
  }
}

// An index within [0, count) is saved as it stands, and anything else is saved as -1. For example,
// 8 with a count of 8 gives -1.
TEST(ParamFile, ListIndexOutsideTheListIsSavedAsMinusOne) {
  EXPECT_EQ(params::list_index_for_save(7, 8), 7);
  EXPECT_EQ(params::list_index_for_save(0, 8), 0);
  EXPECT_EQ(params::list_index_for_save(8, 8), -1);
  EXPECT_EQ(params::list_index_for_save(-5, 3), -1);

  // The "$1" stop bits value loads as 1 and is saved as "1", while the out-of-list baud rate,
  // serial and parity values are all saved as -1.
  const params::LoadResult r = params::parse_params(
      file_with(el("MODBUS_SLAVE_BAUDRATE", "9") + el("MODBUS_SLAVE_SERIAL", "2") +
                el("MODBUS_SLAVE_PARITY", "-5") + el("MODBUS_SLAVE_STOPBITS", "$1")));
  ASSERT_TRUE(r.file.ok());
  const std::string doc = params::params_document(r.values);
  EXPECT_EQ(saved_text(doc, "MODBUS_SLAVE_BAUDRATE"), "-1");
  EXPECT_EQ(saved_text(doc, "MODBUS_SLAVE_SERIAL"), "-1");
  EXPECT_EQ(saved_text(doc, "MODBUS_SLAVE_PARITY"), "-1");
  EXPECT_EQ(saved_text(doc, "MODBUS_SLAVE_STOPBITS"), "1");
}

// Unknown elements and a different root are dropped on save, and the port is always written as
// 44818, whatever the set or the old file holds.
TEST(ParamFile, SaveWritesOnlyTheTwentyElementsAndTheFixedPort) {
  TempDir dir;
  const auto file = dir / "ParGen.xml";
  write_bytes(file, file_with(el("EtherNetIP_Master_Port", "502") + el("PROFINET_NAME_STA", "X") +
                                  el("EtherNetIP_Master_GAT1", "abc"),
                              "Old_Root"));
  params::LoadResult r = params::load_params(file);
  ASSERT_TRUE(r.file.ok());
  EXPECT_EQ(r.values.port, "44818");
  // The gateway is disabled, so its "abc" octet does not block the check.
  EXPECT_EQ(params::check_params(r.values), 0) << "a disabled gateway is not checked";
  r.values.port = "502";  // the writer does not take the port from the set
  ASSERT_TRUE(params::save_params(file, r.values).ok);
  const std::string saved = read_bytes(file);
  EXPECT_EQ(saved.find("PROFINET_NAME_STA"), std::string::npos);
  EXPECT_EQ(saved.find("Old_Root"), std::string::npos);
  EXPECT_EQ(saved.rfind("<Par_Gen>", 0), 0u);
  EXPECT_EQ(saved_text(saved, "EtherNetIP_Master_Port"), "44818");
  EXPECT_EQ(saved_text(saved, "EtherNetIP_Master_GAT1"), "abc");
  // Each name must appear at or after the previous one's position, which verifies the order given
  // by kElementNames.
  std::size_t pos = 0;
  for (const char* name : params::kElementNames) {
    const auto at = saved.find(std::string("<") + name + ">", pos);
    ASSERT_NE(at, std::string::npos) << name << " missing or out of order";
    pos = at;
  }
}

// An empty first octet loads as empty text, not as the fallback, and stays refused with entry 450
// until it is filled.
TEST(ParamFile, EmptyFirstOctetIsRefusedUntilFilled) {
  params::LoadResult r =
      params::parse_params(file_with("<EtherNetIP_Master_IP1></EtherNetIP_Master_IP1>"));
  ASSERT_TRUE(r.file.ok());
  EXPECT_EQ(r.values.ip[0], "");
  EXPECT_EQ(params::check_params(r.values), 450);
  r.values.ip[0] = "10";
  EXPECT_EQ(params::check_params(r.values), 0);
}

// A malformed file reports its status, line and reason and keeps the defaults for a missing file
// as its values. It is not usable, and it is left unchanged on disk.
TEST(ParamFile, UnusableFileIsReportedNotDefaulted) {
  TempDir dir;
  const auto file = dir / "ParGen.xml";
  const std::string broken =
      "<Par_Gen>\n  <EtherNetIP_Master_IP1>1</EtherNetIP_Master_IP2>\n</Par_Gen>\n";
  write_bytes(file, broken);
  params::LoadResult r = params::load_params(file);
  EXPECT_EQ(r.file.status, common::XmlLoad::Status::Malformed);
  EXPECT_FALSE(r.usable());
  EXPECT_EQ(r.file.line, 2);
  EXPECT_FALSE(r.file.reason.empty());
  EXPECT_NE(r.file.describe().find(file.string()), std::string::npos);
  EXPECT_EQ(r.values, params::file_absent_defaults());
  EXPECT_EQ(read_bytes(file), broken) << "loading leaves the file alone";

  // An empty file is malformed, not missing.
  write_bytes(file, "");
  EXPECT_EQ(params::load_params(file).file.status, common::XmlLoad::Status::Malformed);

  std::filesystem::remove(file);
  // A directory at the file's path cannot be read as a file, which gives Unreadable.
  std::filesystem::create_directory(file);
  r = params::load_params(file);
  EXPECT_EQ(r.file.status, common::XmlLoad::Status::Unreadable);
  EXPECT_FALSE(r.usable());
}

// A regular file where the parent directory should be makes the write fail. The result carries the
// path and a reason, and the blocking file is left as it was.
TEST(ParamFile, FailedSaveIsReported) {
  TempDir dir;
  write_bytes(dir / "plain", "x");
  const auto file = dir / "plain" / "ParGen.xml";
  const common::WriteResult w = params::save_params(file, sample_set());
  EXPECT_FALSE(w.ok);
  EXPECT_EQ(w.file, file.string());
  EXPECT_FALSE(w.reason.empty());
  EXPECT_EQ(read_bytes(dir / "plain"), "x");
}

}  // namespace
