// The desktop's file dialogs, shown for real offscreen, under a fresh home
// directory: the program keeps their state (history, last folder) beside
// itself and writes nothing into the user's home.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/QtFileDialogs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

testing_support::TempDir* g_home = nullptr;

// Where the dialogs' state goes: the settings file of the user scope, which
// on Windows is an INI file instead of the registry.
#ifdef _WIN32
constexpr const char* kStateFile = "QtProject.ini";
#else
constexpr const char* kStateFile = "QtProject.conf";
#endif

std::vector<std::string> tree(const fs::path& root) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    out.push_back(fs::relative(e.path(), root).string());
  std::sort(out.begin(), out.end());
  return out;
}

// Types `name` into the next file dialog once it shows and accepts it.
void answer_with(const QString& name) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, name] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
  });
  timer->start();
}

}  // namespace

class FileDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  void dialogsLeaveTheHomeDirectoryAlone() {
    testing_support::TempDir program;
    fs::create_directories(program / "PROJECTS" / "Plant");
    testing_support::write_bytes(program / "adapter.eds", "[File]\n");
    const auto home_before = tree(g_home->path());

#ifdef _WIN32
    // Whatever another Qt program keeps in the registry stays as it was, and
    // none of it reaches the program folder.
    QSettings("HKEY_CURRENT_USER\\Software\\QtProject\\FileDialog", QSettings::NativeFormat)
        .setValue("lastVisited", "file:///C:/another-program");
    const auto registry = [] {
      QSettings reg("HKEY_CURRENT_USER\\Software\\QtProject", QSettings::NativeFormat);
      QStringList values;
      for (const QString& key : reg.allKeys()) values << key + '=' + reg.value(key).toString();
      return values;
    };
    const QStringList registry_before = registry();
#endif
    ui::QtFileDialogs dialogs(program.path());
    answer_with("adapter.eds");
    const auto opened =
        dialogs.open_file("Import EDS", program.path().string(), "EtherNet/IP EDS (*.eds)|*.eds");
    QVERIFY(opened);
    QCOMPARE(fs::path(*opened), program / "adapter.eds");

    answer_with("Plant.csv");
    const auto saved = dialogs.save_file("EDE", (program / "PROJECTS" / "Plant").string(),
                                         "CSV (MS-DOS) (*.csv)|*.csv", "*.csv");
    QVERIFY(saved);
    QCOMPARE(fs::path(*saved), program / "PROJECTS" / "Plant" / "Plant.csv");

    QCOMPARE(tree(g_home->path()), home_before);
    // The dialogs' own state stays in the program folder, and a second
    // opening starts from what the first one remembered.
    QVERIFY(fs::exists(program / kStateFile));
    QVERIFY(testing_support::read_bytes(program / kStateFile).find("lastVisited") !=
            std::string::npos);
#ifdef _WIN32
    QCOMPARE(registry(), registry_before);
    QVERIFY(testing_support::read_bytes(program / kStateFile).find("another-program") ==
            std::string::npos);
    QSettings("HKEY_CURRENT_USER\\Software\\QtProject\\FileDialog", QSettings::NativeFormat)
        .remove("lastVisited");
#endif
  }
};

int main(int argc, char** argv) {
  // A fresh home before Qt starts, so that nothing from the real one is used.
  testing_support::TempDir home;
  g_home = &home;
  qputenv("HOME", QByteArray::fromStdString(home.path().string()));
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
    qunsetenv(v);
  QApplication app(argc, argv);
  FileDialogsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_file_dialogs.moc"
