// cf40710-cli table export|import and check, through real child processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "module_test_support.h"
#include "modules/can_rules.h"
#include "modules/knx_rules.h"
#include "modules/module_registry.h"
#include "support/temp_dir.h"

using namespace module_test;
using modules::ModuleRules;
using testing_support::read_bytes;
using testing_support::run_capture;
using testing_support::TempDir;
using testing_support::write_bytes;

namespace {

// CF_CLI_PATH is a macro defined outside this file, holding the command-line program these tests
// start.
const std::string kCli = CF_CLI_PATH;

// Single-quotes a path for the shell command line, so blanks in temporary directory names survive.
std::string q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Exit status and both output streams of one run of the program.
struct CliRun {
  int status;
  std::string out, err;
};

// run_capture collects standard output and returns the status. Standard error is redirected to a
// file in scratch and read back after the run.
CliRun cli(const std::string& args, const TempDir& scratch) {
  CliRun r;
  const auto err_file = scratch / "stderr.txt";
  r.status = run_capture(kCli + " " + args + " 2>" + q(err_file), r.out);
  r.err = read_bytes(err_file);
  return r;
}

// Valid rules per module and table, with texts that CSV must quote.
std::vector<Cells> rules_for(const std::string& module, int table) {
  // One cell holding a comma, quotes, bytes above 0x7F, XML-special characters and a newline.
  // Export must quote it, and import must restore it byte for byte.
  const std::string awkward = "a,b \"quoted\" \xC3\xA9 <&> line\nbreak";
  // Rows with Enable "N" may hold invalid cells, since disabled rows are not validated. Lower-case
  // "y" and blank-padded mnemonics also have to survive the round trip.
  if (module == "can-receive")
    return {{"Y", "100", "2.0A (11 bits)", "2", "0", "0", "1", "None", "", "", "", "", "", awkward},
            {"N", "x", "", "", "", "", "", "", "", "", "", "", "", ""},
            {"y", "0x1FFFFFFF", "2.0B (29 bits)", "8", "10", "1", "2", "3", "4", "5", "6", "7", "8",
             " m "}};
  if (module == "can-transmit")
    return {{"Y", "100", "2.0A (11 bits)", "2", "Y", "N", "Y", "0", "1", "2", "", "", "", "", "",
             "", awkward},
            {"N", " 7", "", "", "", "N", "", "", "", "", "", "", "", "", "", "", ""}};
  if (module == "snmp" && table == 0)
    return {{"Y", "Public", "Int", "N", "N", "Y", "10", "0", "0", "16", "ra", "10.0.0.1", "None",
             awkward},
            {"Y", "Private", "String", "Y", "N", "N", "", "1437", "0", "16", "rb", "1.2.3.4",
             "Float", ""}};
  if (module == "snmp")
    return {{"Y", "Public", "Int", "5", "3", "8", "wa", "None", awkward},
            {"N", "P", "", "", "", "", "", "", ""}};
  if (module == "bacnet" && table == 0)
    return {{"Analog Input", "62", "0", "", "2", "N", awkward},
            {"Binary Value", "95", "10", "3", "", "Y", ""},
            {"Integer Value", "0x10", "1549", "", "", "N", " m "}};
  if (module == "bacnet")
    return {{"Analog Out", "62", "0", "", "4", "N", awkward},
            {"Binary Out", "1", "5", "7", "1", "N", ""}};
  if (module == "mqtt" && table == 0)
    return {{"plant/a", "Y", "1", "Int", "2", "0", "not ip", "$x", "$VALUE$", "N", awkward},
            {"t/b", "N", "0", "String", "10", "1569", "", "", "$TIME$ $VALUE$", "Y", ""}};
  if (module == "mqtt")
    return {{"s/a", "Y", "2", "Float", "8", "100", "", "99999", "TCP", "$", "$DESC$", awkward}};
  if (module == "pdo" && table == 0)
    return {{"0x181", "2", "10", "11", "abc", "", "", "", "", "", "65535", awkward}};
  if (module == "pdo")
    return {{"385", "1", "1439", "", "", "", "", "", "", "", "0", "Y", awkward},
            {"0x7FF", "8", "0", "1", "2", "3", "4", "5", "6", "7", "100000000", "N", ""}};
  if (module == "sdo-client" && table == 0)
    return {{"0x7F", "0x6000", "0xFF", "2", "1", "0", "1", "abc", "", awkward}};
  if (module == "sdo-client")
    return {{"1", "4096", "0", "4", "0", "Y", "1", "2", "3", "4", awkward}};
  if (module == "sdo-server")
    return {{"0x2000", "1", "1", "1439", "", "", "", awkward},
            {"24575", "255", "4", "0", "1", "2", "3", ""}};
  // The one module not named above, knx, gets these rows.
  return {{"Y", "1.1.20", "1/2/3", "Write", "Normal", "None", "N", "N", "N", "Y", "N", "", "0",
           "No", "2", awkward},
          {"N", "0.0.0", "x", "", "Low", "", "", "", "N", "", "N", "", "", "", "", ""},
          {"Y", "1.1.21", "1/2047", "Read", "System", "Swap16", "Y", "N", "N", "N", "Y", "100",
           "1559", "0", "8", ""}};
}

// Writes a module file as OK does, with the given tables filled (others empty).
void write_module(const modules::ModuleDesc& d, const std::filesystem::path& dir,
                  const std::vector<int>& filled) {
  // Runs the same steps as the dialog's OK: reset_and_prepare on dir, fill, validate, save. These
  // rows are valid, so Controllo_dati is expected to return false.
  ModuleRules m(d);
  m.reset_and_prepare(dir);
  for (int t : filled) {
    const auto rows = rules_for(d.cli_name, t);
    for (std::size_t r = 0; r < rows.size(); ++r) fill(m, t, static_cast<int>(r) + 1, rows[r]);
  }
  ASSERT_FALSE(m.Controllo_dati()) << d.cli_name;
  ASSERT_TRUE(m.save(dir).ok);
}

// For each table of each module, a project with every table filled is exported. That CSV is then
// imported into a project where only this table is empty. The module files must match byte for
// byte afterwards, including the awkward cell, so export and import lose nothing.
TEST(CliTable, ExportThenImportReproducesEveryModuleFile) {
  for (const modules::ModuleDesc* d : modules::module_table()) {
    for (int t = 0; t < static_cast<int>(d->tables.size()); ++t) {
      SCOPED_TRACE(d->cli_name + " " + d->table_name(t));
      TempDir full, partial;
      std::vector<int> all;
      for (int i = 0; i < static_cast<int>(d->tables.size()); ++i) all.push_back(i);
      write_module(*d, full.path(), all);
      std::vector<int> others;
      for (int i : all)
        if (i != t) others.push_back(i);
      write_module(*d, partial.path(), others);

      const std::string table = " --table " + d->table_name(t);
      const CliRun exp = cli("table export " + q(full.path()) + " " + d->cli_name + table, full);
      ASSERT_EQ(exp.status, 0) << exp.err;
      // Exported lines end in CR LF.
      EXPECT_NE(exp.out.find("\r\n"), std::string::npos);
      const auto csv = full / "rules.csv";
      write_bytes(csv, exp.out);
      const CliRun imp =
          cli("table import " + q(partial.path()) + " " + d->cli_name + table + " " + q(csv), full);
      ASSERT_EQ(imp.status, 0) << imp.out << imp.err;
      // A successful import prints nothing on standard output.
      EXPECT_EQ(imp.out, "");
      EXPECT_EQ(read_bytes(partial / d->file), read_bytes(full / d->file));
    }
  }
}

// With no module file, export still succeeds and prints only the header row, whose names are the
// XML attribute names in schema order. knx has a single table and needs no --table.
TEST(CliTable, ExportOfAMissingFileIsTheHeaderAlone) {
  TempDir dir;
  const CliRun r = cli("table export " + q(dir.path()) + " knx", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Enable,Source_Address,Destination_Address,APCI,Priority,Format,Extended,ReTest,"
            "On_Command,On_Change,On_Timer,Poll_Time,Position,Bit_Mode,Length,Mnemonic\r\n");
  const CliRun named =
      cli("table export " + q(dir.path()) + " can-transmit --table Transmit_Frames", dir);
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out.substr(0, 40), "Enable,COBID,CAN_Type,Dim,OnChange,OnCMD");
}

// A project with a CAN receive file, the header line of its CSV with a
// delimiter, and the command that imports in.csv into it.
struct CanReceiveImport {
  TempDir dir;
  std::string before;
  // csv and import are built from dir in their initialisers, so dir must stay declared above them.
  std::filesystem::path csv = dir / "in.csv";
  std::string header;
  std::string import = "table import " + q(dir.path()) + " can-receive " + q(csv);
  // Writes a valid receive file first and keeps its bytes in before, so a refused import can be
  // shown to leave the file unchanged. The header joins the column names with the chosen
  // delimiter.
  explicit CanReceiveImport(char delimiter = ',') {
    write_module(modules::can_receive_module(), dir.path(), {0});
    before = read_bytes(dir / "CAN_Rec_Frames.xml");
    for (const char* name : {"Enable", "COBID", "CAN_Type", "Dim", "TimeOut", "Byte1", "Byte2",
                             "Byte3", "Byte4", "Byte5", "Byte6", "Byte7", "Byte8", "Mnemonic"})
      header += (header.empty() ? "" : std::string(1, delimiter)) + name;
    // The header ends in CR LF, like the lines export writes.
    header += "\r\n";
  }
  std::string file() const { return read_bytes(dir / "CAN_Rec_Frames.xml"); }
};

// Exit status 2 covers refused command lines and unreadable CSV, 1 a validation failure reported
// on standard output, and 3 a module file that is not well-formed. After each refused import the
// module file is compared with before.
TEST(CliTable, RefusalsAndTheirExitStatus) {
  CanReceiveImport p;
  TempDir& dir = p.dir;
  const std::string& before = p.before;
  const auto& csv = p.csv;
  const std::string& header = p.header;
  const std::string& import = p.import;

  // The unknown module is named at the very start of standard error.
  CliRun r = cli("table export " + q(dir.path()) + " profinet", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("unknown module profinet", 0), 0u) << r.err;

  // snmp has two tables, so leaving out --table is refused with both names listed. A table name
  // that matches neither is refused too.
  r = cli("table export " + q(dir.path()) + " snmp", dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("SNMP_Trap_Read SNMP_Trap_Write"), std::string::npos) << r.err;

  r = cli("table export " + q(dir.path()) + " snmp --table SNMP_Trap", dir);
  EXPECT_EQ(r.status, 2);

  // The dialog's validation: message on standard output, nothing written.
  write_bytes(csv, header + "Y,2048,2.0A (11 bits),1,0,,,,,,,,,\r\n");
  r = cli(import, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Error row 1!! CobID must be between 0 and 2047\n");
  EXPECT_EQ(read_bytes(dir / "CAN_Rec_Frames.xml"), before);

  // Each is refused with status 2: a header with too few columns, a row with too few cells, an
  // enabled row with an empty COBID, a control character in a cell, and an unterminated quote.
  const std::vector<std::string> bad = {
      "Enable,COBID\r\nY,1\r\n",
      header + "Y,1,2.0A (11 bits)\r\n",
      header + "Y,,2.0A (11 bits),1,0,,,,,,,,,\r\n",
      header + "Y,1,2.0A (11 bits),1,0,,,,,,,,,\x07\r\n",
      header + "Y,\"1,2.0A (11 bits),1,0,,,,,,,,,\r\n",
  };
  for (const std::string& text : bad) {
    write_bytes(csv, text);
    r = cli(import, dir);
    EXPECT_EQ(r.status, 2) << text;
    // Exactly one newline: each refusal is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(read_bytes(dir / "CAN_Rec_Frames.xml"), before);
  }

  r = cli("table import " + q(dir.path()) + " can-receive " + q(dir / "none.csv"), dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("no such file"), std::string::npos);

  // Byte-order mark and LF line ends are accepted.
  write_bytes(csv, "\xEF\xBB\xBF" + header.substr(0, header.size() - 2) +
                       "\nY,5,2.0A (11 bits),1,0,,,,,,,,,\n");
  r = cli(import, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // The import succeeded and the file now holds the new COB-ID 5.
  EXPECT_NE(read_bytes(dir / "CAN_Rec_Frames.xml").find("COBID=\"5\""), std::string::npos);

  // A module file that is not well-formed: refused both ways, left as it is.
  write_bytes(dir / "CAN_Rec_Frames.xml", "<Receive_Frames>");
  r = cli(import, dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(read_bytes(dir / "CAN_Rec_Frames.xml"), "<Receive_Frames>");
  r = cli("table export " + q(dir.path()) + " can-receive", dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
}

// The CSV holds 1001 read rules. Whether BACnet_in_Read may take them depends on
// BACnet_Desc_Chars_Limit in ParGen.xml. With 1, the import is refused and no module file is
// created. With 0, it succeeds and the check command then passes.
TEST(CliTable, BacnetImportUsesTheProjectsTableSizeMode) {
  TempDir dir;
  const auto csv = dir / "in.csv";
  std::string text = "Data_Type,Eng_Unit,Position,Bit,Length,Swap,Mnemonic\r\n";
  for (int i = 0; i < 1001; ++i) text += "Analog Input,62,0,,1,N,\r\n";
  write_bytes(csv, text);
  const std::string import =
      "table import " + q(dir.path()) + " bacnet --table BACnet_in_Read " + q(csv);

  write_bytes(dir / "ParGen.xml", "<P><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></P>");
  CliRun r = cli(import, dir);
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "BACnet_Slave_SetAccess.xml"));

  write_bytes(dir / "ParGen.xml", "<P><BACnet_Desc_Chars_Limit>0</BACnet_Desc_Chars_Limit></P>");
  r = cli(import, dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string out;
  EXPECT_EQ(run_capture(kCli + " check " + q(dir.path()), out), 0) << out;

  // Narrow mode: the read table holds 1000 rows, so one write rule more is
  // one rule too many, shown alone; nothing is written.
  write_bytes(dir / "ParGen.xml", "<P><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></P>");
  const std::string before = read_bytes(dir / "BACnet_Slave_SetAccess.xml");
  write_bytes(csv,
              "Data_Type,Eng_Unit,Position,Bit,Length,Swap,Mnemonic\r\nAnalog Out,1,0,,4,N,\r\n");
  r = cli("table import " + q(dir.path()) + " bacnet --table BACnet_in_Write " + q(csv), dir);
  EXPECT_EQ(r.status, 1);
  // The limit message comes on standard output with status 1, like the other validation failures.
  EXPECT_EQ(r.out, "Error!! Too many Requests. Max requests 1000\n");
  EXPECT_EQ(read_bytes(dir / "BACnet_Slave_SetAccess.xml"), before);
}

// A clean project prints nothing and exits 0. With faults, check prints one line per faulty file,
// prefixed with its file name, and exits 1.
TEST(CliCheck, ModuleFilesFollowTheTwoProjectFilesInModuleOrder) {
  TempDir dir;
  std::string out;
  write_module(modules::knx_module(), dir.path(), {0});
  write_module(modules::can_receive_module(), dir.path(), {0});
  EXPECT_EQ(run_capture(kCli + " check " + q(dir.path()), out), 0);
  EXPECT_EQ(out, "");

  // Three faults: source address 16.1.1 is refused, the CAN row has Dim 9, and the SNMP file is
  // not well-formed.
  write_bytes(dir / "KNX_SetAccess.xml",
              "<BACnet_to_KNX><KNX_in_Write><row Enable=\"Y\" "
              "Source_Address=\"16.1.1\"/></KNX_in_Write></BACnet_to_KNX>");
  write_bytes(dir / "CAN_Rec_Frames.xml",
              "<Receive_Frames><row COBID=\"3\" Dim=\"9\"/></Receive_Frames>");
  write_bytes(dir / "SNMP_Trap.xml", "<SNMP_Trap><oops></SNMP_Trap>");
  EXPECT_EQ(run_capture(kCli + " check " + q(dir.path()), out), 1);
  // Splits out at each '\n'. Any text after the last newline is dropped.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> v;
    std::size_t start = 0, end;
    while ((end = out.find('\n', start)) != std::string::npos) {
      v.push_back(out.substr(start, end - start));
      start = end + 1;
    }
    return v;
  }();
  ASSERT_EQ(lines.size(), 3u) << out;
  EXPECT_EQ(lines[0], "CAN_Rec_Frames.xml: Error row 1!! Dimension must be between 1 and 8");
  // rfind at position 0 compares only the start of the line: the file name and the language text.
  EXPECT_EQ(lines[1].rfind("SNMP_Trap.xml: " + lang_en().text(1109), 0), 0u) << lines[1];
  EXPECT_EQ(lines[2],
            "KNX_SetAccess.xml: Error row 1!! [KNX in Write] Source Address must be a valid KNX "
            "Address (Ex. 1.1.20)");
}

}  // namespace

namespace {

// Python's csv module stands in for the spreadsheet programs.
const std::string kPython = "/usr/bin/python3";
// The helper script lives in the parent directory of CF_TEST_DATA_DIR.
std::string spreadsheet_script() {
  return (std::filesystem::path(CF_TEST_DATA_DIR).parent_path() / "spreadsheet_csv.py").string();
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Skips column 0, since the CSV header begins with the first data column, and returns the XML
// attribute names in schema order.
std::vector<std::string> header_of(const modules::ModuleDesc& d, int t) {
  std::vector<std::string> h;
  for (std::size_t c = 1; c < d.tables[static_cast<std::size_t>(t)].schema.columns.size(); ++c)
    h.push_back(d.tables[static_cast<std::size_t>(t)].schema.columns[c].attribute);
  return h;
}

// Writes one table's rows as OK does (the other tables empty).
void write_rows(const modules::ModuleDesc& d, const std::filesystem::path& dir, int t,
                const std::vector<Cells>& rows) {
  // Like write_module, but fills only table t; on failure the assertion shows the validation
  // message.
  ModuleRules m(d);
  m.reset_and_prepare(dir);
  for (std::size_t r = 0; r < rows.size(); ++r) fill(m, t, static_cast<int>(r) + 1, rows[r]);
  ASSERT_FALSE(m.Controllo_dati()) << d.cli_name << ": " << message(m);
  ASSERT_TRUE(m.save(dir).ok);
}

// The spreadsheet tests need /usr/bin/python3 and are skipped on Windows.
bool have_python() {
#ifdef _WIN32
  return false;
#else
  return std::filesystem::exists(kPython);
#endif
}

// For every module table, the header and test rows go to the script as JSON. The script writes
// them as CSV in each of the three dialects below. Each file is imported into a project that lacks
// only that table, and the result must equal the fully written module file.
TEST(CliTable, SpreadsheetFilesImportIntoEveryModule) {
  if (!have_python()) GTEST_SKIP() << "Python's csv module writes the spreadsheet files";
  for (const modules::ModuleDesc* d : modules::module_table()) {
    for (int t = 0; t < static_cast<int>(d->tables.size()); ++t) {
      std::vector<int> all, others;
      for (int i = 0; i < static_cast<int>(d->tables.size()); ++i) {
        all.push_back(i);
        if (i != t) others.push_back(i);
      }
      TempDir full;
      write_module(*d, full.path(), all);
      std::string json = "[";
      // Row 0 is the header, taken from the schema.
      std::vector<Cells> rows = {header_of(*d, t)};
      for (const Cells& r : rules_for(d->cli_name, t)) {
        EXPECT_LE(r.size(), rows[0].size()) << d->cli_name << " " << t;
        rows.push_back(r);
        rows.back().resize(rows[0].size());  // the cells a row leaves out are empty
      }
      for (std::size_t r = 0; r < rows.size(); ++r) {
        json += r ? ",[" : "[";
        for (std::size_t c = 0; c < rows[r].size(); ++c)
          json += (c ? "," : "") + json_string(rows[r][c]);
        json += "]";
      }
      write_bytes(full / "rows.json", json + "]");
      for (const char* dialect : {"excel", "semicolon", "tab"}) {
        SCOPED_TRACE(d->cli_name + " " + d->table_name(t) + " " + dialect);
        TempDir project;
        write_module(*d, project.path(), others);
        const auto csv = project / "sheet.csv";
        std::string out;
        ASSERT_EQ(run_capture(kPython + " " + q(spreadsheet_script()) + " write " + dialect + " " +
                                  q(csv) + " <" + q(full / "rows.json"),
                              out),
                  0)
            << out;
        const CliRun imp = cli("table import " + q(project.path()) + " " + d->cli_name +
                                   " --table " + d->table_name(t) + " " + q(csv),
                               project);
        ASSERT_EQ(imp.status, 0) << imp.out << imp.err << read_bytes(csv);
        EXPECT_EQ(read_bytes(project / d->file), read_bytes(full / d->file));
      }
    }
  }
}

// Cells that a spreadsheet might read as formulas (leading =, +, -, @ or an apostrophe) go into
// the Mnemonic. They must export in a form the script finds no formula in, and come back unchanged
// on import and on a second export.
TEST(CliTable, FormulaCellsRoundTripInEveryModuleAndStayText) {
  if (!have_python()) GTEST_SKIP() << "Python's csv module reads the exported files";
  const std::vector<std::string> tricky = {"=HYPERLINK(\"http://x\",\"y\")",
                                           "+x",
                                           "-5",
                                           "-x",
                                           "@SUM(A1)",
                                           "'=x",
                                           "'",
                                           "''-y",
                                           "'abc",
                                           "-1.5",
                                           "=1+2"};
  for (const modules::ModuleDesc* d : modules::module_table()) {
    for (int t = 0; t < static_cast<int>(d->tables.size()); ++t) {
      SCOPED_TRACE(d->cli_name + " " + d->table_name(t));
      const bool enable = d->tables[static_cast<std::size_t>(t)].schema.enable_column;
      const Cells base = rules_for(d->cli_name, t)[0];
      std::vector<Cells> rows;
      for (std::size_t i = 0; i < tricky.size(); ++i) {
        Cells r = base;
        r.back() = tricky[i];  // the Mnemonic, last in every table
        // Disabled rows escape validation, so every row after the first also gets "@" and its
        // index in column 1, a second formula-like cell per row. Tables without an Enable column
        // keep the base cells.
        if (enable && i > 0) {
          r[0] = "N";  // disabled: its cells are not validated
          r[1] = "@" + std::to_string(i);
        }
        rows.push_back(r);
      }
      TempDir first, second;
      write_rows(*d, first.path(), t, rows);
      const std::string export_cmd = " " + d->cli_name + " --table " + d->table_name(t);
      const CliRun exp1 = cli("table export " + q(first.path()) + export_cmd, first);
      ASSERT_EQ(exp1.status, 0) << exp1.err;
      const auto csv = first / "out.csv";
      write_bytes(csv, exp1.out);

      std::string cells;
      // The script's formulas command is expected to print only a row count: 12 here, the 11
      // tricky rows plus the header.
      ASSERT_EQ(
          run_capture(kPython + " " + q(spreadsheet_script()) + " formulas , " + q(csv), cells), 0);
      EXPECT_EQ(cells,
                std::to_string(rows.size() + 1) + "\n");  // the rows, and no formula among them

      const CliRun imp =
          cli("table import " + q(second.path()) + export_cmd + " " + q(csv), second);
      ASSERT_EQ(imp.status, 0) << imp.out << imp.err;
      EXPECT_EQ(read_bytes(second / d->file), read_bytes(first / d->file));
      const CliRun exp2 = cli("table export " + q(second.path()) + export_cmd, second);
      // A second export from the imported project must match the first, so quoting stays the same
      // across a round trip.
      EXPECT_EQ(exp2.out, exp1.out);
    }
  }
}

TEST(CliTable, RefusedImportsLeaveTheModuleFileByteIdentical) {
  CanReceiveImport p(';');
  const TempDir& dir = p.dir;
  const auto& csv = p.csv;
  const std::string& header = p.header;
  const std::string& import = p.import;
  struct Case {
    std::string csv;
    std::string options;
    std::string err;
  };
  const Case cases[] = {
      {header + "Yes;1;2.0A (11 bits);1;0;;;;;;;;;\r\n", "",
       "rule 1 (line 2): the Enable cell holds \"Yes\", allowed: \"Y\", \"N\" (letter case and "
       "blanks around "
       "ignored)"},
      {header + "N;1;CAN 2.0C;1;0;;;;;;;;;\r\n", "",
       "rule 1 (line 2): the CAN_Type cell holds \"CAN 2.0C\""},
      {header + ";;;;;;;;;;;;;\r\n\r\n", "", "the file holds no rule"},
      {header + "Y;1;2.0A (11 bits);1;0;;;;;;;;;\r\n", " --delimiter ,", "(delimiter \",\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.csv);
    write_bytes(csv, c.csv);
    const CliRun r = cli(import + c.options, dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(p.file(), p.before);
  }
  // Asked for, the header alone empties the table.
  write_bytes(csv, header);
  const CliRun r = cli(import + " --allow-empty", dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_bytes(dir / "CAN_Rec_Frames.xml"),
            "<Receive_Frames></Receive_Frames>\n<!--SW_VERSION = 1.000-->\n");
  // "x" is refused as a delimiter, and --drop is refused on export.
  EXPECT_EQ(
      cli("table import " + q(dir.path()) + " can-receive --delimiter x " + q(csv), dir).status, 2);
  EXPECT_EQ(cli("table export " + q(dir.path()) + " can-receive --drop", dir).status, 2);
}

// Builds an SNMP file with count disabled write rules, described w1, w2 and so on. The rule at
// empty_key_at gets an empty Community_Name. The default 0 matches no rule, since i starts at 1.
std::string snmp_write_rows(int count, int empty_key_at = 0) {
  std::string x;
  for (int i = 1; i <= count; ++i)
    x += "<row Enable=\"N\" Community_Name=\"" + std::string(i == empty_key_at ? "" : "P") +
         "\" Type=\"Int\" Position=\"0\" Bit=\"0\" NumBits=\"8\" Description=\"w" +
         std::to_string(i) + "\" Conversion=\"None\" Mnemonic=\"\"/>";
  return "<SNMP_Trap><SNMP_Trap_Read/><SNMP_Trap_Write>" + x + "</SNMP_Trap_Write></SNMP_Trap>\n";
}

// An import that would make the save drop rules of the other table is refused with status 1. The
// question goes to standard output, a hint naming --drop to standard error, and the file stays
// untouched. With --drop, the import goes through and table list shows what is left.
TEST(CliTable, RulesTheSaveWouldDropAreKeptUnlessDropIsGiven) {
  struct Case {
    std::string file;
    std::string question;
    int write_rules_after;
  };
  const Case cases[] = {
      {snmp_write_rows(300), lang_en().text(1130) + "44", 256},
      {snmp_write_rows(5, 3), lang_en().text(1106), 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_bytes(dir / "SNMP_Trap.xml", c.file);
    const auto csv = dir / "read.csv";
    write_bytes(
        csv,
        "Enable,Community_Name,Type,On_Change,On_Command,On_Timer,Time,Position,Bit,NumBits,"
        "Description,IP_Address,Conversion,Mnemonic\r\n"
        "Y,Public,Int,N,N,N,,0,0,16,ra,10.0.0.1,None,\r\n");
    const std::string import =
        "table import " + q(dir.path()) + " snmp --table SNMP_Trap_Read " + q(csv);
    CliRun r = cli(import, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.question + "\n");
    EXPECT_NE(r.err.find("--drop"), std::string::npos) << r.err;
    EXPECT_EQ(read_bytes(dir / "SNMP_Trap.xml"), c.file);

    r = cli(import + " --drop", dir);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    r = cli("table list " + q(dir.path()), dir);
    // table list prints module, table, file and rule count, separated by tabs.
    EXPECT_NE(r.out.find("snmp\tSNMP_Trap_Read\tSNMP_Trap.xml\t1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("snmp\tSNMP_Trap_Write\tSNMP_Trap.xml\t" +
                         std::to_string(c.write_rules_after) + "\n"),
              std::string::npos)
        << r.out;
  }
  // Importing the table that holds the surplus replaces it: nothing to ask.
  TempDir dir;
  write_bytes(dir / "SNMP_Trap.xml", snmp_write_rows(300));
  const auto csv = dir / "write.csv";
  write_bytes(csv,
              "Enable,Community_Name,Type,Position,Bit,NumBits,Description,Conversion,Mnemonic\r\n"
              "Y,Public,Int,5,3,8,wa,None,\r\n");
  const CliRun r =
      cli("table import " + q(dir.path()) + " snmp --table SNMP_Trap_Write " + q(csv), dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

// Each CSV is refused with status 2 before anything is written, so the module file keeps its
// bytes.
TEST(CliTable, FilesNoReaderAcceptsAreNeverWritten) {
  CanReceiveImport p;
  const std::string& header = p.header;
  std::string quotes = header;  // 6 MB of CSV, 18 MB of XML
  // Each of the 512 rules holds a quoted cell of 12000 '"', that is 6000 quote characters. Each is
  // written to the XML as an escape, which triples the size.
  for (int i = 0; i < 512; ++i) quotes += "N,1,,,,,,,,,,,,\"" + std::string(12000, '"') + "\"\r\n";
  std::string many = header;  // half a million short rules, within the size bound
  for (int i = 0; i < 500000; ++i) many += "Y,1,,,,,,,,,,,,\r\n";
  struct Case {
    std::string csv;
    std::string err;
  };
  const Case cases[] = {
      {header + "N,1,,,,,,,,,,,," + std::string(5000, '=') + "\r\n",
       "more than 4096 '=' characters"},
      {quotes,
       "CAN_Rec_Frames.xml would not be readable with these rules, so it is not written: the file "
       "is larger than 16 MB"},
      {header + std::string(17 * 1024 * 1024, ','), "the file is larger than 16 MB"},
      {many, "rule 513 (line 514): the table holds at most 512 rules"},
  };
  for (const Case& c : cases) {
    write_bytes(p.csv, c.csv);
    const CliRun r = cli(p.import, p.dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_EQ(p.file(), p.before);
  }
}

// The file holds 1200 read rules, but with BACnet_Desc_Chars_Limit 1 the read table shows 1000.
// Export prints 1001 lines (1000 rules plus the header) and reports the other 200 on standard
// error. In the write table, the blank Data_Type of row 2 ends the table and leaves out row 3.
TEST(CliTable, ExportSaysHowManyRulesTheTableLeavesOutAndListCountsRules) {
  TempDir dir;
  std::string rows;
  for (int i = 0; i < 1200; ++i)
    rows += "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"0\" Length=\"1\"/>";
  write_bytes(
      dir / "BACnet_Slave_SetAccess.xml",
      "<BACnet_to_Modbus><BACnet_in_Read>" + rows +
          "</BACnet_in_Read><BACnet_in_Write><row Data_Type=\"Analog Out\"/><row Data_Type=\" \"/>"
          "<row Data_Type=\"Binary Out\"/></BACnet_in_Write></BACnet_to_Modbus>");
  write_bytes(dir / "ParGen.xml", "<P><BACnet_Desc_Chars_Limit>1</BACnet_Desc_Chars_Limit></P>");
  CliRun r = cli("table export " + q(dir.path()) + " bacnet --table BACnet_in_Read", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1001);
  EXPECT_EQ(r.err,
            "cf40710-cli: BACnet_Slave_SetAccess.xml: 200 rules of BACnet_in_Read left out (200 "
            "beyond the "
            "table's 1000 rows)\n");
  r = cli("table export " + q(dir.path()) + " bacnet --table BACnet_in_Write", dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "cf40710-cli: BACnet_Slave_SetAccess.xml: 1 rules of BACnet_in_Write left out (1 after "
            "the first "
            "row with an empty Data_Type cell)\n");

  write_module(modules::knx_module(), dir.path(), {0});
  r = cli("table list " + q(dir.path()), dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Counts follow the rules each table holds: 1000 and 1 for BACnet, and 3 for the KNX rows that
  // write_module wrote.
  EXPECT_EQ(r.out,
            "can-receive\tReceive_Frames\tCAN_Rec_Frames.xml\t0\n"
            "can-transmit\tTransmit_Frames\tCAN_Send_Frames.xml\t0\n"
            "snmp\tSNMP_Trap_Read\tSNMP_Trap.xml\t0\n"
            "snmp\tSNMP_Trap_Write\tSNMP_Trap.xml\t0\n"
            "bacnet\tBACnet_in_Read\tBACnet_Slave_SetAccess.xml\t1000\n"
            "bacnet\tBACnet_in_Write\tBACnet_Slave_SetAccess.xml\t1\n"
            "knx\tKNX_in_Write\tKNX_SetAccess.xml\t3\n"
            "mqtt\tMQTT_Publish\tMQTT_Set_Topic.xml\t0\n"
            "mqtt\tMQTT_Subscribe\tMQTT_Set_Topic.xml\t0\n"
            "pdo\tReceive_PDO\tPDO_CANopen.xml\t0\n"
            "pdo\tTransmit_PDO\tPDO_CANopen.xml\t0\n"
            "sdo-client\tSDO_Read\tSDO_Client_CANopen.xml\t0\n"
            "sdo-client\tSDO_Write\tSDO_Client_CANopen.xml\t0\n"
            "sdo-server\tSDO_Read\tSDO_Server_CANopen.xml\t0\n"
            "sdo-server\tSDO_Write\tSDO_Server_CANopen.xml\t0\n");
  // A file that is not well-formed is listed with "-" for its count; the run exits 3 and names the
  // file on standard error.
  write_bytes(dir / "PDO_CANopen.xml", "<PDO_CANopen>");
  r = cli("table list " + q(dir.path()), dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("pdo\tReceive_PDO\tPDO_CANopen.xml\t-\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err.rfind("PDO_CANopen.xml: ", 0), 0u) << r.err;
}

}  // namespace
