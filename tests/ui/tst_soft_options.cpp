/*
 * Drives the software options dialog through a `Harness` to test several things: paging of the
 * language list, flag pictures, the language-change question, choosing a language from the
 * keyboard, OK versus Cancel, the enabled states of the check boxes, and the update check against
 * a local HTTP server. Each test writes files into the harness folder's LANGUAGE directory, builds
 * a `TFSoftOptions` on `h.ctx` and the main window, and shows it modally through `run_with`. The
 * body passed to `run_with` clicks and checks while the dialog is on screen. Afterwards the test
 * compares `h.state.Conf_Settings`, the stored settings, the `h.messages` log and `h.opened_urls`.
 */
#include <QCheckBox>
#include <QImage>
#include <QTabWidget>
#include <QtTest>

#include "options/TFSoftOptions.h"
#include "options/http_test_server.h"
#include "app/app_state.h"
#include "app/settings.h"
#include "support/ui_harness.h"

using namespace uitest;
using testing_support::TestHttpServer;
using testing_support::write_bytes;
namespace fs = std::filesystem;
using Answer = common::Messenger::Answer;

namespace {

// Runs the dialog modally with `body`; whatever `body` does (or when one of its
// checks fails), the dialog is closed afterwards so the test cannot hang.
int run_with(ui::TFSoftOptions& dlg, const std::function<void(QWidget*)>& body) {
  // The callback has to be registered before `dlg.run()`, because `run` returns only once the
  // dialog has closed. Its result is the value later compared with `QDialog::Accepted` or
  // `QDialog::Rejected`.
  on_modal([&dlg, body](QWidget* m) {
    // A failing `QCOMPARE`/`QVERIFY` inside `body` returns only from `body`, so the `reject` below
    // still runs. The lambda holds its own copy of the `std::function`.
    body(m);
    // A body that already clicked OK or Cancel has hidden the dialog, so `reject` is needed only
    // when the body stopped early or left the dialog open.
    if (dlg.isVisible()) dlg.reject();
  });
  // Returns the dialog's result code, which lets tests tell OK (Accepted) from Cancel or the close
  // box (Rejected).
  return dlg.run();
}

// A one-colour 48×48 BMP, so any pixel shows which file was loaded. A failed save returns from
// here with the test marked failed.
void write_flag(const fs::path& p, QColor color) {
  QImage img(48, 48, QImage::Format_RGB32);
  img.fill(color);
  QVERIFY(img.save(QString::fromStdString(p.string()), "BMP"));
}

// Samples pixel (10,10). Since `write_flag` fills the whole image, this identifies the source
// picture by its colour.
QColor flag_color(QWidget* m, const char* name) {
  return child<QLabel>(m, name)->pixmap().toImage().pixelColor(10, 10);
}

// `isVisible` is true only while the widget and every ancestor are shown, so this is meaningful
// only inside a `run_with` body.
bool shown(QWidget* m, const char* name) { return child<QWidget>(m, name)->isVisible(); }

// Slots are numbered from 1; the paging tests expect six per page.
QString slot_name(int k) { return QString("L_Lang_%1").arg(k); }
QString slot_picture(int k) { return QString("Img_Lang_%1").arg(k); }

// An Italian file that changes the dialog's own texts and a main-window caption.
constexpr const char* kItaliano =
    "STR0300 = Opzioni Software\nSTR0302 = Lingua\nSTR0307 = Precedente\n"
    "STR0308 = Successivo\nSTR0305 = Pagina \xB6\nSTR0015 = Nuova Configurazione\n";

}  // namespace

// QTest runs each private slot as one test. Every slot builds its own `Harness`, so no folder,
// settings or message log carries over between tests.
class SoftOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  // Seven `.lng` files at six per page give two pages. `Folder.lng` (a directory) and `Notes.txt`
  // must not count, or the total would differ.
  void pagingWithSevenLanguageFiles() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    for (const char* n :
         {"Polski", "deutsch", "Italiano", "English", "Francais", "Zulu", "espanol"})
      write_bytes(dir / (std::string(n) + ".lng"), "");
    fs::create_directories(dir / "Folder.lng");  // a directory is no language
    write_bytes(dir / "Notes.txt", "");
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    int checks = 0;
    run_with(dlg, [&](QWidget* m) {
      QCOMPARE(child<QTabWidget>(m, "PC_Options")->currentWidget()->objectName(),
               QString("TS_Language"));
      // No settings were written, so the language in use is English.
      QCOMPARE(label_text(m, "L_Sel_Lang"), QString("Selected Language : English"));
      QCOMPARE(label_text(m, "L_Page_Lang"), QString("Page 1 / 2"));
      QVERIFY(!shown(m, "Btn_Prev"));
      QVERIFY(shown(m, "Btn_Next"));
      // The order is alphabetical without regard to case: "deutsch" comes before "English" and
      // "espanol" before "Francais". A case-sensitive sort would put all capitalised names first.
      const QStringList page1 = {"deutsch", "English", "espanol", "Francais", "Italiano", "Polski"};
      for (int k = 1; k <= 6; ++k) {
        auto* l = child<QLabel>(m, slot_name(k).toLatin1());
        QVERIFY(l->isVisible());
        QCOMPARE(l->text(), page1[k - 1]);
      }
      click(m, "Btn_Next");
      QCOMPARE(label_text(m, "L_Page_Lang"), QString("Page 2 / 2"));
      QVERIFY(shown(m, "Btn_Prev"));
      QVERIFY(!shown(m, "Btn_Next"));
      // The seventh file, Zulu, sits alone in slot 1 of page 2; slots 2 to 6 must be hidden rather
      // than show names left over from page 1.
      QCOMPARE(label_text(m, "L_Lang_1"), QString("Zulu"));
      QVERIFY(shown(m, "L_Lang_1"));
      for (int k = 2; k <= 6; ++k) QVERIFY(!shown(m, slot_name(k).toLatin1()));
      click(m, "Btn_Prev");
      QCOMPARE(label_text(m, "L_Page_Lang"), QString("Page 1 / 2"));
      QCOMPARE(label_text(m, "L_Lang_6"), QString("Polski"));
      QVERIFY(!shown(m, "Btn_Prev"));
      ++checks;
    });
    QCOMPARE(checks, 1);
    // Paging alone must never raise a message box.
    QVERIFY(h.messages.log.empty());

    // No language files at all.
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    // The same dialog object is shown again, so its second showing has to pick up the now-empty
    // folder.
    checks = 0;
    run_with(dlg, [&](QWidget* m) {
      // No "Page 1 / 0" and no Next that does nothing: the page says that
      // no language file is installed and where the files go.
      QVERIFY(!shown(m, "L_Page_Lang"));
      QVERIFY(!shown(m, "Btn_Prev"));
      QVERIFY(!shown(m, "Btn_Next"));
      QVERIFY(shown(m, "L_No_Languages"));
      const QString text = label_text(m, "L_No_Languages");
      QVERIFY2(text.startsWith("No language files are installed"), qPrintable(text));
      QVERIFY2(text.endsWith(QString::fromStdString(dir.string())), qPrintable(text));
      // The page number stays 1 with zero files, never 0.
      QCOMPARE(dlg.pages().Show_Page(), 1);
      for (int k = 1; k <= 6; ++k) {
        QVERIFY(!shown(m, slot_name(k).toLatin1()));
        QVERIFY(!shown(m, slot_picture(k).toLatin1()));
      }
      ++checks;
    });
    QCOMPARE(checks, 1);
  }

  // Covers three cases: Deutsch has no picture of its own and takes `DefaultFlag.bmp` (blue);
  // Francais has a file that cannot be decoded and shows no picture, with no fallback to the
  // default; Italiano uses its own red picture.
  void flagPictureFallsBackToDefaultThenHides() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    for (const char* n : {"Deutsch", "Francais", "Italiano"})
      write_bytes(dir / (std::string(n) + ".lng"), "");
    write_flag(dir / "Italiano.bmp", Qt::red);
    write_flag(dir / "DefaultFlag.bmp", Qt::blue);
    write_bytes(dir / "Francais.bmp", "not a picture");
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    int checks = 0;
    run_with(dlg, [&](QWidget* m) {
      // Slots: Deutsch, Francais, Italiano.
      QVERIFY(shown(m, "Img_Lang_1"));
      QCOMPARE(flag_color(m, "Img_Lang_1"), QColor(Qt::blue));
      QVERIFY(!shown(m, "Img_Lang_2"));  // its own picture exists but cannot be decoded
      QVERIFY(shown(m, "L_Lang_2"));
      QVERIFY(shown(m, "Img_Lang_3"));
      QCOMPARE(flag_color(m, "Img_Lang_3"), QColor(Qt::red));
      // For slot 3 the name label sits 8 px right of the picture (24 + 48 + 8 = 80) and 16 px
      // below its top (148 + 16 = 164).
      QCOMPARE(child<QLabel>(m, "Img_Lang_3")->geometry(), QRect(24, 148, 48, 48));
      QCOMPARE(child<QLabel>(m, "L_Lang_3")->pos(), QPoint(80, 164));
      ++checks;
    });
    // With the default picture gone, the next showing of the same dialog hides Deutsch's picture
    // but keeps its name.
    fs::remove(dir / "DefaultFlag.bmp");
    run_with(dlg, [&](QWidget* m) {
      QVERIFY(!shown(m, "Img_Lang_1"));
      QVERIFY(shown(m, "L_Lang_1"));
      QCOMPARE(label_text(m, "L_Lang_1"), QString("Deutsch"));
      QCOMPARE(flag_color(m, "Img_Lang_3"), QColor(Qt::red));
      ++checks;
    });
    QCOMPARE(checks, 2);
  }

  // English is in use and Italiano is offered. Answering No must change nothing; Yes re-labels the
  // dialog and the main window; Cancel then stores nothing.
  void languageQuestionNoThenYesThenCancel() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    write_bytes(dir / "English.lng", "");
    write_bytes(dir / "Italiano.lng", kItaliano);
    write_flag(dir / "Italiano.bmp", Qt::green);
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    int relabels = 0;
    // The callback runs only on a Yes answer, so `relabels` counts the languages actually applied.
    dlg.set_change_language([&] {
      ++relabels;
      h.main().Change_Language();
      dlg.Set_Lang();  // the main window re-labels this dialog once it is registered
    });
    int checks = 0;
    const int result = run_with(dlg, [&](QWidget* m) {
      // Each question takes the next queued answer.
      h.messages.answers = {Answer::No};
      QTest::mouseClick(child<QLabel>(m, "L_Lang_2"), Qt::LeftButton);
      QCOMPARE(
          h.messages.texts(),
          std::vector<std::string>{"Do you want to change the Language from English to Italiano?"});
      // The question must be a two-way Yes/No, not one with Cancel.
      QCOMPARE(h.messages.log[0].kind, common::RecordingMessenger::Entry::Kind::YesNo);
      QCOMPARE(relabels, 0);
      QCOMPARE(dlg.Language_In_Use(), std::string("English"));
      QCOMPARE(m->windowTitle(), QString("Software Options"));

      h.messages.clear();
      h.messages.answers = {Answer::Yes};
      // Clicking the flag picture asks the same question as clicking the name.
      QTest::mouseClick(child<QLabel>(m, "Img_Lang_2"), Qt::LeftButton);  // the picture works too
      QCOMPARE(h.messages.texts().size(), size_t(1));
      QCOMPARE(relabels, 1);
      QCOMPARE(dlg.Language_In_Use(), std::string("Italiano"));
      QCOMPARE(m->windowTitle(), QString("Opzioni Software"));
      QCOMPARE(child<QPushButton>(&h.main(), "Btn_New")->text(), QString("Nuova Configurazione"));
      QCOMPARE(child<QTabWidget>(m, "PC_Options")->tabText(0), QString("Lingua"));
      // The "Selected Language :" prefix stays English because kItaliano defines no entry for it,
      // while its page, tab and caption entries do apply.
      QCOMPARE(label_text(m, "L_Sel_Lang"), QString("Selected Language : Italiano"));
      QCOMPARE(label_text(m, "L_Page_Lang"), QString("Pagina 1 / 1"));
      // Choosing a language changes only the texts; `Conf_Settings` changes on OK.
      QCOMPARE(h.state.Conf_Settings.language, std::string("English"));

      // Asking again starts from the language now in use.
      h.messages.clear();
      QTest::mouseClick(child<QLabel>(m, "L_Lang_1"), Qt::LeftButton);  // answered No
      QCOMPARE(
          h.messages.texts(),
          std::vector<std::string>{"Do you want to change the Language from Italiano to English?"});
      ++checks;
      click(m, "Btn_Cancel");
    });
    QCOMPARE(checks, 1);
    // Btn_Cancel makes `run` return Rejected.
    QCOMPARE(result, int(QDialog::Rejected));
    // Cancel stores nothing, but the texts stay switched for this run.
    QCOMPARE(h.state.Conf_Settings.language, std::string("English"));
    QCOMPARE(dlg.windowTitle(), QString("Opzioni Software"));
    QCOMPARE(child<QPushButton>(&h.main(), "Btn_New")->text(), QString("Nuova Configurazione"));
    QCOMPARE(h.state.text(15), std::string("Nuova Configurazione"));

    // The next start reads the stored language.
    h.main().close();
    QCOMPARE(app::read_settings(h.dir.path()).language, std::string("English"));
    app::AppState next;
    // A fresh `AppState` built from the folder's stored settings shows the English caption again.
    app::start_up(next, h.dir.path());
    QCOMPARE(next.text(15), std::string("New Configuration"));

    // Showing again begins with the stored language; the close box is a Cancel too.
    run_with(dlg, [&](QWidget* m) {
      QCOMPARE(label_text(m, "L_Sel_Lang"), QString("Selected Language : English"));
      // Closing through the window's close box goes through the same path as Cancel, leaving the
      // setting untouched.
      m->close();
    });
    QCOMPARE(h.state.Conf_Settings.language, std::string("English"));
  }

  // The name label must accept Tab focus. Space and Return each ask the question once, so one
  // answer is queued before each key to give two recorded questions.
  void languageChosenFromTheKeyboard() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    write_bytes(dir / "English.lng", "");
    write_bytes(dir / "Italiano.lng", kItaliano);
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    run_with(dlg, [&](QWidget* m) {
      child<QTabWidget>(m, "PC_Options")->setCurrentIndex(0);
      auto* name = child<QLabel>(m, "L_Lang_2");
      QVERIFY(name->focusPolicy() & Qt::TabFocus);
      name->setFocus(Qt::TabFocusReason);
      h.messages.answers = {Answer::No};
      QTest::keyClick(name, Qt::Key_Space);
      h.messages.answers = {Answer::No};
      QTest::keyClick(name, Qt::Key_Return);
      QCOMPARE(h.messages.texts(),
               std::vector<std::string>(
                   2, "Do you want to change the Language from English to Italiano?"));
      click(m, "Btn_Cancel");
    });
  }

  // The only file is Italiano, in slot 1. The Yes answer is queued before the dialog opens because
  // the click happens inside the modal body.
  void okStoresTheChosenLanguage() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    write_bytes(dir / "Italiano.lng", kItaliano);
    ui::TFSoftOptions dlg(h.ctx, &h.main());  // no callback: the dialog re-labels itself
    h.messages.answers = {Answer::Yes};
    const int result = run_with(dlg, [&](QWidget* m) {
      QTest::mouseClick(child<QLabel>(m, "L_Lang_1"), Qt::LeftButton);
      QCOMPARE(m->windowTitle(), QString("Opzioni Software"));
      click(m, "Btn_OK");
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // OK copies the choice into `Conf_Settings`; `Save_Setting` then writes it to disk.
    QCOMPARE(h.state.Conf_Settings.language, std::string("Italiano"));
    h.main().Save_Setting();
    QCOMPARE(app::read_settings(h.dir.path()).language, std::string("Italiano"));
  }

  // Ghost.lng appears after start-up, so the dialog lists it ahead of Italiano, and it is deleted
  // before being clicked. The choice is still applied under the name Ghost, but its texts come
  // from English and the stored setting stays Italiano after Cancel.
  void vanishedLanguageLeavesTheSettingAlone() {
    Harness h;
    fs::create_directories(h.dir / "LANGUAGE");
    write_bytes(h.dir / "LANGUAGE" / "Italiano.lng", kItaliano);
    app::ConfSettings s;
    s.language = "Italiano";
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    write_bytes(h.dir / "LANGUAGE" / "Ghost.lng", "");
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    h.messages.answers = {Answer::Yes};
    run_with(dlg, [&](QWidget* m) {
      QCOMPARE(label_text(m, "L_Lang_1"), QString("Ghost"));
      fs::remove(h.dir / "LANGUAGE" / "Ghost.lng");
      QTest::mouseClick(child<QLabel>(m, "L_Lang_1"), Qt::LeftButton);
      QCOMPARE(
          h.messages.texts(),
          std::vector<std::string>{"Do you want to change the Language from Italiano to Ghost?"});
      click(m, "Btn_Cancel");
    });
    // The loader fell back to English for the texts; the setting keeps its value.
    QCOMPARE(dlg.Language_In_Use(), std::string("Ghost"));
    QCOMPARE(h.state.text(15), std::string("New Configuration"));
    QCOMPARE(h.state.Conf_Settings.language, std::string("Italiano"));
  }

  // Six files A to F plus Italiano make seven, so Italiano is alone in slot 1 of page 2. Changing
  // to it must leave the page on 2, with the page label and buttons in Italian.
  void pageLabelKeepsThePageAfterALanguageChange() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    for (const char* n : {"A", "B", "C", "D", "E", "F"})
      write_bytes(dir / (std::string(n) + ".lng"), "");
    write_bytes(dir / "Italiano.lng", kItaliano);
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    h.messages.answers = {Answer::Yes};
    int checks = 0;
    run_with(dlg, [&](QWidget* m) {
      click(m, "Btn_Next");
      QTest::mouseClick(child<QLabel>(m, "L_Lang_1"), Qt::LeftButton);
      QCOMPARE(label_text(m, "L_Page_Lang"), QString("Pagina 2 / 2"));
      QCOMPARE(child<QPushButton>(m, "Btn_Prev")->text(), QString("Precedente"));
      QVERIFY(shown(m, "Btn_Prev"));
      QVERIFY(!shown(m, "Btn_Next"));
      ++checks;
    });
    QCOMPARE(checks, 1);
  }

  // Starts with internet use off and the update check on. The update box is enabled only while
  // internet use is on, and Btn_Check_Update only while both boxes are on and ticked.
  void enabledStatesAndOkStoresEveryMark() {
    Harness h;
    app::ConfSettings s;
    s.Active_Project = "";
    s.ipaddress = "10.9.8.7";
    s.enable_internet = false;
    s.enable_update = true;
    s.Double_Click_Auto_Size = true;
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    h.start();
    ui::TFSoftOptions dlg(h.ctx, &h.main());
    struct Step {
      const char* toggle;  // check box clicked, or nullptr for the state when shown
      bool update_enabled, update_checked, check_enabled;
    };
    // Internet is toggled twice and update twice, so they end as they started; only the jump-table
    // box ends changed.
    const Step steps[] = {
        {nullptr, false, true, false},      // internet off: the update box keeps its mark
        {"CB_En_Con", true, true, true},    // internet on
        {"CB_Update", true, false, false},  // update off
        {"CB_Update", true, true, true},    // update on
        {"CB_En_Con", false, true, false},  // internet off again: disabled, still ticked
        {"CB_Soft_Set_Jump_Table", false, true, false},
    };
    int done = 0;
    const int result = run_with(dlg, [&](QWidget* m) {
      QCOMPARE(child<QCheckBox>(m, "CB_DoubleClick_Auto_Size")->isChecked(), true);
      for (const Step& st : steps) {
        if (st.toggle)
          QTest::mouseClick(child<QCheckBox>(m, st.toggle), Qt::LeftButton, {}, QPoint(6, 10));
        auto* upd = child<QCheckBox>(m, "CB_Update");
        // The failure message names the step's check box, or "shown" for the opening state.
        QVERIFY2(upd->isEnabled() == st.update_enabled, st.toggle ? st.toggle : "shown");
        QVERIFY2(upd->isChecked() == st.update_checked, st.toggle ? st.toggle : "shown");
        QVERIFY2(child<QPushButton>(m, "Btn_Check_Update")->isEnabled() == st.check_enabled,
                 st.toggle);
        ++done;
      }
      click(m, "Btn_OK");
    });
    QCOMPARE(done, int(std::size(steps)));
    QCOMPARE(result, int(QDialog::Accepted));
    app::ConfSettings want = s;
    want.enable_jump_field_tables = true;  // the only mark that changed overall
    // Comparing the whole settings struct also proves that OK left untouched fields, such as
    // `ipaddress` and `Active_Project`, as they were.
    QCOMPARE(h.state.Conf_Settings, want);

    // Cancel after changing every box stores nothing.
    run_with(dlg, [&](QWidget* m) {
      // `toggle()` changes the boxes directly; Cancel must then discard all three changes.
      for (const char* n : {"CB_En_Con", "CB_Soft_Set_Jump_Table", "CB_DoubleClick_Auto_Size"})
        child<QCheckBox>(m, n)->toggle();
      click(m, "Btn_Cancel");
    });
    QCOMPARE(h.state.Conf_Settings, want);
  }

  // Only a 200 reply with "VER. 1.001" counts as newer. An equal version, a lowercase "ver." line,
  // a 404 with any version, and no listener all show "No Update Available".
  void checkAvailableUpdate() {
    struct Case {
      const char* name;
      std::string reply;  // empty: nobody listens
      bool newer;
    };
    const Case cases[] = {
        {"newer", "HTTP/1.0 200 OK\r\n\r\nVER. 1.001\r\n", true},
        {"equal", "HTTP/1.0 200 OK\r\n\r\nVER. 1.000", false},
        {"no version", "HTTP/1.0 200 OK\r\n\r\nver. 0.000", false},
        {"not found", "HTTP/1.0 404 Not Found\r\n\r\nVER. 9.999", false},
        {"no server", "", false},
    };
    for (const Case& c : cases) {
      Harness h;
      h.start();
      ui::TFSoftOptions dlg(h.ctx, &h.main());
      common::SystemHttpClient client;
      std::unique_ptr<TestHttpServer> server;
      // Defaults to a port with nobody listening; it is replaced only when the case has a reply to
      // serve.
      std::uint16_t port = testing_support::closed_port();
      if (!c.reply.empty()) {
        server = std::make_unique<TestHttpServer>(TestHttpServer::reply(c.reply));
        port = server->port();
      }
      // Points the version check at the local server (or the closed port) instead of the vendor
      // host.
      dlg.set_version_source(client, options::VendorEndpoint{"127.0.0.1", port});
      int checks = 0;
      run_with(dlg, [&](QWidget* m) {
        // Internet use and the update check on, so the button is enabled.
        auto* tabs = child<QTabWidget>(m, "PC_Options");
        tabs->setCurrentWidget(child<QWidget>(m, "TS_Connection"));
        child<QCheckBox>(m, "CB_En_Con")->setChecked(true);
        child<QCheckBox>(m, "CB_Update")->setChecked(true);
        auto* link = child<QLabel>(m, "LL_Check_Update");
        // The result link stays hidden until a check has run.
        QVERIFY(link->isHidden());
        click(m, "Btn_Check_Update");
        QVERIFY2(link->isVisible(), c.name);
        QString href;
        if (c.newer) {
          QVERIFY2(link->text().contains("New Version Available. Click Here for more Details"),
                   c.name);
          // Takes the text between the first pair of double quotes, which is the link's target.
          // Emitting `linkActivated` acts like a click, which must add exactly one entry to
          // `opened_urls`.
          href = link->text().section('"', 1, 1);
          emit link->linkActivated(href);
        } else {
          QCOMPARE(link->text(), QString("No Update Available"));
        }
        QCOMPARE(h.opened_urls.size(), size_t(c.newer ? 1 : 0));
        ++checks;
      });
      QCOMPARE(checks, 1);
      // Failures such as a 404 or no server produce no message box, only the "No Update Available"
      // link.
      QVERIFY2(h.messages.log.empty(), c.name);  // nothing is reported
      if (c.newer)
        QCOMPARE(h.opened_urls[0],
                 std::string("http://www.zozevoride.com/Home/download/download.asp#GW40710"));
      if (server) {
        const auto reqs = server->requests();
        QCOMPARE(reqs.size(), size_t(1));
        // `rfind(..., 0) == 0` tests that the request begins with this exact request line.
        QVERIFY(reqs[0].rfind("GET /home/download/GetversionSW.asp?nomesw=CF40710 HTTP/1.0\r\n",
                              0) == 0);
        QVERIFY(
            reqs[0].find("\r\nAccept: "
                         "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n") !=
            std::string::npos);
      }
      // The last two showings only make sense when a newer version was found.
      if (!c.newer) continue;
      // The result follows a language change and is hidden again at the next showing.
      run_with(dlg, [&](QWidget* m) {
        child<QTabWidget>(m, "PC_Options")->setCurrentWidget(child<QWidget>(m, "TS_Connection"));
        child<QCheckBox>(m, "CB_En_Con")->setChecked(true);
        child<QCheckBox>(m, "CB_Update")->setChecked(true);
        click(m, "Btn_Check_Update");
        // Adds STR0314 to the live language table. `Set_Lang` must rebuild the link with the new
        // wording while keeping its target.
        h.state.Lang_Table.apply_text("STR0314 = Nuova versione\n");
        dlg.Set_Lang();
        auto* link = child<QLabel>(m, "LL_Check_Update");
        QVERIFY(link->text().contains(">Nuova versione</a>"));
        QVERIFY(link->text().contains("download.asp#GW40710"));
      });
      // A third showing hides the earlier result and returns to the language tab, even though the
      // previous showings switched to TS_Connection.
      run_with(dlg, [&](QWidget* m) {
        QVERIFY(child<QLabel>(m, "LL_Check_Update")->isHidden());
        QCOMPARE(child<QTabWidget>(m, "PC_Options")->currentWidget()->objectName(),
                 QString("TS_Language"));
      });
    }
  }
};

// `QTEST_MAIN` supplies `main`, creating the Qt application object and running every private slot.
// The moc include is needed because the `Q_OBJECT` class is defined in this .cpp file.
QTEST_MAIN(SoftOptionsTest)
#include "tst_soft_options.moc"
