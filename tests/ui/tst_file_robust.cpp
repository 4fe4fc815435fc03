// The dialogs over hand-edited or hostile project files: a file the strict
// XML check refuses, or one that exists but cannot be read, keeps the dialog
// shut with a message naming the file, and the file is never rewritten.
#include <QPointer>
#include <QtTest>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "params/TFParGen.h"
#include "modules/TFEtherNetIP_Master_Access.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

struct Project : Harness {
  Project() {
    fs::create_directories(dir / "PROJECTS" / "P" / "bin");
    app::ConfSettings s;
    s.Active_Project = "P";
    app::write_settings(dir.path(), s);
    start();
  }
  fs::path project() const { return dir / "PROJECTS" / "P"; }
};

// A blocking read ends the program after `seconds` instead of hanging it
// (0: no more). Windows has no such alarm; ctest's timeout ends a hang there.
void watchdog(unsigned seconds) {
#ifndef _WIN32
  ::alarm(seconds);
#else
  (void)seconds;
#endif
}

// A file that exists but cannot be read as one: a FIFO, or on Windows (no
// FIFOs there) a folder in its place. Returns the reason the program gives.
std::string make_unreadable(const fs::path& file) {
#ifdef _WIN32
  fs::create_directory(file);
  return "it is a directory";
#else
  if (::mkfifo(file.c_str(), 0644) != 0) return "no FIFO made";
  return "it is not a regular file";
#endif
}

}  // namespace

class FileRobustTest : public QObject {
  Q_OBJECT
 private slots:
  void malformedFileKeepsTheDialogShut_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("position");
    QTest::newRow("two roots") << QByteArray("<Par_Gen/><Par_Gen/>") << "(line 1, column 11): ";
    QTest::newRow("text after root") << QByteArray("<Par_Gen/>junk") << "(line 1, column 11): ";
    QTest::newRow("late declaration")
        << QByteArray("<!--x--><?xml version=\"1.0\"?><Par_Gen/>") << "(line 1, column 9): ";
    QTest::newRow("bare &")
        << QByteArray("<Par_Gen><MODBUS_SLAVE_IDDEVICE>A & B</MODBUS_SLAVE_IDDEVICE></Par_Gen>")
        << "(line 1, column 36): ";
    QTest::newRow("undefined entity")
        << QByteArray("<Par_Gen>&nbsp;</Par_Gen>") << "(line 1, column 10): ";
    QTest::newRow("0x01 byte") << QByteArray("<Par_Gen>\x01</Par_Gen>") << "(line 1, column 10): ";
    QTest::newRow("invalid UTF-8")
        << QByteArray("<Par_Gen>\xff</Par_Gen>") << "(line 1, column 10): ";
    QTest::newRow("-- in comment")
        << QByteArray("<Par_Gen><!-- a -- b --></Par_Gen>") << "(line 1, column 19): ";
    QTest::newRow("repeated attribute")
        << QByteArray("<Par_Gen a=\"1\" a=\"2\"/>") << "(line 1, column 16): ";
  }

  void malformedFileKeepsTheDialogShut() {
    QFETCH(QByteArray, content);
    QFETCH(QString, position);
    Project h;
    const fs::path file = h.project() / "ParGen.xml";
    testing_support::write_bytes(file, std::string(content.constData(), content.size()));
    QCOMPARE(h.windows->par_gen->run(), int(QDialog::Rejected));
    QCOMPARE(h.messages.log.size(), size_t(1));
    const std::string& text = h.messages.log[0].text;
    const std::string expected = "Error! The file is not a valid XML document: " + file.string() +
                                 " " + position.toStdString();
    QVERIFY2(text.rfind(expected, 0) == 0, text.c_str());
    QCOMPARE(testing_support::read_bytes(file), std::string(content.constData(), content.size()));
  }

  void unreadableFileKeepsBothDialogsShut_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
#ifdef _WIN32
    // No FIFOs, devices or link loops to make there: a folder in the file's place.
    QTest::newRow("directory") << "directory"
                               << "it is a directory";
#else
    QTest::newRow("FIFO") << "fifo"
                          << "it is not a regular file";
    QTest::newRow("device") << "device"
                            << "it is not a regular file";
    QTest::newRow("link loop") << "loop"
                               << "Too many levels of symbolic links";
#endif
  }

  void unreadableFileKeepsBothDialogsShut() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    watchdog(60);
    for (const char* name : {"ParGen.xml", "EtherNetIP_Master_Rules.xml"}) {
      Project h;
      const fs::path file = h.project() / name;
      if (kind == "fifo") QCOMPARE(make_unreadable(file), std::string("it is not a regular file"));
      if (kind == "directory") QCOMPARE(make_unreadable(file), std::string("it is a directory"));
      if (kind == "device") fs::create_symlink("/dev/zero", file);
      if (kind == "loop") fs::create_symlink(name, file);
      const bool params = std::string(name) == "ParGen.xml";
      if (params)
        QCOMPARE(h.windows->par_gen->run(), int(QDialog::Rejected));
      else
        QVERIFY(!h.windows->ethernetip_access->FormShow());
      QCOMPARE(h.messages.log.size(), size_t(1));
      QCOMPARE(
          QString::fromStdString(h.messages.log[0].text),
          QString::fromStdString("Error! The file could not be read: " + file.string() + ": ") +
              reason);
    }
    watchdog(0);
  }

  void updateDeviceDoesNotProceedOverAnUnreadableFile() {
    Project h;
    const fs::path file = h.project() / "EtherNetIP_Master_Rules.xml";
    const std::string reason = make_unreadable(file);
    QString opened;
    QPointer<QTimer> watch =
        on_modal([&](QWidget* m) {  // only reached if a dialog opens; closes it again
          opened = m->objectName();
          m->close();
        });
    watchdog(60);
    click(&h.main(), "Btn_CreateBin");
    watchdog(0);
    QTest::qWait(50);
    delete watch;
    QCOMPARE(opened, QString());
    QCOMPARE(h.messages.log.size(), size_t(1));
    QCOMPARE(QString::fromStdString(h.messages.log[0].text),
             QString::fromStdString("Error! The file could not be read: " + file.string() + ": " +
                                    reason));
    QVERIFY(!fs::exists(h.project() / "bin" / "bank1.bin"));
  }
};

QTEST_MAIN(FileRobustTest)
#include "tst_file_robust.moc"
