#include <QComboBox>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <cmath>
#include <QMessageBox>
#include <QScreen>
#include <QtTest>

#include "app/UiKit.h"
#include "options/TFSoftOptions.h"
#include "params/TFParGen.h"
#include "project/TFNew_Project.h"
#include "project/TFOpenConf.h"
#include "project/project_store.h"
#include "app/settings.h"
#include "support/ui_harness.h"
#ifdef _WIN32
#include "common/win_text.h"
#endif

using namespace uitest;
namespace fs = std::filesystem;

class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Dialogs created at start build their controls at the first showing; the
  // controls are laid out over the window all the same (grid and OK/Cancel in
  // place, not piled up in the corner).
  void dialogsBuiltAtTheirFirstShowingAreLaidOut() {
    Harness h;
    h.start();
    h.main().show();
    // Rendering the main window (a screenshot, a screen reader's view) hands
    // its hidden child dialogs their pending size events early.
    h.main().grab();
    fs::create_directories(h.dir.path() / "PROJECTS" / "Plant" / "bin");
    h.state.set_active_project("Plant");
    QRect grid, cancel;
    QSize size;
    on_modal([&](QWidget* m) {
      size = m->size();
      grid = m->findChild<QWidget*>("ACG_EtherNetIP_Master")->geometry();
      cancel = m->findChild<QWidget*>("Btn_Cancel")->geometry();
      m->close();
    });
    click(&h.main(), "Btn_EtherNetIP_Access");
    QCOMPARE(size, QSize(1180, 337));
    QCOMPARE(grid, QRect(16, 60, 1180 - 32, 337 - 60 - 42));
    QCOMPARE(cancel, QRect(1180 - 116, 337 - 36, 100, 28));
  }

  void firstStartInEmptyDirectory() {
    Harness h;
    h.start();
    auto& w = h.main();
    for (const char* d : {"MASTER", "PROJECTS", "LANGUAGE"}) QVERIFY(fs::is_directory(h.dir / d));
    QCOMPARE(label_text(&w, "L_Name_Conf"), QString("None Configuration Opened "));
    QCOMPARE(label_text(&w, "L_Name_Conf_L2"),
             QString("Use Step1 to open or create new configuration"));
    QVERIFY(!w.Timer_Update().isActive());
    QVERIFY(!w.update_timer().enabled());
    QCOMPARE(w.update_timer().interval_ms(), 60000u);
    click(&w, "Btn_Prm_Gen");
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"Error! Project not Valid"});
    QCOMPARE(h.messages.log[0].kind, common::RecordingMessenger::Entry::Kind::Error);
    w.close();
    const app::ConfSettings s = app::read_settings(h.dir.path());
    QCOMPARE(s, app::ConfSettings{});
    QVERIFY(fs::exists(h.dir / "Zozevoride.xml"));
  }

  void layoutOfProfile40710() {
    Harness h;
    h.start();
    auto& w = h.main();
    QCOMPARE(w.size(), QSize(694, 396));
    const QRect area = w.screen()->availableGeometry();
    QVERIFY2((w.geometry().center() - area.center()).manhattanLength() <= 2,
             "the window opens centred");
    QCOMPARE(
        w.windowTitle(),
        QString("www.zozevoride.com - Configurator CF40710 - EtherNet/IP Master / Modbus Slave "));
    QCOMPARE(label_text(&w, "L_SW_Code"), QString("CF40710"));
    QCOMPARE(label_text(&w, "L_SW_Desc"), QString("EtherNet/IP Master / Modbus Slave - Converter"));
    const struct {
      const char* name;
      QRect geometry;
    } visible[] = {
        {"Btn_New", {80, 112, 170, 36}},       {"Btn_Open", {258, 112, 170, 36}},
        {"Btn_Prm_Gen", {80, 156, 170, 36}},   {"Btn_EtherNetIP_Access", {80, 200, 170, 36}},
        {"Btn_CreateBin", {80, 244, 170, 36}}, {"Btn_Info", {516, 8, 50, 50}},
        {"Btn_Opz", {574, 8, 50, 50}},         {"Btn_Close", {632, 8, 50, 50}}};
    for (const auto& v : visible) {
      auto* b = child<QPushButton>(&w, v.name);
      QVERIFY2(!b->isHidden(), v.name);
      QCOMPARE(b->geometry(), v.geometry);
    }
    QCOMPARE(child<QWidget>(&w, "Shape1")->geometry(), QRect(10, 295, 674, 1));
    QCOMPARE(child<QLabel>(&w, "L_Velmor")->pos(), QPoint(565, 260));
    QCOMPARE(child<QLabel>(&w, "L_Step_4")->pos(), QPoint(16, 260));
    QVERIFY(child<QLabel>(&w, "LL_Update")->isHidden());
    for (int i = 5; i <= 8; ++i)
      QVERIFY(child<QLabel>(&w, ("L_Step_" + std::to_string(i)).c_str())->isHidden());
    int hidden_buttons = 0;
    for (auto* b : w.findChildren<QPushButton*>())
      if (b->isHidden()) ++hidden_buttons;
    QCOMPARE(hidden_buttons, 14);
    QCOMPARE(child<QPushButton>(&w, "Btn_KNX_Access")->text(), QString("KNX Access"));
    QCOMPARE(child<QPushButton>(&w, "Btn_CreateBin")->toolTip(),
             QString("Update the actual Firmware and/or Configuration in the device"));
  }

  void restoresLastConfigurationOrNoneWhenDeleted() {
    Harness h;
    fs::create_directories(h.dir / "PROJECTS" / "Plant");
    app::ConfSettings s;
    s.Active_Project = "Plant";
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    QCOMPARE(label_text(&h.main(), "L_Name_Conf"),
             QString("Opened Configuration of the Converter : "));
    QCOMPARE(label_text(&h.main(), "L_Name_Conf_L2"), QString("Plant"));
    QCOMPARE(h.state.files.ParGen, h.dir / "PROJECTS" / "Plant" / "ParGen.xml");

    Harness g;
    s.Active_Project = "Gone";
    QVERIFY(app::write_settings(g.dir.path(), s).ok);
    g.start();
    QVERIFY(g.state.Active_Project.empty());
    QVERIFY(!g.state.has_project());
    QCOMPARE(label_text(&g.main(), "L_Name_Conf"), QString("None Configuration Opened "));
    g.main().close();
    QCOMPARE(app::read_settings(g.dir.path()).Active_Project, std::string());
  }

  void closeBoxWritesLikeCloseButton() {
    std::string bytes[2];
    for (int i = 0; i < 2; ++i) {
      Harness h;
      fs::create_directories(h.dir / "PROJECTS" / "Demo");
      app::ConfSettings s;
      s.Active_Project = "Demo";
      s.ipaddress = "10.1.1.1";
      s.enable_internet = true;
      QVERIFY(app::write_settings(h.dir.path(), s).ok);
      fs::remove(h.dir / "Zozevoride.xml.bak");
      h.start();
      h.main().show();
      fs::remove(h.dir / "Zozevoride.xml");
      if (i == 0)
        click(&h.main(), "Btn_Close");
      else
        h.main().close();
      QVERIFY(!h.main().isVisible());
      bytes[i] = testing_support::read_bytes(h.dir / "Zozevoride.xml");
      QCOMPARE(app::read_settings(h.dir.path()), s);
    }
    QCOMPARE(bytes[0], bytes[1]);
  }

  void failedSettingsWriteIsReported() {
    Harness h;
    h.start();
    fs::create_directories(h.dir / "Zozevoride.xml" /
                           "blocker");  // a directory cannot be replaced by a file
    h.main().close();
    QCOMPARE(h.messages.log.size(), size_t(1));
    QVERIFY(h.messages.log[0].text.rfind("Error! The file could not be written: ", 0) == 0);
    QVERIFY(h.messages.log[0].text.find("Zozevoride.xml") != std::string::npos);
  }

  void everyConfigurationStepIsRefusedWithoutOne() {
    Harness h;
    h.start();
    const char* steps[] = {"Btn_Prm_Gen",        "Btn_EtherNetIP_Access",  "Btn_CreateBin",
                           "Btn_PROFINET_XML",   "Btn_SNMP_Trap",          "Btn_SNMP_MIB",
                           "Btn_MQTT_Set_Topic", "Btn_CAN_Rec_Frame",      "Btn_CAN_Send_Frame",
                           "Btn_KNX_Access",     "Btn_BACnet_SetAccess",   "Btn_BACnet_EDE_File",
                           "Btn_PROFIBUS_GSD",   "Btn_SDO_Server_CANopen", "Btn_SDO_Client_CANopen",
                           "Btn_PDO_CANopen",    "Btn_CANopen_EDS"};
    for (const char* s : steps) child<QPushButton>(&h.main(), s)->click();
    QCOMPARE(h.messages.log.size(), std::size(steps));
    for (const auto& e : h.messages.log) QCOMPARE(e.text, std::string("Error! Project not Valid"));
    QVERIFY(fs::is_empty(h.dir / "PROJECTS"));
  }

  void languageAtStartAndFallback() {
    Harness h;
    fs::create_directories(h.dir / "LANGUAGE");
    testing_support::write_bytes(
        h.dir / "LANGUAGE" / "Deutsch.lng",
        "STR0015 = Neue Konfiguration\nSTR0009 = Keine Konfiguration \xB6\n");  // Windows-1252
                                                                                // pilcrow
    app::ConfSettings s;
    s.language = "Deutsch";
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    QCOMPARE(child<QPushButton>(&h.main(), "Btn_New")->text(), QString("Neue Konfiguration"));
    QCOMPARE(label_text(&h.main(), "L_Name_Conf"), QString("Keine Konfiguration "));

    Harness g;
    s.language = "Vanished";
    QVERIFY(app::write_settings(g.dir.path(), s).ok);
    g.start();
    QCOMPARE(g.state.Conf_Settings.language, std::string("English"));
    g.main().close();
    QCOMPARE(app::read_settings(g.dir.path()).language, std::string("English"));
  }

  void changeLanguageRelabelsEveryWindow() {
    Harness h;
    h.start();
    h.state.Lang_Table.apply_text("STR0015 = Nuova\nSTR0100 = Crea\nSTR0200 = Apri\n");
    QCOMPARE(h.windows->new_project->windowTitle(), QString("Create New Configuration"));
    h.main().Change_Language();
    QCOMPARE(child<QPushButton>(&h.main(), "Btn_New")->text(), QString("Nuova"));
    QCOMPARE(h.windows->new_project->windowTitle(), QString("Crea"));
    QCOMPARE(h.windows->open_conf->windowTitle(), QString("Apri"));
  }

  // Dialogs build their widgets at their first showing. One never shown
  // before a language change shows the new language once built, except for
  // the texts composed at creation.
  void dialogsBuiltAfterALanguageChangeShowIt() {
    Harness h;
    h.start();
    QVERIFY(!h.windows->new_project->is_built());
    QVERIFY(!h.windows->par_gen->is_built());
    h.state.Lang_Table.apply_text(
        "STR0102 = Nome della configurazione\nSTR0598 = Seriale\nSTR0597 = Modbus (neu)\n");
    h.main().Change_Language();
    QCOMPARE(label_text(h.windows->new_project.get(), "L_New_Proj"),
             QString("Nome della configurazione"));
    QCOMPARE(label_text(h.windows->par_gen.get(), "L_ModbusSlave_Serial"), QString("Seriale"));
    QCOMPARE(child<QWidget>(h.windows->par_gen.get(), "CP_Modbus_Slave")->accessibleName(),
             QString("1. Modbus Slave"));
  }

  // Buttons turn orange while pressed, and only then.
  void pressedButtonsTurnOrange() {
    ui::install_application_style(*qApp);
    Harness h;
    h.start();
    auto* button = child<QPushButton>(&h.main(), "Btn_New");
    const auto orange_share = [button] {
      const QImage img = button->grab().toImage();
      int orange = 0;
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const QColor c = img.pixelColor(x, y);
          if (c.red() > 200 && c.green() > 60 && c.green() < 190 && c.blue() < 100) ++orange;
        }
      return double(orange) / (img.width() * img.height());
    };
    QCOMPARE(orange_share(), 0.0);
    button->setDown(true);
    const double pressed = orange_share();
    QVERIFY2(pressed > 0.5, qPrintable(QString("orange share %1").arg(pressed)));
    button->setDown(false);
    QCOMPARE(orange_share(), 0.0);
  }

  void timerRunsOnlyWithBothInternetOptions() {
    for (int mask = 0; mask < 4; ++mask) {
      Harness h;
      app::ConfSettings s;
      s.enable_internet = mask & 1;
      s.enable_update = mask & 2;
      QVERIFY(app::write_settings(h.dir.path(), s).ok);
      h.start();
      QCOMPARE(h.main().Timer_Update().isActive(), mask == 3);
      QCOMPARE(h.main().update_timer().enabled(), mask == 3);
      QCOMPARE(h.main().update_timer().interval_ms(), 60000u);
      if (mask == 3) QVERIFY(h.main().Timer_Update().remainingTime() > 59000);
    }
  }

  void updateNoticeFollowsTheCheck() {
    Harness h;
    app::ConfSettings s;
    s.enable_internet = s.enable_update = true;
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    auto& w = h.main();
    // Both options on at start: the first check comes after a full minute. A
    // coarse timer of that length may fire early, so the timer must be precise.
    QVERIFY(w.Timer_Update().isActive());
    QCOMPARE(w.update_timer().interval_ms(), 60000u);
    QVERIFY(w.Timer_Update().remainingTime() > 59000);
    QVERIFY(w.Timer_Update().remainingTime() <= 60000);
    QCOMPARE(w.Timer_Update().timerType(), Qt::PreciseTimer);
    bool newer = true;
    int checks = 0, checks_while_on = 0;
    w.set_version_check([&] {
      ++checks;
      if (w.Timer_Update().isActive() || w.update_timer().enabled())
        ++checks_while_on;  // off during the check
      return newer;
    });
    w.Timer_UpdateTimer();
    auto* notice = child<QLabel>(&w, "LL_Update");
    QVERIFY(!notice->isHidden());
    QVERIFY(notice->text().contains("New Version Available. Click Here for more Details"));
    QVERIFY(
        notice->text().contains("http://www.zozevoride.com/Home/download/download.asp#GW40710"));
    QCOMPARE(w.update_timer().interval_ms(), 7200000u);
    QVERIFY(w.Timer_Update().isActive());
    QVERIFY(w.Timer_Update().remainingTime() > 7100000);
    QCOMPARE(w.Timer_Update().timerType(), Qt::PreciseTimer);
    emit notice->linkActivated("http://www.zozevoride.com/Home/download/download.asp#GW40710");
    QCOMPARE(h.opened_urls.back(),
             std::string("http://www.zozevoride.com/Home/download/download.asp#GW40710"));

    // The options switched off: the notice stays; the next check that finds nothing hides it.
    h.state.Conf_Settings.enable_update = false;
    w.apply_timer_state();
    QVERIFY(!w.Timer_Update().isActive());
    QVERIFY(!notice->isHidden());
    newer = false;
    w.Timer_UpdateTimer();
    QVERIFY(notice->isHidden());
    QCOMPARE(checks, 2);
    QCOMPARE(checks_while_on, 0);
  }

  void updateDeviceReportsImagesThatCannotBeWritten() {
    Harness h;
    fs::create_directories(h.dir / "PROJECTS" / "P");
    app::ConfSettings s;
    s.Active_Project = "P";
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    testing_support::write_bytes(h.dir / "PROJECTS" / "P" / "bin", "not a directory");
    // The failed write is reported, and the dialog opens (a firmware-only
    // transfer needs no bank file); a transfer with the configuration is
    // refused and names the file.
    QString opened_over_unwritten;
    on_modal([&](QWidget* m) {
      opened_over_unwritten = m->objectName();
      child<QComboBox>(m, "CB_Update_Options")->setCurrentIndex(0);
      click(m, "Btn_Update");
      m->close();
    });
    click(&h.main(), "Btn_CreateBin");
    QCOMPARE(opened_over_unwritten, QString("TFBoot"));
    QCOMPARE(h.messages.log.size(), size_t(2));
    for (const auto& m : h.messages.log) {
      QVERIFY(m.text.rfind("Error! The file could not be written: ", 0) == 0);
      QVERIFY(m.text.find("bank1.bin") != std::string::npos);
    }

    fs::remove(h.dir / "PROJECTS" / "P" / "bin");
    h.messages.clear();
    QString opened;
    on_modal([&](QWidget* m) {
      opened = m->objectName();
      m->close();
    });
    click(&h.main(), "Btn_CreateBin");
    QCOMPARE(opened, QString("TFBoot"));
    QVERIFY(h.messages.log.empty());
    QCOMPARE(fs::file_size(h.dir / "PROJECTS" / "P" / "bin" / "bank1.bin"), uintmax_t(2048));
    QCOMPARE(fs::file_size(h.dir / "PROJECTS" / "P" / "bin" / "bank2.bin"), uintmax_t(320));
  }

  void doubleClickThatClosesAboutLeavesTheMainWindowAlone() {
    Harness h;
    h.start();
    h.main().show();
    QVERIFY(QTest::qWaitForWindowExposed(&h.main()));
    bool under_both = false, about_closed = false;
    on_modal([&](QWidget* about) {
      auto* about_ok = child<QPushButton>(about, "Btn_OK");
      auto* main_close = child<QPushButton>(&h.main(), "Btn_Close");
      // The main window's close button lies right under About's OK.
      about->move(about->pos() + main_close->mapToGlobal(main_close->rect().center()) -
                  about_ok->mapToGlobal(about_ok->rect().center()));
      const QPoint global = about_ok->mapToGlobal(about_ok->rect().center());
      under_both = main_close->rect().contains(main_close->mapFromGlobal(global));
      constexpr int t0 = 200000000;
      QWindow* top = about->windowHandle();
      qt_handleMouseEvent(top, top->mapFromGlobal(QPointF(global)), global, Qt::LeftButton,
                          Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, t0);
      qt_handleMouseEvent(top, top->mapFromGlobal(QPointF(global)), global, Qt::NoButton,
                          Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier, t0 + 60);
      about_closed = !about->isVisible();
      QTimer::singleShot(0, &h.main(), [&h, global] {
        QWindow* below = h.main().windowHandle();
        const QPointF at = below->mapFromGlobal(QPointF(global));
        qt_handleMouseEvent(below, at, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, t0 + 130);
        qt_handleMouseEvent(below, at, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, t0 + 190);
      });
    });
    click(&h.main(), "Btn_Info");
    QTest::qWait(50);
    QVERIFY(under_both);
    QVERIFY(about_closed);
    QVERIFY(h.main().isVisible());  // the second click did not press Close
    QVERIFY(!fs::exists(h.dir / "Zozevoride.xml"));
  }

  void optionsAndInformationDialogs() {
    Harness h;
    h.start();
    // Cancelled options: no settings written, timer unchanged.
    on_modal([](QWidget* m) {
      QCOMPARE(m->objectName(), QString("TFSoftOptions"));
      m->close();
    });
    click(&h.main(), "Btn_Opz");
    QVERIFY(!fs::exists(h.dir / "Zozevoride.xml"));
    QVERIFY(!h.main().Timer_Update().isActive());
    // Confirmed options with both internet boxes: settings written, timer on.
    on_modal([](QWidget* m) {
      for (auto* box : m->findChildren<QCheckBox*>()) box->setChecked(true);
      for (auto* box : m->findChildren<QCheckBox*>())
        box->setChecked(true);  // the second after the first enables it
      click(m, "Btn_OK");
    });
    click(&h.main(), "Btn_Opz");
    QVERIFY(fs::exists(h.dir / "Zozevoride.xml"));
    const app::ConfSettings s = app::read_settings(h.dir.path());
    QVERIFY(s.enable_internet && s.enable_update);
    QVERIFY(h.main().Timer_Update().isActive());
    on_modal([](QWidget* m) {
      QCOMPARE(m->objectName(), QString("TFAbout"));
      m->close();
    });
    click(&h.main(), "Btn_Info");
  }

  void vendorLinkOpensHomePage() {
    Harness h;
    h.start();
    emit child<QLabel>(&h.main(), "L_Velmor")->linkActivated("#");
    QCOMPARE(h.opened_urls,
             std::vector<std::string>{"http://www.zozevoride.com/HOME/default.asp?frompg=CF40710"});
  }

  void vendorLinkWorksFromTheKeyboard() {
    Harness h;
    h.start();
    auto& w = h.main();
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* link = child<QLabel>(&w, "L_Velmor");
    // Tab walks through the window until it reaches the link.
    for (int i = 0; i < 20 && QApplication::focusWidget() != link; ++i)
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() == link);
    QTest::keyClick(link, Qt::Key_Tab);  // inside the label Tab marks its link
    QVERIFY(QApplication::focusWidget() == link);
    QTest::keyClick(link, Qt::Key_Return);
    QCOMPARE(h.opened_urls,
             std::vector<std::string>{"http://www.zozevoride.com/HOME/default.asp?frompg=CF40710"});
    w.hide();
  }

  void newConfigurationChecks() {
    Harness h;
    h.start();
    fs::create_directories(h.dir / "PROJECTS" / "Existing");
    testing_support::write_bytes(h.dir / "PROJECTS" / "notes.txt", "x");
    auto* dlg = h.windows->new_project.get();
    struct Step {
      QString typed;
      std::string message;
    };
    // Each refusal says why after the entry's text.
    const Step steps[] = {
        {"", "Error! Name Project is not valid - the name is empty."},
        {"   ", "Error! Name Project is not valid - the name is empty."},
        {"Existing",
         "Error! Name project is not valid because directory already exists - the name is taken "
         "by the configuration \"Existing\""},
        {"EXISTING",
         "Error! Name project is not valid because directory already exists - the name is taken "
         "by the configuration \"Existing\""},
        {"a/b", "Error! Name project is not valid - a name may not contain the character \"/\""},
        {"a\tb", "Error! Name project is not valid - a name may not contain the character 0x09"},
        {QString(256, 'x'),
         "Error! Name project is not valid - the name is too long for the file system, which "
         "takes at most 255 characters."},
        {"..",
         "Error! Name project is not valid because directory already exists - the name is taken "
         "by the configuration \"..\""},
        {"notes.txt", "Error! Name project is not valid - the file system refused it: " +
#ifdef _WIN32
                          common::win::error_text(ERROR_ALREADY_EXISTS)},
#else
                          std::string("File exists")},
#endif
        {"Plant 1", ""}};
    int step = 0;
    std::function<void(QWidget*)> drive = [&](QWidget* m) {
      auto* edit = child<QLineEdit>(m, "E_New_Proj");
      QCOMPARE(edit->text(), QString());  // emptied when shown
      for (const auto& s : steps) {
        h.messages.clear();
        edit->setText(s.typed);
        QTest::keyClick(edit, Qt::Key_Return);
        if (!s.message.empty()) {
          QCOMPARE(h.messages.texts(), std::vector<std::string>{s.message});
          QVERIFY(m->isVisible());
          QCOMPARE(m->focusWidget(), static_cast<QWidget*>(edit));
        }
        ++step;
      }
    };
    on_modal(drive);
    click(&h.main(), "Btn_New");
    QCOMPARE(step, 10);
    const auto made = project::list_projects(h.dir / "PROJECTS");
    QVERIFY(std::find(made.begin(), made.end(), "EXISTING") == made.end());
    QVERIFY(h.messages.log.empty());
    QCOMPARE(h.state.Active_Project, std::string("Plant 1"));
    QVERIFY(fs::is_directory(h.dir / "PROJECTS" / "Plant 1" / "bin"));
    QVERIFY(!fs::exists(h.dir / "PROJECTS" / "a"));
    QCOMPARE(label_text(&h.main(), "L_Name_Conf_L2"), QString("Plant 1"));
    QCOMPARE(h.state.files.EtherNetIP_Master_Rules,
             h.dir / "PROJECTS" / "Plant 1" / "EtherNetIP_Master_Rules.xml");
    (void)dlg;

    // Cancel changes nothing.
    on_modal([](QWidget* m) {
      child<QLineEdit>(m, "E_New_Proj")->setText("Other");
      click(m, "Btn_Cancel");
    });
    click(&h.main(), "Btn_New");
    QCOMPARE(h.state.Active_Project, std::string("Plant 1"));
    QVERIFY(!fs::exists(h.dir / "PROJECTS" / "Other"));
  }

  void openPreselectsTheActiveConfigurationByExactName() {
    // Two folders that differ in letter case only (made by hand on a file
    // system that tells them apart): the active one is preselected whatever
    // the listing order, and Enter opens it.
    for (const char* active : {"Line7_Press", "line7_press"}) {
      Harness h;
      fs::create_directories(h.dir / "PROJECTS" / "line7_press");
      fs::create_directories(h.dir / "PROJECTS" / "Line7_Press");
      if (project::list_projects(h.dir / "PROJECTS").size() < 2)
        QSKIP("folder names here ignore letter case (Windows)");
      h.start();
      h.state.set_active_project(active);
      QString selected;
      on_modal([&](QWidget* m) {
        auto* list = child<QListWidget>(m, "ListBox1");
        selected = list->currentItem() ? list->currentItem()->text() : QString();
        QTest::keyClick(list, Qt::Key_Return);
      });
      click(&h.main(), "Btn_Open");
      QCOMPARE(selected, QString(active));
      QCOMPARE(h.state.Active_Project, std::string(active));
    }
  }

  void openPreselectsActiveAndEmptyListClosesProject() {
    Harness h;
    fs::create_directories(h.dir / "PROJECTS" / "alpha");
    fs::create_directories(h.dir / "PROJECTS" / "demo");
    fs::create_directories(h.dir / "PROJECTS" / ".hidden");
    fs::create_directories(h.dir / "PROJECTS" / "Demo");  // the directory is gone before start
    app::ConfSettings s;
    s.Active_Project = "Demo";
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    QStringList listed;
    QString selected;
    on_modal([&](QWidget* m) {
      auto* list = child<QListWidget>(m, "ListBox1");
      for (int i = 0; i < list->count(); ++i) listed << list->item(i)->text();
      selected = list->currentItem() ? list->currentItem()->text() : QString();
      click(m, "Btn_Cancel");
    });
    click(&h.main(), "Btn_Open");
    listed.sort();
    // Where folder names ignore letter case (Windows), "Demo" is the folder "demo".
    if (project::list_projects(h.dir / "PROJECTS").size() == 3)
      QCOMPARE(listed, QStringList({"Demo", "alpha", "demo"}));
    else
      QCOMPARE(listed, QStringList({"alpha", "demo"}));
    // First line in file-system order that matches "Demo" with a-z folded.
    const auto names = project::list_projects(h.dir / "PROJECTS");
    QCOMPARE(selected.toStdString(),
             names[static_cast<size_t>(project::preselect_project(names, "Demo"))]);

    // Choosing another line by keyboard and OK makes it active.
    on_modal([&](QWidget* m) {
      auto* list = child<QListWidget>(m, "ListBox1");
      list->setCurrentRow(list->row(list->findItems("alpha", Qt::MatchExactly).first()));
      click(m, "Btn_OK");
    });
    click(&h.main(), "Btn_Open");
    QCOMPARE(h.state.Active_Project, std::string("alpha"));
    QCOMPARE(label_text(&h.main(), "L_Name_Conf_L2"), QString("alpha"));

    for (const char* d : {"alpha", "demo", "Demo"}) fs::remove_all(h.dir / "PROJECTS" / d);
    on_modal([&](QWidget* m) {
      QCOMPARE(child<QListWidget>(m, "ListBox1")->count(), 0);
      click(m, "Btn_OK");
    });
    click(&h.main(), "Btn_Open");
    QVERIFY(!h.state.has_project());
    QCOMPARE(label_text(&h.main(), "L_Name_Conf"), QString("None Configuration Opened "));
    QCOMPARE(label_text(&h.main(), "L_Name_Conf_L2"),
             QString("Use Step1 to open or create new configuration"));
  }

  void longAndBlankNamesStayReadable() {
    Harness h;
    const std::string long_name(150, 'L');
    fs::create_directories(h.dir / "PROJECTS" / long_name);
    // Windows takes no folder name of blanks only.
    std::error_code no_blank_folder;
    fs::create_directories(h.dir / "PROJECTS" / "   ", no_blank_folder);
    app::ConfSettings s;
    s.Active_Project = long_name;
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    auto* name = child<QLabel>(&h.main(), "L_Name_Conf_L2");
    QVERIFY(name->text() != QString::fromStdString(long_name));
    QVERIFY(name->text().contains(QChar(0x2026)));
    QCOMPARE(name->toolTip(), QString::fromStdString(long_name));
    QVERIFY(name->geometry().right() <= child<QWidget>(&h.main(), "Shape2")->geometry().right());

    // A name of blanks only is listed quoted and opens as itself.
    const auto names = project::list_projects(h.dir / "PROJECTS");
    if (std::find(names.begin(), names.end(), "   ") == names.end())
      QSKIP("this file system takes no folder name of blanks only");
    on_modal([&](QWidget* m) {
      auto* list = child<QListWidget>(m, "ListBox1");
      const auto found = list->findItems("\"   \"", Qt::MatchExactly);
      QCOMPARE(found.size(), 1);
      list->setCurrentItem(found.first());
      click(m, "Btn_OK");
    });
    click(&h.main(), "Btn_Open");
    QCOMPARE(h.state.Active_Project, std::string("   "));
    QVERIFY(name->toolTip().isEmpty());  // a short name needs no tooltip
  }

  // Every grey label text of the main window and the options dialog reaches
  // 4.5:1 against its background; disabled captions look different.
  void greyTextsAreReadable() {
    Harness h;
    h.start();
    const auto contrast = contrast_ratio;
    auto* options = h.windows->soft_options.get();
    int labels = 0;
    for (QWidget* window : {static_cast<QWidget*>(&h.main()), static_cast<QWidget*>(options)}) {
      if (auto* d = qobject_cast<ui::CfDialog*>(window)) d->ensure_built();
      for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isEnabled()) continue;
        l->ensurePolished();
        const QColor fg = l->palette().color(QPalette::Active, l->foregroundRole());
        const QColor bg = window->palette().color(QPalette::Window);
        QVERIFY2(contrast(fg, bg) >= 4.5,
                 qPrintable(QString("%1: %2").arg(l->objectName()).arg(contrast(fg, bg))));
        ++labels;
      }
    }
    QVERIFY(labels > 10);
    auto* update = child<QCheckBox>(options, "CB_Update");
    const QPalette p = update->palette();
    QVERIFY(p.color(QPalette::Disabled, QPalette::WindowText) !=
            p.color(QPalette::Active, QPalette::WindowText));
    QVERIFY(p.color(QPalette::Disabled, QPalette::ButtonText) !=
            p.color(QPalette::Active, QPalette::ButtonText));
  }

  // Message texts reach 4.5:1 against their window; the main window's labels
  // keep their grey.
  void messageTextsAreReadable() {
    ui::install_application_style(*qApp);
    Harness h;
    h.start();
    QMessageBox box(QMessageBox::Critical, "CF40710", "Error! Project not Valid", QMessageBox::Ok,
                    &h.main());
    box.show();
    auto* text = box.findChild<QLabel*>("qt_msgbox_label");
    QVERIFY(text);
    const auto contrast = contrast_ratio;
    const QColor fg = text->palette().color(text->foregroundRole());
    const QColor bg = box.palette().color(box.backgroundRole());
    QVERIFY2(contrast(fg, bg) >= 4.5, qPrintable(QString("contrast %1").arg(contrast(fg, bg))));
    auto* desc = child<QLabel>(&h.main(), "L_SW_Desc");
    desc->ensurePolished();
    QCOMPARE(desc->palette().color(desc->foregroundRole()), ui::kGreyText);
    box.hide();
    qApp->setStyleSheet(QString());
  }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
