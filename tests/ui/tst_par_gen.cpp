/*
 * Drives the parameter dialog TFParGen offscreen and checks the ParGen.xml it writes in the active
 * configuration P. Each test builds a fresh Project harness and registers with on_modal what to do
 * once the dialog is modal. It then opens the dialog by the main-window button or run(), and
 * afterwards compares the file bytes and the message log. Covered are the saved defaults, the
 * panel layout, the order of field checks and where focus lands, the dot key between octet fields,
 * wheel scrolling, Cancel, out-of-range values, a damaged file and a failed write.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>

#include "params/TFParGen.h"
#include "params/param_set.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// A program with an active configuration "P".
struct Project : Harness {
  // The configuration is made active through the settings file written before start(), not by
  // set_active_project.
  Project() {
    fs::create_directories(dir / "PROJECTS" / "P" / "bin");
    app::ConfSettings s;
    s.Active_Project = "P";
    app::write_settings(dir.path(), s);
    start();
  }
  fs::path file() const { return dir / "PROJECTS" / "P" / "ParGen.xml"; }
};

QLineEdit* edit(QWidget* m, const char* name) { return child<QLineEdit>(m, name); }

}  // namespace

class ParGenTest : public QObject {
  Q_OBJECT
 private slots:
  void opensFromMainWindowAndSavesDefaultsExactly() {
    Project h;
    on_modal([](QWidget* m) {
      QCOMPARE(m->objectName(), QString("TFParGen"));
      QCOMPARE(m->width(), 460);
      QCOMPARE(edit(m, "E_EtherNetIP_Master_IP1")->text(), QString("192"));
      QCOMPARE(child<QComboBox>(m, "CB_ModbusSlave_Baudrate")->currentText(), QString("115200"));
      QVERIFY(!child<QCheckBox>(m, "CB_ModbusSlave_ReadInput")->isChecked());  // no file: off
      QVERIFY(!edit(m, "E_EtherNetIP_Master_Port")->isEnabled());
      click(m, "Btn_OK");
    });
    click(&h.main(), "Btn_Prm_Gen");
    QVERIFY(h.messages.log.empty());
    // Byte for byte: OK on an unchanged dialog saves exactly the document of the no-file defaults.
    QCOMPARE(testing_support::read_bytes(h.file()),
             params::params_document(params::file_absent_defaults()));
  }

  void panelsOfProfile40710() {
    Project h;
    ui::TFParGen& d = *h.windows->par_gen;
    d.resize(460, 700);
    auto* modbus = child<QWidget>(&d, "CP_Modbus_Slave");
    auto* eip = child<QWidget>(&d, "CP_EtherNetIP_Master");
    QCOMPARE(modbus->accessibleName(), QString("1. Modbus Slave"));
    QCOMPARE(eip->accessibleName(), QString("2. EtherNet/IP Master"));
    QCOMPARE(eip->height(), 150);
    // 152 + 17 + 24 + 12 gives 205 pixels; the EtherNet/IP panel follows with no gap.
    QCOMPARE(modbus->height(), 152 + 17 + 24 + 12);
    QCOMPARE(eip->y(), modbus->y() + modbus->height());
    // The content spans the whole panel from the first showing on.
    int content_width = 0, panel_width = 0;
    bool list_visible = false;
    on_modal([&](QWidget* m) {
      content_width = child<QWidget>(m, "CP_Modbus_Slave_Content")->width();
      panel_width = modbus->width();
      list_visible = child<QComboBox>(m, "CB_ModbusSlave_Serial")->isVisible();
      click(m, "Btn_Cancel");
    });
    d.run();
    QCOMPARE(content_width, panel_width);
    QVERIFY(panel_width > 400);
    QVERIFY(list_visible);
    int hidden = 0;
    for (const char* n : {"CP_SNMP_Agent", "CP_PROFIBUS", "CP_CAN", "CP_CANopen",
                          "CP_DeviceNet_Slave", "CP_PROFINET", "CP_Modbus_TCP_Slave", "CP_Serial",
                          "CP_Ethernet", "CP_BACnet_Slave", "CP_KNX", "CP_MQTT"})
      if (child<QWidget>(&d, n)->isHidden()) ++hidden;
    QCOMPARE(hidden, 12);
    // Set_Lang re-labels everything but the two captions composed at creation.
    h.state.Lang_Table.apply_text("STR0597 = Modbus (neu)\nSTR0400 = Kommunikation\n");
    h.main().Change_Language();
    QCOMPARE(d.windowTitle(), QString("Kommunikation"));
    QCOMPARE(modbus->accessibleName(), QString("1. Modbus Slave"));
  }

  void validationOrderAndMessages() {
    struct Case {
      const char* name;
      std::vector<std::pair<const char*, const char*>> typed;
      bool gateway;
      const char* message;          // nullptr: saved
      const char* focus = nullptr;  // the field that has the keyboard after the message
    };
    // The first two cases show fields are checked in order and only the first failure is reported:
    // with IP4 at 256 the bad SM1 goes unmentioned, and SM3 is reported before the empty GAT1.
    // Gateway octets are checked only when the gateway box is ticked; a leading blank and 0x1F
    // pass, a trailing blank fails, and the ID device value is not checked at all.
    const Case cases[] = {
        {"fourth IP octet 256 only",
         {{"E_EtherNetIP_Master_IP4", "256"}, {"E_EtherNetIP_Master_SM1", "x"}},
         true,
         "Error EtherNet/IP Master!! IP Address 4 must be between 0 and 255",
         "E_EtherNetIP_Master_IP4"},
        {"mask before gateway",
         {{"E_EtherNetIP_Master_SM3", "-1"}, {"E_EtherNetIP_Master_GAT1", ""}},
         true,
         "Error EtherNet/IP Master!! SUBNET Mask 3 must be between 0 and 255",
         "E_EtherNetIP_Master_SM3"},
        {"gateway enabled, empty first octet",
         {{"E_EtherNetIP_Master_GAT1", ""}},
         true,
         "Error EtherNet/IP Master!! GATEWAY IP 1 must be between 0 and 255",
         "E_EtherNetIP_Master_GAT1"},
        {"gateway disabled, letters kept", {{"E_EtherNetIP_Master_GAT2", "abc"}}, false, nullptr},
        {"blank then 7 and hex accepted",
         {{"E_EtherNetIP_Master_IP3", " 7"}, {"E_EtherNetIP_Master_IP4", "0x1F"}},
         false,
         nullptr},
        {"trailing blank refused",
         {{"E_EtherNetIP_Master_IP1", "7 "}},
         false,
         "Error EtherNet/IP Master!! IP Address 1 must be between 0 and 255",
         "E_EtherNetIP_Master_IP1"},
        {"ID device not checked", {{"E_ModbusSlave_IDDevice", "300"}}, false, nullptr},
    };
    for (const Case& c : cases) {
      // A fresh Project per case, so no file or message from one case reaches the next.
      Project h;
      bool closed_after_error = false;
      QString focused;
      on_modal([&](QWidget* m) {
        child<QCheckBox>(m, "CB_EtherNetIP_Master_GAT")->setChecked(c.gateway);
        for (const auto& [name, text] : c.typed) edit(m, name)->setText(text);
        // Focus is put elsewhere before OK, so the focus check proves the message moved it to the
        // failing field.
        child<QWidget>(m, "E_ModbusSlave_IDDevice")->setFocus();
        click(m, "Btn_OK");
        if (c.message) {
          // Read before Cancel: an error must leave the dialog open.
          closed_after_error = !m->isVisible();
          if (QWidget* w = m->focusWidget()) focused = w->objectName();
          click(m, "Btn_Cancel");
        }
      });
      h.windows->par_gen->run();
      if (c.message) {
        QCOMPARE(h.messages.texts(), std::vector<std::string>{c.message});
        QVERIFY2(!closed_after_error, c.name);
        QCOMPARE(focused, QString(c.focus));
        // A refused OK writes no file at all.
        QVERIFY2(!fs::exists(h.file()), c.name);
      } else {
        QVERIFY2(h.messages.log.empty(), c.name);
        const params::LoadResult r = params::load_params(h.file());
        for (const auto& [name, text] : c.typed) {
          const std::string doc = testing_support::read_bytes(h.file());
          const std::string key = std::string(name).substr(2).replace(0, 0, "");
          (void)key;
          // Each typed text is saved as typed between the tags, e.g. " 7" and "0x1F" unconverted.
          QVERIFY2(doc.find(std::string(">") + text + "<") != std::string::npos, c.name);
        }
        // The saved gateway flag loads back as it was set.
        QCOMPARE(r.values.gateway_enabled, c.gateway);
      }
    }
  }

  void dotKeyWalksTheOctetFields() {
    Project h;
    QString ip[4];
    bool focus_in_ip4 = false, gat4_kept = false;
    on_modal([&](QWidget* m) {
      auto* ip1 = edit(m, "E_EtherNetIP_Master_IP1");
      ip1->setFocus();
      ip1->selectAll();
      // Type where the dialog's focus is; the window need not be the active one.
      for (const char* part : {"10.", "0.", "12.", "200"}) QTest::keyClicks(m->focusWidget(), part);
      for (int i = 0; i < 4; ++i)
        ip[i] = edit(m, ("E_EtherNetIP_Master_IP" + std::to_string(i + 1)).c_str())->text();
      focus_in_ip4 = m->focusWidget() == edit(m, "E_EtherNetIP_Master_IP4");
      auto* gat4 = edit(m, "E_EtherNetIP_Master_GAT4");
      gat4->setFocus();
      gat4->setText("1");
      gat4->setCursorPosition(1);
      // A dot in the last gateway octet has no next field: it is dropped and focus stays.
      QTest::keyClicks(gat4, ".");
      gat4_kept = m->focusWidget() == gat4 && gat4->text() == "1";
      click(m, "Btn_Cancel");
    });
    h.windows->par_gen->run();
    QCOMPARE(ip[0], QString("10"));
    QCOMPARE(ip[1], QString("0"));
    QCOMPARE(ip[2], QString("12"));
    QCOMPARE(ip[3], QString("200"));
    QVERIFY(focus_in_ip4);
    QVERIFY(gat4_kept);
  }

  void wheelOverAListScrollsThePanelsNotTheChoice() {
    Project h;
    int index_after = -1, scroll_before = -1, scroll_after = -1;
    on_modal([&](QWidget* m) {
      m->resize(460, 300);  // the two panels no longer fit: the group scrolls
      auto* area = child<QScrollArea>(m, "CPG");
      auto* baud = child<QComboBox>(m, "CB_ModbusSlave_Baudrate");
      baud->setCurrentIndex(3);
      scroll_before = area->verticalScrollBar()->value();
      const QPointF at(baud->width() / 2.0, baud->height() / 2.0);
      // One wheel notch, -120 vertically, sent straight to the combo box at its centre.
      QWheelEvent wheel(at, baud->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(baud, &wheel);
      index_after = baud->currentIndex();
      scroll_after = area->verticalScrollBar()->value();
      click(m, "Btn_Cancel");
    });
    h.windows->par_gen->run();
    QCOMPARE(index_after, 3);
    QCOMPARE(scroll_before, 0);
    QVERIFY(scroll_after > 0);
  }

  void cancelWritesNothingAndReopenShowsTheFile() {
    Project h;
    params::ParamSet p = params::file_absent_defaults();
    p.ip = {"10", "1", "2", "3"};
    p.stop_bits = 1;
    p.parity = 1;  // two stop bits with ODD parity are accepted
    QVERIFY(params::save_params(h.file(), p).ok);
    const std::string before = testing_support::read_bytes(h.file());
    on_modal([](QWidget* m) {
      edit(m, "E_EtherNetIP_Master_IP1")->setText("99");
      click(m, "Btn_Cancel");
    });
    h.windows->par_gen->run();
    QCOMPARE(testing_support::read_bytes(h.file()), before);
    QString shown;
    on_modal([&](QWidget* m) {
      shown = edit(m, "E_EtherNetIP_Master_IP1")->text();
      // OK on the reopened, unchanged dialog writes back exactly the bytes save_params produced.
      click(m, "Btn_OK");
    });
    h.windows->par_gen->run();
    QCOMPARE(shown, QString("10"));
    QCOMPARE(testing_support::read_bytes(h.file()), before);
  }

  void outOfRangeIndexSavedAsMinusOne() {
    Project h;
    testing_support::write_bytes(h.file(),
                                 "<Par_Gen><MODBUS_SLAVE_BAUDRATE>9</MODBUS_SLAVE_BAUDRATE>"
                                 "<EtherNetIP_Master_Port>502</EtherNetIP_Master_Port></Par_Gen>");
    int baud_index = 0;
    bool read_on = false;
    on_modal([&](QWidget* m) {
      baud_index = child<QComboBox>(m, "CB_ModbusSlave_Baudrate")->currentIndex();
      read_on = child<QCheckBox>(m, "CB_ModbusSlave_ReadInput")->isChecked();
      click(m, "Btn_OK");
    });
    h.windows->par_gen->run();
    // Stored index 9 is beyond the baud list, so the combo shows no entry (-1) and OK saves -1.
    QCOMPARE(baud_index, -1);
    QVERIFY(read_on);  // element missing: on
    const std::string doc = testing_support::read_bytes(h.file());
    QVERIFY(doc.find("<MODBUS_SLAVE_BAUDRATE>-1</MODBUS_SLAVE_BAUDRATE>") != std::string::npos);
    QVERIFY(doc.find("<EtherNetIP_Master_Port>44818</EtherNetIP_Master_Port>") !=
            std::string::npos);
  }

  void damagedFileIsReportedAndNeverOverwritten() {
    Project h;
    testing_support::write_bytes(h.file(), "<Par_Gen><EtherNetIP_Master_IP1>10</Par_Gen>");
    const std::string before = testing_support::read_bytes(h.file());
    // The unclosed element makes the file invalid XML; run() returns Rejected.
    QCOMPARE(h.windows->par_gen->run(), int(QDialog::Rejected));
    QCOMPARE(h.messages.log.size(), size_t(1));
    // rfind at position 0 is a starts-with test on the message.
    QVERIFY(h.messages.log[0].text.rfind("Error! The file is not a valid XML document: ", 0) == 0);
    QVERIFY(h.messages.log[0].text.find("ParGen.xml (line 1") != std::string::npos);
    QCOMPARE(testing_support::read_bytes(h.file()), before);
  }

  void failedSaveKeepsTheDialogOpen() {
#ifdef _WIN32
    QSKIP("needs a file-size limit (setrlimit), which Windows lacks");
#else
    Project h;
    bool still_open = false;
    QString kept;
    on_modal([&](QWidget* m) {
      edit(m, "E_EtherNetIP_Master_IP4")->setText("77");
      // A disk that takes no more than 64 bytes (binds root as well).
      struct rlimit old_limit {};
      getrlimit(RLIMIT_FSIZE, &old_limit);
      // SIGXFSZ is ignored so a write past the limit fails with an error instead of ending the
      // test process.
      auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit small = old_limit;
      small.rlim_cur = 64;
      setrlimit(RLIMIT_FSIZE, &small);
      click(m, "Btn_OK");
      // The old limit and handler come back right after the click, before anything else is
      // written.
      setrlimit(RLIMIT_FSIZE, &old_limit);
      std::signal(SIGXFSZ, old_handler);
      still_open = m->isVisible();
      kept = edit(m, "E_EtherNetIP_Master_IP4")->text();
      click(m, "Btn_Cancel");
    });
    h.windows->par_gen->run();
    QVERIFY(still_open);
    QCOMPARE(kept, QString("77"));
    QCOMPARE(h.messages.log.size(), size_t(1));
    QVERIFY(h.messages.log[0].text.rfind("Error! The file could not be written: ", 0) == 0);
    // The failed save leaves no partial file behind.
    QVERIFY(!fs::exists(h.file()));
#endif
  }
};

QTEST_MAIN(ParGenTest)
#include "tst_par_gen.moc"
