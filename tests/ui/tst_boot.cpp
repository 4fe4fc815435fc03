
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

#include "app/settings.h"
#include "support/ui_harness.h"
#include "update/TFBoot.h"
#include "update/fakes.h"
#include "update/icmp_echo.h"
#include "update/updater_launch.h"
#include "update/updater_params.h"

using namespace uitest;
using common::RecordingMessenger;
using testing_support::read_bytes;
using testing_support::write_bytes;
using update_test::answer;
using update_test::silence;
namespace fs = std::filesystem;

namespace {

// Also notes whether a busy cursor was still up when a message was shown.
class CursorNotingMessenger : public RecordingMessenger {
 public:
  int shown_with_busy_cursor = 0;
  void error(const std::string& text) override {
    note();
    RecordingMessenger::error(text);
  }
  void warning(const std::string& text) override {
    note();
    RecordingMessenger::warning(text);
  }

 private:
  void note() {
    if (QApplication::overrideCursor()) ++shown_with_busy_cursor;
  }
};

// The program in a temporary directory with the configuration "Plant" active,
// the update dialog, a scripted converter on a clock that moves only when
// told, and a recording stand-in for the program launcher.
struct Bench {
  Harness h;
  CursorNotingMessenger messages;
  ui::AppContext ctx{h.state, messages, h.file_dialogs, [](const std::string&) {}};
  std::shared_ptr<update_test::FakeClock> clock = std::make_shared<update_test::FakeClock>();
  std::function<update_test::Step(int)> script = [](int) { return answer(); };
  std::shared_ptr<update_test::FakeConverter> converter;
  std::vector<fs::path> launched;
  common::LaunchResult launch_result{true, true, 0, 4242};
  // What the dialog showed while the converter was being asked.
  std::vector<bool> update_enabled_during_test;
  std::vector<bool> busy_cursor_during_test;
  std::vector<QString> progress_during_test;  // text, when its busy bar shows
  QString progress_during_updater;
  std::unique_ptr<ui::TFBoot> dlg;

  explicit Bench(const std::string& remembered_address = "") {
    if (!remembered_address.empty()) {
      app::ConfSettings s;
      s.ipaddress = remembered_address;
      if (!app::write_settings(h.dir.path(), s).ok) qFatal("settings not written");
    }
    // The maker's updater and firmware file in place.
    write_bytes(h.dir / "Ethernet_Update.exe", "updater");
    fs::create_directories(h.dir / "MASTER");
    write_bytes(h.dir / "MASTER" / "Sim40710.sim", "firmware");
    h.start();
    fs::create_directories(h.dir / "PROJECTS" / "Plant" / "bin");
    h.state.set_active_project("Plant");
    converter = std::make_shared<update_test::FakeConverter>(*clock, [this](int n) {
      update_enabled_during_test.push_back(button("Btn_Update")->isEnabled());
      busy_cursor_during_test.push_back(QApplication::overrideCursor() != nullptr);
      progress_during_test.push_back(progress());
      return script(n);
    });
    dlg = std::make_unique<ui::TFBoot>(ctx, &h.main());
    dlg->set_services({converter, clock, [this](const fs::path& p) {
                         launched.push_back(p);
                         progress_during_updater = progress();
                         return launch_result;
                       }});
  }

  QLineEdit* ip(int i) { return child<QLineEdit>(dlg.get(), ("E_IP" + std::to_string(i)).c_str()); }
  QComboBox* options() { return child<QComboBox>(dlg.get(), "CB_Update_Options"); }
  QCheckBox* read_back() { return child<QCheckBox>(dlg.get(), "CB_Update_Option_Read_Back"); }
  QPushButton* button(const char* name) { return child<QPushButton>(dlg.get(), name); }
  QWidget* panel(const char* name) { return child<QWidget>(dlg.get(), name); }
  // The progress line of the dialog as the user sees it: its text, prefixed
  // with "[busy] " while the busy bar runs; empty when hidden.
  QString progress() {
    auto* label = child<QLabel>(dlg.get(), "L_Progress");
    const bool bar = child<QWidget>(dlg.get(), "PB_Progress")->isVisible();
    return (bar ? QStringLiteral("[busy] ") : QString()) +
           (label->isVisible() ? label->text() : QString());
  }
  QStringList fields() { return {ip(1)->text(), ip(2)->text(), ip(3)->text(), ip(4)->text()}; }
  void set_fields(const QStringList& f) {
    for (int i = 0; i < 4; ++i) ip(i + 1)->setText(f[i]);
  }
  void open(int form_type = 1) {
    dlg->Form_Type = form_type;
    dlg->show();
    QApplication::setActiveWindow(dlg.get());
  }
  void reopen(int form_type = 1) {
    dlg->hide();
    open(form_type);
  }
  fs::path parameter_file() const { return h.dir / "Ethernet_Update.xml"; }
  std::string expected_document(const std::string& address, int option, bool read_back_on) const {
    update::UpdaterParams p;
    p.device_address = address;
    p.option = option;
    p.read_back = read_back_on;
    p.dir_master = h.state.Dir_Master;
    p.active_project_dir = h.state.Active_Project_Dir;
    return update::updater_parameter_document(p);
  }
};

// Types `text` key by key into whichever control has the focus.
void type_into_focus(QWidget* window, const QString& text) {
  for (QChar c : text) {
    QWidget* target = window->focusWidget();
    if (!target) qFatal("no focus widget");
    QTest::keyClick(target, c.toLatin1());
  }
}

// The controls that Tab visits, from `start` round to `start` again.
QStringList tab_walk(QWidget* start) {
  QStringList names;
  QWidget* w = start;
  do {
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      names << w->objectName();
    w = w->nextInFocusChain();
  } while (w != start && names.size() < 50);
  return names;
}

}  // namespace

class BootTest : public QObject {
  Q_OBJECT
 private slots:
  void textsAreAppliedOnEveryShowing() {
    Bench b;
    b.open();
    QCOMPARE(b.dlg->windowTitle(), QString("Update Device by Ethernet (UDP)"));
    QCOMPARE(label_text(b.dlg.get(), "L_SW_Desc"),
             QString("Update Device Using the Ethernet Port"));
    QCOMPARE(label_text(b.dlg.get(), "L_SW_Code"), QString("CF40710"));
    QCOMPARE(label_text(b.dlg.get(), "L_IP_Address"), QString("Insert the IP Address of Device"));
    QCOMPARE(b.ip(3)->toolTip(), QString("Insert third byte of IP Address"));
    QCOMPARE(b.button("Btn_Update")->text(), QString("Execute Update Firmware"));
    QCOMPARE(b.button("Btn_Cancel")->toolTip(), QString("Exit without to do the Update"));
    QCOMPARE(b.read_back()->text(), QString("Read Back"));

    // A language change while the dialog is closed shows at the next opening,
    // without any re-labelling call in between.
    b.dlg->hide();
    b.h.state.Lang_Table.apply_text(
        "STR1002 =Aggiorna via Ethernet\nSTR1016 =Solo firmware\nSTR1020 =Esegui\n");
    QCOMPARE(b.button("Btn_Update")->text(), QString("Execute Update Firmware"));
    b.open();
    QCOMPARE(b.dlg->windowTitle(), QString("Aggiorna via Ethernet"));
    QCOMPARE(b.button("Btn_Update")->text(), QString("Esegui"));
    QCOMPARE(b.options()->count(), 3);
    QCOMPARE(b.options()->itemText(1), QString("Solo firmware"));

    // Titles by mode.
    const struct {
      int form_type;
      const char* title;
      const char* subtitle;
    } modes[] = {{0, "Update Device by Serial", "Update Device Using the Serial Port"},
                 {2, "Update Device by USB", "Update Device Using the USB Port"}};
    for (const auto& m : modes) {
      b.reopen(m.form_type);
      QCOMPARE(b.dlg->windowTitle(), QString(m.title));
      QCOMPARE(label_text(b.dlg.get(), "L_SW_Desc"), QString(m.subtitle));
    }
  }

  void panelsSizesAndTabOrderByMode() {
    Bench b;
    b.open(1);
    QCOMPARE(b.dlg->size(), QSize(449, 230));
    QCOMPARE(b.panel("P_Title")->geometry(), QRect(0, 0, 449, 69));
    QCOMPARE(b.panel("P_IP_Address")->geometry(), QRect(0, 69, 449, 49));
    QCOMPARE(b.panel("P_Options")->geometry(), QRect(0, 118, 449, 72));
    QCOMPARE(b.panel("P_Button")->geometry(), QRect(0, 190, 449, 40));
    QVERIFY(b.panel("P_Serial")->isHidden());
    QVERIFY(b.panel("P_Eth_Search")->isHidden());
    QCOMPARE(b.dlg->focusWidget(), b.ip(1));
    QCOMPARE(tab_walk(b.ip(1)),
             QStringList({"E_IP1", "E_IP2", "E_IP3", "E_IP4", "CB_Update_Options",
                          "CB_Update_Option_Read_Back", "Btn_Update", "Btn_Cancel"}));

    b.reopen(0);
    QCOMPARE(b.dlg->size(), QSize(449, 232));
    QCOMPARE(b.panel("P_Serial")->geometry(), QRect(0, 69, 449, 51));
    QCOMPARE(b.panel("P_Options")->geometry(), QRect(0, 120, 449, 72));
    QCOMPARE(b.panel("P_Button")->geometry(), QRect(0, 192, 449, 40));
    QVERIFY(b.panel("P_IP_Address")->isHidden());
    auto* port = child<QComboBox>(b.dlg.get(), "CB_COM_Port");
    QCOMPARE(b.dlg->focusWidget(), port);
    QCOMPARE(tab_walk(port),
             QStringList({"CB_COM_Port", "Btn_COM_List", "CB_Update_Options",
                          "CB_Update_Option_Read_Back", "Btn_Update", "Btn_Cancel"}));

    // USB: titles only, nothing to start.
    b.reopen(2);
    QCOMPARE(b.dlg->size(), QSize(449, 109));
    QVERIFY(b.panel("P_IP_Address")->isHidden());
    QVERIFY(b.panel("P_Serial")->isHidden());
    QVERIFY(!b.button("Btn_Update")->isEnabled());

    // Back to network: the layout follows the mode again.
    b.reopen(1);
    QCOMPARE(b.dlg->size(), QSize(449, 230));
    QVERIFY(b.button("Btn_Update")->isEnabled());
    QCOMPARE(b.dlg->focusWidget(), b.ip(1));
    QCOMPARE(tab_walk(b.ip(1)),
             QStringList({"E_IP1", "E_IP2", "E_IP3", "E_IP4", "CB_Update_Options",
                          "CB_Update_Option_Read_Back", "Btn_Update", "Btn_Cancel"}));
  }

  void rememberedAddressFillsTheFields() {
    // Read from the settings file at start.
    Bench b("10.0.0.7");
    QCOMPARE(b.fields(), QStringList({"0", "0", "0", "0"}));  // before the first showing
    b.open();
    QCOMPARE(b.fields(), QStringList({"10", "0", "0", "7"}));
    QVERIFY(b.ip(1)->hasSelectedText());

    // A remembered text that fails the check leaves the fields as they are.
    b.set_fields({"172", "16", "0", "1"});
    for (const char* bad : {"10.0.0.300", "10.0.0", "", "a.b.c.d"}) {
      b.h.state.Conf_Settings.ipaddress = bad;
      b.reopen();
      QCOMPARE(b.fields(), QStringList({"172", "16", "0", "1"}));
    }
    b.h.state.Conf_Settings.ipaddress = " 192 . 168.2.205";
    b.reopen();
    QCOMPARE(b.fields(), QStringList({"192", "168", "2", "205"}));
  }

  void dotKeyWalksTheFourFields() {
    Bench b;
    b.open();
    QCOMPARE(b.dlg->focusWidget(), b.ip(1));
    type_into_focus(b.dlg.get(), "192.168.1.10");
    QCOMPARE(b.fields(), QStringList({"192", "168", "1", "10"}));
    QCOMPARE(b.dlg->focusWidget(), b.ip(4));
    // In the last field a dot does nothing at all.
    type_into_focus(b.dlg.get(), ".");
    QCOMPARE(b.ip(4)->text(), QString("10"));
    QCOMPARE(b.dlg->focusWidget(), b.ip(4));
    // Other keys pass unfiltered.
    type_into_focus(b.dlg.get(), "x-");
    QCOMPARE(b.ip(4)->text(), QString("10x-"));

    // A field that cannot take focus stops the walk; the dot is still swallowed.
    b.ip(3)->setEnabled(false);
    b.ip(2)->setFocus();
    b.ip(2)->setText("16");
    b.ip(2)->end(false);
    type_into_focus(b.dlg.get(), ".8");
    QCOMPARE(b.dlg->focusWidget(), b.ip(2));
    QCOMPARE(b.ip(2)->text(), QString("168"));
  }

  void choicesAreRememberedOnlyWhenAnUpdateStarts() {
    Bench b;
    using Shown = std::pair<int, bool>;
    // Each opening notes what the dialog shows, changes the controls, presses
    // `press` (if any) and closes with Cancel; checks follow the run.
    const auto opening = [&b](int option, bool read_back, const char* press, Shown& shown) {
      on_modal([&b, option, read_back, press, &shown](QWidget* m) {
        shown = {b.options()->currentIndex(), b.read_back()->isChecked()};
        b.options()->setCurrentIndex(option);
        b.read_back()->setChecked(read_back);
        if (press) click(m, press);
        b.options()->setCurrentIndex(0);  // changed after the update: not remembered
        b.read_back()->setChecked(true);
        if (m->isVisible()) click(m, "Btn_Cancel");
      });
      return b.dlg->run();
    };
    Shown shown;

    // Change the controls, then Cancel: the remembered values stay.
    QCOMPARE(opening(2, false, nullptr, shown), int(QDialog::Rejected));
    QCOMPARE(shown, Shown(0, true));
    QCOMPARE(b.h.state.update_option, 0);
    QVERIFY(b.h.state.update_read_back);

    // A failed reachability test keeps them too.
    b.script = [](int) { return silence(); };
    opening(1, false, "Btn_Update", shown);
    QCOMPARE(shown, Shown(0, true));
    QCOMPARE(b.messages.texts(), std::vector<std::string>{"Device Not Found!"});
    QCOMPARE(b.h.state.update_option, 0);
    QVERIFY(b.h.state.update_read_back);

    // A started update remembers them.
    b.script = [](int) { return answer(); };
    opening(1, false, "Btn_Update", shown);
    QCOMPARE(shown, Shown(0, true));
    QCOMPARE(b.launched.size(), size_t(1));
    QCOMPARE(b.h.state.update_option, 1);
    QVERIFY(!b.h.state.update_read_back);

    // The next opening shows them, however the controls were left.
    opening(2, true, nullptr, shown);
    QCOMPARE(shown, Shown(1, false));
  }

  void executeWithAnAnsweringConverter() {
    Bench b;
    b.open();
    b.set_fields({"10", "0", "0", "7"});
    b.options()->setCurrentIndex(2);
    b.read_back()->setChecked(false);
    click(b.dlg.get(), "Btn_Update");

    QVERIFY(b.messages.log.empty());
    QCOMPARE(read_bytes(b.parameter_file()), b.expected_document("10.0.0.7", 2, false));
    QCOMPARE(b.launched, std::vector<fs::path>{b.h.dir / "Ethernet_Update.exe"});
    QCOMPARE(b.converter->calls.size(), size_t(2));
    QCOMPARE(b.converter->calls[0].target, std::string("10.0.0.7"));
    QCOMPARE(b.h.state.Conf_Settings.ipaddress, std::string("10.0.0.7"));
    // Busy while asking, ready again afterwards.
    QCOMPARE(b.update_enabled_during_test, std::vector<bool>({false, false}));
    QCOMPARE(b.busy_cursor_during_test, std::vector<bool>({true, true}));
    // The dialog says what runs, and how it ended.
    const QString checking =
        QStringLiteral("[busy] Checking the device at 10.0.0.7") + QChar(0x2026);
    QCOMPARE(b.progress_during_test, std::vector<QString>({checking, checking}));
    QCOMPARE(
        b.progress_during_updater,
        QString("[busy] The device answers. The updater is running; please wait until it ends."));
    QCOMPARE(b.progress(), QString("The updater has ended."));
    QVERIFY(b.button("Btn_Update")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(b.dlg->isVisible());

    // The remembered address is saved at the end of the run.
    b.h.main().close();
    QCOMPARE(app::read_settings(b.h.dir.path()).ipaddress, std::string("10.0.0.7"));
  }

  void executeWithASilentConverter() {
    Bench b;
    b.script = [](int) { return silence(); };
    b.open();
    b.set_fields({"10", "0", "0", "8"});
    click(b.dlg.get(), "Btn_Update");
    QCOMPARE(b.messages.texts(), std::vector<std::string>{"Device Not Found!"});
    QCOMPARE(b.messages.log[0].kind, RecordingMessenger::Entry::Kind::Warning);
    QCOMPARE(b.messages.shown_with_busy_cursor, 0);
    QVERIFY(b.converter->calls.size() > 10);  // about five seconds of attempts
    QVERIFY(!fs::exists(b.parameter_file()));
    QVERIFY(b.launched.empty());
    QCOMPARE(b.h.state.Conf_Settings.ipaddress, std::string("192.168.2.205"));
    QVERIFY(b.button("Btn_Update")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(b.progress_during_test.front(),
             QStringLiteral("[busy] Checking the device at 10.0.0.8") + QChar(0x2026));
    QCOMPARE(b.progress(), QString("The device does not answer."));
    // The next opening starts without the old verdict.
    b.reopen();
    QCOMPARE(b.progress(), QString());
  }

  void updaterThatCannotBeStartedIsReported() {
    // Refused by the launcher.
    Bench b;
    b.launch_result = common::LaunchResult{};
    b.open();
    b.set_fields({"10", "0", "0", "7"});
    click(b.dlg.get(), "Btn_Update");
    const std::string expected = "Error! The update program could not be started: " +
                                 (b.h.dir / "Ethernet_Update.exe").string();
    QCOMPARE(b.messages.texts(), std::vector<std::string>{expected});
    QCOMPARE(b.messages.log[0].kind, RecordingMessenger::Entry::Kind::Error);
    QCOMPARE(b.messages.shown_with_busy_cursor, 0);
    QVERIFY(fs::exists(b.parameter_file()));
    QVERIFY(b.dlg->isVisible());

    // The real launcher with an updater beside the program that is no program.
    Bench r;
    r.dlg->set_services({r.converter, r.clock, {}});
    r.open();
    r.set_fields({"10", "0", "0", "7"});
    click(r.dlg.get(), "Btn_Update");
    QCOMPARE(r.messages.texts(),
             std::vector<std::string>{"Error! The update program could not be started: " +
                                      (r.h.dir / "Ethernet_Update.exe").string()});
  }

  void parameterFileThatCannotBeWrittenIsReported() {
    Bench b;
    // A directory stands where the parameter file goes: it cannot be replaced.
    fs::create_directories(b.parameter_file() / "keep");
    b.open();
    click(b.dlg.get(), "Btn_Update");
    QCOMPARE(b.messages.log.size(), size_t(1));
    QCOMPARE(b.messages.log[0].kind, RecordingMessenger::Entry::Kind::Error);
    QVERIFY(b.messages.log[0].text.rfind(
                "Error! The file could not be written: " + b.parameter_file().string(), 0) == 0);
    QVERIFY(b.launched.empty());
  }

  void missingMakersFilesAreNamedBeforeTheTest() {
    const std::string lead =
        "Error! A file the update needs is missing. It comes from the maker of the device and "
        "belongs here: ";
    const struct {
      const char* remove;  // below the program folder
      int option;
    } cases[] = {
        {"Ethernet_Update.exe", 2}, {"MASTER/Sim40710.sim", 0}, {"MASTER/Sim40710.sim", 1}};
    for (const auto& c : cases) {
      Bench b;
      const fs::path missing = (b.h.dir / c.remove).make_preferred();
      fs::remove(missing);
      b.open();
      b.set_fields({"10", "0", "0", "7"});
      b.options()->setCurrentIndex(c.option);
      click(b.dlg.get(), "Btn_Update");
      QCOMPARE(b.messages.texts(), std::vector<std::string>{lead + missing.string()});
      QCOMPARE(b.messages.log[0].kind, RecordingMessenger::Entry::Kind::Error);
      QCOMPARE(b.messages.shown_with_busy_cursor, 0);
      // Before the reachability test and before the parameter file.
      QVERIFY(b.converter->calls.empty());
      QVERIFY(!fs::exists(b.parameter_file()));
      QVERIFY(b.launched.empty());
      QVERIFY(b.button("Btn_Update")->isEnabled());
      QVERIFY(b.dlg->isVisible());
    }
    // The firmware file is not needed for the configuration alone.
    Bench b;
    fs::remove(b.h.dir / "MASTER" / "Sim40710.sim");
    b.open();
    b.set_fields({"10", "0", "0", "7"});
    b.options()->setCurrentIndex(2);
    click(b.dlg.get(), "Btn_Update");
    QVERIFY(b.messages.log.empty());
    QCOMPARE(b.launched.size(), size_t(1));
  }

  void echoSocketNotPermittedSaysHowToAllowIt() {
    Bench b;
    b.script = [](int) { return update_test::not_permitted(); };
    b.open();
    b.set_fields({"10", "0", "0", "7"});
    click(b.dlg.get(), "Btn_Update");
    QCOMPARE(b.messages.log.size(), size_t(1));
    QCOMPARE(b.messages.log[0].kind, RecordingMessenger::Entry::Kind::Error);
    const std::string& text = b.messages.log[0].text;
    QCOMPARE(text, b.h.state.text(1120));
    // Not the address message: the address is fine; the two ways to allow it are named.
    QVERIFY(text != b.h.state.text(1037));
    QVERIFY(text.find("net.ipv4.ping_group_range") != std::string::npos);
    QVERIFY(text.find("cap_net_raw") != std::string::npos);
    QVERIFY(!fs::exists(b.parameter_file()));
    QVERIFY(b.launched.empty());
  }

  void clicksWhileTheUpdateRunsAreDropped() {
    Bench b;
    // A real child process as the updater: it notes each run beside itself.
    const fs::path updater = b.h.dir / "Ethernet_Update.exe";
    QVERIFY(install_updater(updater, "#!/bin/sh\necho run >> \"$(dirname \"$0\")/runs.txt\"\n"));
    QPushButton* update_button = b.button("Btn_Update");
    bool impatient = true;
    // What the user does while the update runs: a click and a double click on
    // Execute Update Firmware, and Space on whatever has the focus. They wait
    // in the queue as the window system's input does while nothing is processed.
    auto press_again = [&] {
      if (!impatient) return;
      const QPointF at = QRectF(update_button->rect()).center();
      const QPointF global = update_button->mapToGlobal(at);
      const std::pair<QEvent::Type, Qt::MouseButtons> sequence[] = {
          {QEvent::MouseButtonPress, Qt::LeftButton},
          {QEvent::MouseButtonRelease, Qt::NoButton},
          {QEvent::MouseButtonPress, Qt::LeftButton},
          {QEvent::MouseButtonRelease, Qt::NoButton},
          {QEvent::MouseButtonDblClick, Qt::LeftButton},
          {QEvent::MouseButtonRelease, Qt::NoButton}};
      for (const auto& [type, buttons] : sequence)
        QCoreApplication::postEvent(update_button, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                                   buttons, Qt::NoModifier));
      if (QWidget* focus = QApplication::focusWidget()) {
        QCoreApplication::postEvent(
            focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
        QCoreApplication::postEvent(
            focus, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
      }
    };
    int launches = 0;
    b.script = [&](int n) {
      if (n == 1) press_again();  // during the reachability test
      return answer();
    };
    b.dlg->set_services({b.converter, b.clock, [&](const fs::path& p) {
                           ++launches;
                           press_again();  // during the updater's run
                           return update::launch_updater(p);
                         }});
    b.open();
    b.set_fields({"127", "0", "0", "1"});
    update_button->setFocus();
    click(b.dlg.get(), "Btn_Update");
    impatient = false;
    QTest::qWait(50);
    QCoreApplication::processEvents();

    QCOMPARE(read_bytes(b.h.dir / "runs.txt"), std::string("run\n"));
    QCOMPARE(launches, 1);
    QCOMPARE(b.converter->calls.size(), size_t(2));  // one reachability test
    QVERIFY(b.messages.log.empty());
    QVERIFY(b.dlg->isVisible());  // Space did not land on Btn_Cancel
    QVERIFY(update_button->isEnabled());
    QCOMPARE(b.dlg->focusWidget(), update_button);

    // A press after the update has ended is the user's next update.
    click(b.dlg.get(), "Btn_Update");
    QCOMPARE(read_bytes(b.h.dir / "runs.txt"), std::string("run\nrun\n"));
  }

  void unwritableBankFileRefusesOnlyTheConfiguration() {
    Bench b;
    // Bank 1 cannot be replaced: a directory stands where the file goes.
    const fs::path bin = b.h.dir / "PROJECTS" / "Plant" / "bin";
    fs::create_directories(bin / "bank1.bin" / "keep");
    ui::TFBoot& boot = *b.h.windows->boot;
    boot.set_services({b.converter, b.clock, [&b](const fs::path& p) {
                         b.launched.push_back(p);
                         return b.launch_result;
                       }});
    bool opened = false;
    std::vector<std::vector<std::string>> shown;  // messages after each press
    std::vector<std::size_t> asked, started;      // echo requests and updater starts so far
    on_modal([&](QWidget* m) {
      opened = m == &boot;
      for (int i = 0; i < 4; ++i)
        child<QLineEdit>(m, ("E_IP" + std::to_string(i + 1)).c_str())
            ->setText(QStringList({"10", "0", "0", "7"})[i]);
      for (int option : {0, 2, 1}) {
        child<QComboBox>(m, "CB_Update_Options")->setCurrentIndex(option);
        click(m, "Btn_Update");
        shown.push_back(b.h.messages.texts());
        asked.push_back(b.converter->calls.size());
        started.push_back(b.launched.size());
      }
      click(m, "Btn_Cancel");
    });
    b.h.main().show();
    click(&b.h.main(), "Btn_CreateBin");

    QVERIFY(opened);
    QCOMPARE(shown.size(), size_t(3));
    const std::string refusal =
        "Error! The file could not be written: " + (bin / "bank1.bin").string();
    // Update Device said at once that the bank file could not be written.
    QVERIFY2(shown[0][0].rfind(refusal, 0) == 0, shown[0][0].c_str());
    // Firmware + Configuration and Configuration: refused, nothing asked or started.
    QCOMPARE(shown[0].size(), size_t(2));
    QVERIFY2(shown[0][1].rfind(refusal, 0) == 0, shown[0][1].c_str());
    QCOMPARE(shown[1].size(), size_t(3));
    QVERIFY2(shown[1][2].rfind(refusal, 0) == 0, shown[1][2].c_str());
    QCOMPARE(asked[1], size_t(0));
    QCOMPARE(started[1], size_t(0));
    // Firmware alone: tested, parameter file written, updater started.
    QCOMPARE(shown[2].size(), size_t(3));
    QCOMPARE(asked[2], size_t(2));
    QCOMPARE(started[2], size_t(1));
    QCOMPARE(read_bytes(b.parameter_file()), b.expected_document("10.0.0.7", 1, true));
  }

  void closingTheDialogStopsTheTest() {
    Bench b;
    b.script = [&b](int) {
      // The user closes the window while the converter is being asked.
      QTimer::singleShot(0, b.dlg.get(), [&b] { b.dlg->close(); });
      return silence();
    };
    on_modal([&](QWidget* m) { click(m, "Btn_Update"); });
    QCOMPARE(b.dlg->run(), int(QDialog::Rejected));
    QCOMPARE(b.converter->calls.size(), size_t(1));
    QVERIFY(b.messages.log.empty());
    QVERIFY(!fs::exists(b.parameter_file()));
    QVERIFY(b.launched.empty());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(b.button("Btn_Update")->isEnabled());
  }

  void serialModeListsPortsAndOnlyRemembersChoices() {
#ifdef _WIN32
    QSKIP(
        "lists ports from /dev and /sys; Windows tries COM1 to COM256 (the core's serial port "
        "test)");
#endif
    Bench b;
    const fs::path dev = b.h.dir / "dev", sys = b.h.dir / "sys";
    fs::create_directories(dev);
    for (const char* n : {"ttyUSB0", "ttyS0"}) {
      write_bytes(dev / n, "");
      fs::create_directories(sys / n);
      fs::create_directory_symlink(sys, sys / n / "device");
    }
    b.dlg->set_serial_probe_dirs({dev, sys});
    b.open(0);
    auto* port = child<QComboBox>(b.dlg.get(), "CB_COM_Port");
    QCOMPARE(port->count(), 2);
    QCOMPARE(port->itemText(0), QString("ttyS0"));
    QCOMPARE(port->itemText(1), QString("ttyUSB0"));
    QCOMPARE(port->currentIndex(), 0);
    QCOMPARE(port->currentData().toString(), QString::fromStdString((dev / "ttyS0").string()));

    write_bytes(dev / "ttyACM0", "");
    fs::create_directories(sys / "ttyACM0");
    fs::create_directory_symlink(sys, sys / "ttyACM0" / "device");
    port->setCurrentIndex(1);
    click(b.dlg.get(), "Btn_COM_List");
    QCOMPARE(port->count(), 3);
    QCOMPARE(port->itemText(2), QString("ttyACM0"));
    QCOMPARE(port->currentIndex(), 0);

    b.options()->setCurrentIndex(2);
    b.read_back()->setChecked(false);
    click(b.dlg.get(), "Btn_Update");
    QCOMPARE(b.h.state.update_option, 2);
    QVERIFY(!b.h.state.update_read_back);
    QVERIFY(b.converter->calls.empty());
    QVERIFY(!fs::exists(b.parameter_file()));
    QVERIFY(b.launched.empty());
    QVERIFY(b.messages.log.empty());
  }

  void realEchoOnLoopbackAndRealUpdater() {
    {
      update::IcmpEchoClient probe;
      const update::EchoResult r = probe.echo("127.0.0.1", "127.0.0.1", 0);
      if (r.status == update::EchoResult::Status::Error)
        QSKIP(("no ICMP socket may be opened here: " + r.error).c_str());
    }
    Bench b;
    // The stand-in updater: records its arguments and the parameter file it finds beside it.
    const fs::path updater = b.h.dir / "Ethernet_Update.exe";
    QVERIFY(install_updater(updater,
                            "#!/bin/sh\n"
                            "cd \"$(dirname \"$0\")\" || exit 1\n"
                            "echo \"$#\" > updater_args.txt\n"
                            "cp Ethernet_Update.xml updater_saw.xml\n"));
    b.dlg->set_services({});  // everything real
    b.open();
    b.set_fields({"127", "0", "0", "1"});
    b.options()->setCurrentIndex(0);
    b.read_back()->setChecked(true);
    click(b.dlg.get(), "Btn_Update");

    QVERIFY(b.messages.log.empty());
    QCOMPARE(read_bytes(b.h.dir / "updater_args.txt"), std::string("0\n"));
    QCOMPARE(read_bytes(b.h.dir / "updater_saw.xml"), b.expected_document("127.0.0.1", 0, true));
    QCOMPARE(read_bytes(b.parameter_file()), b.expected_document("127.0.0.1", 0, true));
    QCOMPARE(b.h.state.Conf_Settings.ipaddress, std::string("127.0.0.1"));
    QVERIFY(b.converter->calls.empty());
  }
};

QTEST_MAIN(BootTest)
#include "tst_boot.moc"
