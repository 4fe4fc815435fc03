// The user's main path through the real windows, offscreen: a new
// configuration, its communication parameters, two EtherNet/IP connections
// (one typed, one from an EDS file), then Update Device with the real ICMP
// echo against the loopback and a stand-in updater program.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "image/bank_compiler.h"
#include "rules/RuleTableView.h"
#include "modules/ethernetip_rules.h"
#include "app/settings.h"
#include "support/ui_harness.h"
#include "update/icmp_echo.h"
#include "update/updater_params.h"

using namespace uitest;
using testing_support::read_bytes;
using testing_support::write_bytes;
namespace fs = std::filesystem;

namespace {

const char* const kProject = "Line 4";

// The stand-in for Ethernet_Update.exe: notes that it ran, then copies the
// parameter file beside it and every file it names that exists into
// updater_results, listing the named files in order.
const char* const kUpdater =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "out=\"$here/updater_results\"\n"
    "mkdir -p \"$out\" || exit 90\n"
    "echo \"ran with $# arguments\" > \"$out/ran.txt\"\n"
    "cp \"$here/Ethernet_Update.xml\" \"$out/Ethernet_Update.xml\" || exit 91\n"
    "sed -n 's:.*<Ope_FileName>\\(.*\\)</Ope_FileName>.*:\\1:p' \"$here/Ethernet_Update.xml\" "
    "> \"$out/files.txt\"\n"
    "while IFS= read -r f; do\n"
    "  if [ -f \"$f\" ]; then cp \"$f\" \"$out/$(basename \"$f\")\" || exit 92; fi\n"
    "done < \"$out/files.txt\"\n";

QWidget* open_editor(ui::RuleTableView* v) {
  return static_cast<ui::RuleCellDelegate*>(v->itemDelegate())->open_editor();
}

// Types into a grid cell as a user does: the first key opens the editor, the
// rest goes into it, Enter ends the edit. False when no editor opened.
bool type_cell(ui::RuleTableView* v, int row, int col, const QString& text) {
  v->go_to(row, col);
  QTest::keyClicks(v, text.left(1));
  QWidget* editor = open_editor(v);
  if (!editor) return false;
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the grid commits a closed editor after the key
  return true;
}

// Types `text` key by key into whichever control of `window` has the focus.
void type_into_focus(QWidget* window, const QString& text) {
  for (QChar c : text)
    if (QWidget* target = window->focusWidget()) QTest::keyClick(target, c.toLatin1());
}

// Replaces the text of an edit field by typing.
void retype(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, text);
}

// Closes a dialog that an action left open (a failed check), so the test
// reports the failure instead of waiting forever.
bool still_open(QWidget* m) {
  if (!m->isVisible()) return false;
  m->close();
  return true;
}

template <std::size_t N>
std::string bytes_of(const std::array<std::uint8_t, N>& a) {
  return std::string(a.begin(), a.end());
}

std::string octets(const std::string& bank, std::size_t at) {
  return std::to_string(std::uint8_t(bank[at])) + "." + std::to_string(std::uint8_t(bank[at + 1])) +
         "." + std::to_string(std::uint8_t(bank[at + 2])) + "." +
         std::to_string(std::uint8_t(bank[at + 3]));
}

std::uint32_t u32(const std::string& bank, std::size_t at) {
  return image::get_u32(std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(bank.data()), bank.size()),
                        at);
}
std::uint16_t u16(const std::string& bank, std::size_t at) {
  return image::get_u16(std::span<const std::uint8_t>(
                            reinterpret_cast<const std::uint8_t*>(bank.data()), bank.size()),
                        at);
}

}  // namespace

class MainPathTest : public QObject {
  Q_OBJECT
 private slots:
  void newConfigurationToUpdatedDevice() {
    {
      update::IcmpEchoClient probe;
      const update::EchoResult r = probe.echo("127.0.0.1", "127.0.0.1", 0);
      if (r.status == update::EchoResult::Status::Error)
        QSKIP(("ICMP echo to 127.0.0.1 is not permitted here: " + r.error).c_str());
    }
    Harness h;
    const fs::path updater = h.dir / "Ethernet_Update.exe";
    QVERIFY(install_updater(updater, kUpdater));
    fs::create_directories(h.dir / "MASTER");
    write_bytes(h.dir / "MASTER" / "Sim40710.sim", "firmware image");
    h.start();
    auto& w = h.main();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const fs::path project = h.dir / "PROJECTS" / kProject;

    // 1. New Configuration.
    QString opened;
    bool left_open = false;
    on_modal([&](QWidget* m) {
      opened = m->objectName();
      QTest::keyClicks(child<QLineEdit>(m, "E_New_Proj"), kProject);
      click(m, "Btn_OK");
      left_open = still_open(m);
    });
    click(&w, "Btn_New");
    QCOMPARE(opened, QString("TFNew_Project"));
    QVERIFY(!left_open);
    QVERIFY(h.messages.log.empty());
    QCOMPARE(label_text(&w, "L_Name_Conf_L2"), QString(kProject));
    QVERIFY(fs::is_directory(project / "bin"));

    // 2. Set Communication: the converter's address, baud rate and parity.
    QString baud, parity;
    on_modal([&](QWidget* m) {
      opened = m->objectName();
      const char* address[] = {"127", "0", "0", "1"};
      for (int i = 0; i < 4; ++i)
        retype(child<QLineEdit>(m, ("E_EtherNetIP_Master_IP" + std::to_string(i + 1)).c_str()),
               address[i]);
      auto* baud_list = child<QComboBox>(m, "CB_ModbusSlave_Baudrate");
      baud_list->setCurrentIndex(4);
      baud = baud_list->currentText();
      auto* parity_list = child<QComboBox>(m, "CB_ModbusSlave_Parity");
      parity_list->setCurrentIndex(2);
      parity = parity_list->currentText();
      click(m, "Btn_OK");
      left_open = still_open(m);
    });
    click(&w, "Btn_Prm_Gen");
    QCOMPARE(opened, QString("TFParGen"));
    QVERIFY(!left_open);
    QCOMPARE(baud, QString("19200"));
    QCOMPARE(parity, QString("EVEN"));
    QVERIFY(h.messages.log.empty());
    QVERIFY(fs::is_regular_file(project / "ParGen.xml"));

    // 3. EtherNet/IP Access: row 1 typed, row 2 from the EDS file, then the
    // rest of row 2 typed.
    const std::string eds = std::string(CF_TEST_DATA_DIR) + "/valve_terminal.eds";
    QVERIFY(fs::exists(eds));
    QString chooser;
    int chooser_rows = 0;
    bool typed = true;
    std::vector<std::string> imported;
    on_modal([&](QWidget* m) {
      opened = m->objectName();
      auto* grid = child<ui::RuleTableView>(m, "ACG_EtherNetIP_Master");
      const char* row1[] = {"192.168.10.21", "0", "16",  "0",       "8",       "100",  "1",
                            "100",           "1", "101", "Default", "Default", "Drive"};
      for (int c = rules::kColIPAddress; c <= rules::kColMnemonic; ++c)
        typed = type_cell(grid, 1, c, row1[c - rules::kColIPAddress]) && typed;

      h.file_dialogs.answers = {eds};
      on_modal([&](QWidget* e) {
        chooser = e->objectName();
        if (chooser == "TFEtherNEtIP_EDS") {
          auto* list = child<ui::RuleTableView>(e, "ACG_EDS_Conn");
          chooser_rows = list->model()->rowCount();
          list->selectRow(0);  // the exclusive owner connection
          click(e, "Btn_OK");
        }
        still_open(e);
      });
      click(m, "Btn_Import_EDS");
      for (int c = rules::kColInstanceTO; c <= rules::kColDimHeaderOT; ++c)
        imported.push_back(grid->model()->index(1, c).data().toString().toStdString());

      const std::pair<int, const char*> row2[] = {{rules::kColIPAddress, "192.168.10.22"},
                                                  {rules::kColStartInput, "16"},
                                                  {rules::kColNumInput, "8"},
                                                  {rules::kColStartOutput, "8"},
                                                  {rules::kColNumOutput, "4"},
                                                  {rules::kColTimePoll, "50"},
                                                  {rules::kColMnemonic, "Valve Terminal"}};
      for (const auto& [c, text] : row2) typed = type_cell(grid, 2, c, text) && typed;
      click(m, "Btn_OK");
      left_open = still_open(m);
    });
    click(&w, "Btn_EtherNetIP_Access");
    QCOMPARE(opened, QString("TFEtherNetIP_Master_Access"));
    QCOMPARE(chooser, QString("TFEtherNEtIP_EDS"));
    QCOMPARE(chooser_rows, 3);
    QVERIFY(typed);
    QVERIFY2(!left_open, h.messages.texts().empty() ? "" : h.messages.texts()[0].c_str());
    // Instance and connection points of the exclusive owner path
    // "20 04 24 66 2C 65 2C 64", its headers the defaults.
    QCOMPARE(imported,
             (std::vector<std::string>{"102", "100", "102", "101", "Default", "Default"}));
    QVERIFY(h.messages.log.empty());
    QVERIFY(fs::is_regular_file(project / "EtherNetIP_Master_Rules.xml"));

    // 4./5. Update Device UDP opens the update dialog over fresh images;
    // Execute Update Firmware tests the loopback and runs the updater.
    bool focus_in_ip1 = false, closed_by_update = true;
    QStringList fields;
    on_modal([&](QWidget* m) {
      opened = m->objectName();
      focus_in_ip1 = m->focusWidget() == child<QLineEdit>(m, "E_IP1");
      type_into_focus(m, "127.0.0.1");
      for (const char* n : {"E_IP1", "E_IP2", "E_IP3", "E_IP4"})
        fields << child<QLineEdit>(m, n)->text();
      child<QComboBox>(m, "CB_Update_Options")->setCurrentIndex(0);
      child<QCheckBox>(m, "CB_Update_Option_Read_Back")->setChecked(false);
      click(m, "Btn_Update");              // returns once the updater has ended
      closed_by_update = !m->isVisible();  // the dialog stays open after an update
      click(m, "Btn_Cancel");
      still_open(m);
    });
    click(&w, "Btn_CreateBin");
    QCOMPARE(opened, QString("TFBoot"));
    QVERIFY(focus_in_ip1);
    QCOMPARE(fields, QStringList({"127", "0", "0", "1"}));
    QVERIFY(!closed_by_update);
    QVERIFY2(h.messages.log.empty(),
             h.messages.texts().empty() ? "" : h.messages.texts()[0].c_str());

    // What the updater found: the parameter file and the files it names.
    const fs::path results = h.dir / "updater_results";
    QCOMPARE(read_bytes(results / "ran.txt"), std::string("ran with 0 arguments\n"));
    update::UpdaterParams expected;
    expected.device_address = "127.0.0.1";
    expected.option = update::kOptionFirmwareAndConfiguration;
    expected.read_back = false;
    expected.dir_master = h.dir / "MASTER";
    expected.active_project_dir = project;
    QCOMPARE(read_bytes(results / "Ethernet_Update.xml"),
             update::updater_parameter_document(expected));
    QCOMPARE(read_bytes(results / "files.txt"),
             (h.dir / "MASTER" / "Sim40710.sim").string() + "\n" +
                 (project / "bin" / "bank1.bin").string() + "\n" +
                 (project / "bin" / "bank2.bin").string() + "\n");
    QCOMPARE(read_bytes(results / "Sim40710.sim"), std::string("firmware image"));
    const image::CompileResult compiled = image::Compile_Device_Image(project);
    QVERIFY(compiled.ok());
    const std::string bank1 = read_bytes(results / "bank1.bin");
    const std::string bank2 = read_bytes(results / "bank2.bin");
    QCOMPARE(bank1, bytes_of(compiled.image.bank1));
    QCOMPARE(bank2, bytes_of(compiled.image.bank2));

    // The typed values where the device reads them.
    using namespace image;
    QCOMPARE(octets(bank1, b1::kIp), std::string("127.0.0.1"));
    QCOMPARE(octets(bank1, b1::kIpCopy), std::string("127.0.0.1"));
    QCOMPARE(u32(bank1, b1::kBaud), 19200u);  // list index 4
    QCOMPARE(u32(bank1, b1::kBaudCopy), 19200u);
    QCOMPARE(u16(bank1, b1::kParity), std::uint16_t(2));  // EVEN
    QCOMPARE(u32(bank1, b1::kCount), 2u);
    QCOMPARE(u32(bank1, b1::kTotalInput), 24u);
    QCOMPARE(u32(bank1, b1::kTotalOutput), 12u);
    QCOMPARE(u32(bank1, b1::kChecksum), bank1_checksum(compiled.image.bank1));
    QCOMPARE(octets(bank2, slot::kIp), std::string("192.168.10.21"));
    QCOMPARE(u16(bank2, slot::kNumInput), std::uint16_t(16));
    QCOMPARE(u32(bank2, slot::kTimePoll), 100u);
    QCOMPARE(octets(bank2, kSlotSize + slot::kIp), std::string("192.168.10.22"));
    QCOMPARE(u16(bank2, kSlotSize + slot::kInputOffset), std::uint16_t(16));
    QCOMPARE(u16(bank2, kSlotSize + slot::kInstanceTO), std::uint16_t(102));
    QCOMPARE(u16(bank2, kSlotSize + slot::kConnectionPointOT), std::uint16_t(101));
    QCOMPARE(u32(bank2, kSlotSize + slot::kTimePoll), 50u);
    QCOMPARE(u32(bank2, kSlotSize + slot::kHeader), 4u << 3);  // T>O 0, O>T 4 (run/idle)
    QCOMPARE(bank2.substr(2 * kSlotSize), std::string(kBank2Size - 2 * kSlotSize, '\0'));

    // 6. Close: the settings remember the configuration and the address.
    click(&w, "Btn_Close");
    QVERIFY(!w.isVisible());
    const app::ConfSettings s = app::read_settings(h.dir.path());
    QCOMPARE(s.Active_Project, std::string(kProject));
    QCOMPARE(s.ipaddress, std::string("127.0.0.1"));
    QVERIFY(h.messages.log.empty());
  }
};

QTEST_MAIN(MainPathTest)
#include "tst_main_path.moc"
