/*
 * Drives the PROFINET file-name dialog and the description-file writer buttons of the main window
 * offscreen. It checks the composed name, the refusal of characters a file name cannot hold, the
 * overwrite question, and the errors raised when the project or the parameter file is missing. The
 * Project fixture pins the clock and the time zone, writes settings that name an active project,
 * and only then starts the harness, so the date part of every expected name is literal. Tests
 * queue answers for the recording messenger and the file dialogs, and register on_modal actions
 * before the call that shows a dialog.
 */
#include <QLineEdit>
#include <QtTest>
#include <cstdlib>

#include "descfiles/TFProfinetFileName.h"
#include "app/settings.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;
using Answer = common::Messenger::Answer;
using Kind = common::RecordingMessenger::Entry::Kind;

namespace {

// The name the writer proposes and writes when the user part typed is "x": the fixed parts, then
// "_x", then the date taken from the pinned epoch.
const char* const kName = "GSDML-V2.31-Velmor-GW40810_x-20240115.xml";

// A program with an active configuration "P", started on 15 January 2024.
struct Project : Harness {
  // TZ is set and tzset called before start, so the epoch turns into the same calendar date on
  // every machine. SOURCE_DATE_EPOCH is removed right after start, yet later names still carry
  // that date, so the program takes it during start.
  Project() {
    qputenv("TZ", "UTC");
    ::tzset();
    qputenv("SOURCE_DATE_EPOCH", "1705331229");
    // The project tree must exist before the settings name P as the active project.
    fs::create_directories(dir / "PROJECTS" / "P" / "bin");
    app::ConfSettings s;
    s.Active_Project = "P";
    // Written into the harness directory before start, so the program comes up with P already
    // active.
    app::write_settings(dir.path(), s);
    start();
    qunsetenv("SOURCE_DATE_EPOCH");
  }
  // The folder where the save dialog proposes the file and where the writers put their output.
  fs::path project() const { return dir / "PROJECTS" / "P"; }
  ui::TFProfinetFileName& name_dialog() { return *main().profinet_file_name(); }
  // Presses a dormant button; it is hidden, so it is clicked programmatically.
  void press(const char* button) { child<QPushButton>(&main(), button)->click(); }
};

// Clearing first lets one dialog be reused across cases; keyClicks sends real key events, as a
// user's typing would.
void type_user_part(QWidget* m, const QString& text) {
  auto* e = child<QLineEdit>(m, "E_XML_User");
  e->clear();
  QTest::keyClicks(e, text);
}

}  // namespace

class DescfilesTest : public QObject {
  Q_OBJECT
 private slots:
  void nameDialogComposesTheName() {
    Project h;
    ui::TFProfinetFileName& d = h.name_dialog();
    QCOMPARE(d.size(), QSize(540, 205));
    QCOMPARE(d.windowTitle(), QString("PROFINET XML File Name"));
    QCOMPARE(label_text(&d, "L_SW_Code"), QString("CF40710"));
    QCOMPARE(label_text(&d, "L_SW_Desc"), QString("Create the PROFINET XML GSD File"));
    QCOMPARE(label_text(&d, "L_XML_Fix1"), QString("GSDML-V2.31-Velmor-GW40810"));
    QCOMPARE(label_text(&d, "L_XML_Fix2"), QString("-20240115.xml"));
    QCOMPARE(child<QLineEdit>(&d, "E_XML_User")->toolTip(),
             QString("Insert here the User part of GSDML file"));
    // A blank or whitespace-only user part yields a name with no underscore, and a leading
    // underscore the user types is not doubled: "_abc" gives the same name as "abc".
    const struct {
      QString typed;
      const char* name;
    } cases[] = {{"", "GSDML-V2.31-Velmor-GW40810-20240115.xml"},
                 {"  ", "GSDML-V2.31-Velmor-GW40810-20240115.xml"},
                 {"abc", "GSDML-V2.31-Velmor-GW40810_abc-20240115.xml"},
                 {"_abc", "GSDML-V2.31-Velmor-GW40810_abc-20240115.xml"}};
    for (const auto& c : cases) {
      on_modal([&](QWidget* m) {
        type_user_part(m, c.typed);
        click(m, "Btn_OK");
      });
      // Each pass reopens the same dialog; OK with an acceptable part accepts it and leaves the
      // composed name in Name_File_XML.
      QCOMPARE(d.run(), int(QDialog::Accepted));
      QCOMPARE(QString::fromStdString(d.Name_File_XML), QString(c.name));
    }
    on_modal([](QWidget* m) { click(m, "Btn_Cancel"); });
    QCOMPARE(d.run(), int(QDialog::Rejected));
  }

  // A user part with a character no file name holds keeps the dialog open
  // with a message naming the character.
  void nameDialogRefusesCharactersNoFileNameHolds() {
    Project h;
    ui::TFProfinetFileName& d = h.name_dialog();
    const struct {
      QString typed;
      const char* shown;
    } cases[] = {{"Line 7/Press", "\"/\""},
                 {"a\\b", "\"\\\""},
                 {"c:", "\":\""},
                 {"*", "\"*\""},
                 {"?x", "\"?\""},
                 {"\"q\"", "\"\"\""},
                 {"<", "\"<\""},
                 {">", "\">\""},
                 {"|", "\"|\""},
                 {"a\nb", "code 10"},
                 {"\t", "code 9"}};
    for (const auto& c : cases) {
      // Cleared on every case so that texts() holds only this case's single message.
      h.messages.log.clear();
      on_modal([&](QWidget* m) {
        // setText puts the whole string in at once, control characters included; the second OK
        // with a valid part only succeeds because the first OK left the dialog open.
        child<QLineEdit>(m, "E_XML_User")->setText(c.typed);
        click(m, "Btn_OK");
        child<QLineEdit>(m, "E_XML_User")->setText("Line 7 Press");
        click(m, "Btn_OK");
      });
      QCOMPARE(d.run(), int(QDialog::Accepted));
      QCOMPARE(h.messages.texts(),
               std::vector<std::string>{"Error! The user part of the file name holds a character "
                                        "that a file name cannot hold: " +
                                        std::string(c.shown)});
      QCOMPARE(h.messages.log[0].kind, Kind::Error);
      QCOMPARE(QString::fromStdString(d.Name_File_XML),
               QString("GSDML-V2.31-Velmor-GW40810_Line 7 Press-20240115.xml"));
    }
  }

  void profinetButtonSavesWithItsOverwriteQuestion() {
    Project h;
    const fs::path target = h.project() / kName;
    auto run = [&](std::optional<Answer> answer) {
      // The save dialog's answer names typed.xml, yet the checks below find the output at kName
      // and nothing at typed.xml.
      h.file_dialogs.answers.push_back((h.project() / "typed.xml").string());
      // A question answer is queued only when the target already exists; for a new file the log
      // must stay empty.
      if (answer) h.messages.answers.push_back(*answer);
      on_modal([](QWidget* m) {
        type_user_part(m, "x");
        click(m, "Btn_OK");
      });
      h.press("Btn_PROFINET_XML");
    };
    run(std::nullopt);  // new file: no question
    QVERIFY(h.messages.log.empty());
    // The recorded request holds the dialog kind, the proposed path inside the project, the filter
    // and the default name.
    QCOMPARE(h.file_dialogs.asked.back(),
             "save||" + (h.project() / kName).string() + "|PROFINET XML (*.xml)|" + kName + "|");
    // rfind at position 0 is a prefix test: the file must open with the ISO-8859-1 declaration
    // ended by CR LF.
    QVERIFY(testing_support::read_bytes(target).rfind(
                "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n", 0) == 0);
    QVERIFY(!fs::exists(h.project() / "typed.xml"));

    // A file that already exists triggers the Yes/No question; answering No must leave "keep"
    // untouched.
    testing_support::write_bytes(target, "keep");
    run(Answer::No);
    QCOMPARE(h.messages.log.size(), size_t(1));
    QCOMPARE(h.messages.log[0].kind, Kind::YesNo);
    QCOMPARE(QString::fromStdString(h.messages.log[0].text),
             QString("File already exists! Do you want to overwrite the file?"));
    QCOMPARE(testing_support::read_bytes(target), std::string("keep"));

    run(Answer::Yes);
    // The log is never cleared between runs, so two entries mean exactly one new question.
    QCOMPARE(h.messages.log.size(), size_t(2));
    QVERIFY(testing_support::read_bytes(target) != "keep");
  }

  // Without ParGen.xml in the project, the GSD button stops with an error before any file dialog
  // opens.
  void gsdButtonNeedsTheParameterFile() {
    Project h;
    h.press("Btn_PROFIBUS_GSD");
    QCOMPARE(
        h.messages.texts(),
        std::vector<std::string>{
            "Error! Please set the Set Communication Parameter before to create the GSD file"});
    QVERIFY(h.file_dialogs.asked.empty());
  }

  void writerButtonsRunTheirWriters() {
    Project h;
    testing_support::write_bytes(h.project() / "ParGen.xml", "<Par_Gen/>");
    const struct {
      const char* button;
      const char* chosen;
      const char* written;
    } cases[] = {{"Btn_PROFIBUS_GSD", "a", "a.gsd"},
                 {"Btn_SNMP_MIB", "b", "b.mib"},
                 {"Btn_BACnet_EDE_File", "c", "c.csv"},
                 {"Btn_CANopen_EDS", "d", "d.eds"}};
    for (const auto& c : cases) {
      // The chosen name carries no extension; each writer appends its own, for example "b" becomes
      // "b.mib".
      h.file_dialogs.answers.push_back((h.project() / c.chosen).string());
      h.press(c.button);
      QVERIFY2(fs::exists(h.project() / c.written), c.written);
    }
    QVERIFY(h.messages.log.empty());
  }

  void writersNeedAnActiveProject() {
    // A bare Harness writes no settings, so no project is active and the writer fails before
    // asking for a file.
    Harness h;
    h.start();
    h.main().findChild<QPushButton*>("Btn_SNMP_MIB")->click();
    QCOMPARE(h.messages.texts(), std::vector<std::string>{"Error! Project not Valid"});
    QVERIFY(h.file_dialogs.asked.empty());
  }
};

QTEST_MAIN(DescfilesTest)
#include "tst_descfiles.moc"
