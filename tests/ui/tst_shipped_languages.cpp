// The language files that ship with the program, in the LANGUAGE folder of a
// program folder: the options dialog lists them and choosing one re-labels the windows.
#include <QtTest>

#include "options/TFSoftOptions.h"
#include "app/app_state.h"
#include "app/settings.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;
using Answer = common::Messenger::Answer;

namespace {

struct Shipped {
  const char* name;
  const char* question;    // asked when switching to this language from the one before
  const char* new_button;  // the main window's Btn_New afterwards
  const char* title;       // the options dialog's caption afterwards
  const char* selected;    // L_Sel_Lang afterwards
  const char* page;        // L_Page_Lang afterwards
};

// In list order; each is chosen while the one above it is in use.
const Shipped kShipped[] = {
    {"Deutsch", "Do you want to change the Language from English to Deutsch?", "Neue Konfiguration",
     "Software-Optionen", "Gewählte Sprache : Deutsch", "Seite 1 / 1"},
    {"Espanol", "Möchten Sie die Sprache wechseln von Deutsch zu Espanol?", "Nueva configuración",
     "Opciones del software", "Idioma elegido : Espanol", "Página 1 / 1"},
    {"Francais", "¿Desea cambiar el idioma de Espanol a Francais?", "Nouvelle configuration",
     "Options du logiciel", "Langue choisie : Francais", "Page 1 / 1"},
    {"Italiano", "Voulez-vous changer la langue de Francais en Italiano?", "Nuova configurazione",
     "Opzioni software", "Lingua selezionata : Italiano", "Pagina 1 / 1"},
};

}  // namespace

class ShippedLanguagesTest : public QObject {
  Q_OBJECT
 private slots:
  void optionsListTheShippedFilesAndEachRelabelsTheWindows() {
    Harness h;
    h.start();
    const fs::path dir = h.dir / "LANGUAGE";
    int copied = 0;
    for (const auto& e : fs::directory_iterator(fs::path(CF_PACKAGING_DIR) / "LANGUAGE")) {
      fs::copy_file(e.path(), dir / e.path().filename());
      ++copied;
    }
    QCOMPARE(copied, 4);

    int checks = 0;
    // A failed check returns from `body`; the dialog is closed anyway so the test cannot hang.
    auto body = [&](QWidget* m) {
      QCOMPARE(m->objectName(), QString("TFSoftOptions"));
      QCOMPARE(label_text(m, "L_Page_Lang"), QString("Page 1 / 1"));
      for (int k = 1; k <= 6; ++k) {
        auto* name = child<QLabel>(m, QString("L_Lang_%1").arg(k).toLatin1());
        QCOMPARE(name->isVisible(), k <= 4);
        if (k <= 4) QCOMPARE(name->text(), QString(kShipped[k - 1].name));
      }
      for (int k = 1; k <= 4; ++k) {
        const Shipped& s = kShipped[k - 1];
        h.messages.clear();
        h.messages.answers = {Answer::Yes};
        QTest::mouseClick(child<QLabel>(m, QString("L_Lang_%1").arg(k).toLatin1()), Qt::LeftButton);
        QCOMPARE(h.messages.texts(), std::vector<std::string>{s.question});
        QCOMPARE(child<QPushButton>(&h.main(), "Btn_New")->text(), QString(s.new_button));
        QCOMPARE(m->windowTitle(), QString(s.title));
        QCOMPARE(label_text(m, "L_Sel_Lang"), QString(s.selected));
        QCOMPARE(label_text(m, "L_Page_Lang"), QString(s.page));
        ++checks;
      }
      click(m, "Btn_OK");
    };
    on_modal([&](QWidget* m) {
      body(m);
      if (m->isVisible()) qobject_cast<QDialog*>(m)->reject();
    });
    click(&h.main(), "Btn_Opz");
    QCOMPARE(checks, 4);
    // OK stores the last choice, and the next start comes up in it.
    QCOMPARE(app::read_settings(h.dir.path()).language, std::string("Italiano"));
    app::AppState next;
    app::start_up(next, h.dir.path());
    QCOMPARE(next.text(15), std::string("Nuova configurazione"));
  }
};

QTEST_MAIN(ShippedLanguagesTest)
#include "tst_shipped_languages.moc"
