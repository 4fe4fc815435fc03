// Texts from files (language entries, configuration names) are shown as they
// are written: never read as HTML, never made to load what they name.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include "common/MessageBoxMessenger.h"
#include "app/UiKit.h"
#include "app/settings.h"
#include "support/ui_harness.h"
#include "update/TFBoot.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// What a user reads from a tool tip: Qt shows a tip that looks like HTML as rich text.
QString tooltip_as_read(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument doc;
  doc.setHtml(tip);
  return doc.toPlainText();
}

// Any image the text names would be read from this FIFO, which blocks
// forever: a text shown as rich text hangs the program, and the alarm set
// around the risky steps ends the test with a failure instead.
// Windows has neither FIFOs nor the alarm: there the trap is a plain file,
// and the literal comparisons alone catch a text shown as rich text.
struct Trap {
  testing_support::TempDir dir;
  fs::path fifo = dir / "fifo";
  Trap() {
#ifdef _WIN32
    testing_support::write_bytes(fifo, "not an image");
#else
    if (::mkfifo(fifo.c_str(), 0600) != 0) qFatal("no FIFO");
#endif
  }
};

class Watchdog {
 public:
#ifdef _WIN32
  explicit Watchdog(unsigned) {}
#else
  explicit Watchdog(unsigned seconds) { ::alarm(seconds); }
  ~Watchdog() { ::alarm(0); }
#endif
};

}  // namespace

class PlainTextTest : public QObject {
  Q_OBJECT
 private slots:
  void languageTextsAndConfigurationNameShowLiterally() {
    Trap trap;
    const std::string img = "<img src=\"" + trap.fifo.string() + "\">";
    const std::string bold = "<b>x</b>";
#ifdef _WIN32
    // No "<" or ">" in a Windows file name: entities that HTML would show as a tag.
    const std::string conf = "&lt;b&gt;x&amp;";
#else
    // The configuration name names the FIFO relative to the current directory.
    const std::string conf = "<b>x<img src=fifo>";
#endif
    const fs::path here = fs::current_path();
    fs::current_path(trap.dir.path());

    Harness h;
    fs::create_directories(h.dir / "LANGUAGE");
    fs::create_directories(h.dir / "PROJECTS" / conf);
    testing_support::write_bytes(h.dir / "LANGUAGE" / "Trap.lng",
                                 "STR0001 = " + img + " step\nSTR0002 = " + bold +
                                     "\nSTR0012 = " + img + " hint\nSTR1006 = " + bold + img +
                                     "\nSTR1035 = " + img + "\n");
    app::ConfSettings s;
    s.language = "Trap";
    s.Active_Project = conf;
    QVERIFY(app::write_settings(h.dir.path(), s).ok);
    {
      Watchdog w(60);
      h.start();  // creates every window
      h.main().show();
      QVERIFY(QTest::qWaitForWindowExposed(&h.main()));
      h.windows->boot->Form_Type = 1;
      h.windows->boot->show();
      QVERIFY(QTest::qWaitForWindowExposed(h.windows->boot.get()));
      // The hints as the user sees them.
      for (QWidget* tipped :
           {static_cast<QWidget*>(child<QPushButton>(&h.main(), "Btn_Info")),
            static_cast<QWidget*>(child<QPushButton>(h.windows->boot.get(), "Btn_Update"))}) {
        QToolTip::showText(tipped->mapToGlobal(QPoint(2, 2)), tipped->toolTip(), tipped);
        QCoreApplication::processEvents();
        QToolTip::hideText();
      }
      h.windows->boot->hide();
    }
    fs::current_path(here);

    const struct {
      QWidget* root;
      const char* label;
      std::string text;
    } labels[] = {{&h.main(), "L_Step_1", img + " step"},
                  {&h.main(), "L_Step_2", bold},
                  {&h.main(), "L_Name_Conf_L2", conf},
                  {h.windows->boot.get(), "L_IP_Address", bold + img}};
    for (const auto& l : labels) {
      QLabel* label = child<QLabel>(l.root, l.label);
      QCOMPARE(label->textFormat(), Qt::PlainText);
      QCOMPARE(label->text(), QString::fromStdString(l.text));
    }
    QCOMPARE(tooltip_as_read(child<QPushButton>(&h.main(), "Btn_Info")->toolTip()),
             QString::fromStdString(img + " hint"));
    QCOMPARE(tooltip_as_read(child<QPushButton>(h.windows->boot.get(), "Btn_Update")->toolTip()),
             QString::fromStdString(img));
  }

  void hintsThatLookLikeHtmlAreEscapedOthersKept() {
    const QString cases[] = {"Insert the IP Address",   "a < b and c > d", "<b>x</b>",
                             "<img src=\"/dev/zero\">", "Tom & Jerry",     "<p>two  spaces</p>"};
    for (const QString& text : cases) {
      const QString tip = ui::plain_tooltip(text);
      QCOMPARE(tooltip_as_read(tip).simplified(), text.simplified());
      if (!Qt::mightBeRichText(text)) QCOMPARE(tip, text);
    }
  }

  // A label gets the size Qt itself would give it, whichever way it is measured,
  // and a hidden one gets it when it is shown.
  void labelsAreSizedAsQtSizesThem() {
    QWidget window;
    ui::apply_window_style(&window);
    window.show();  // a hidden label is shown only inside a shown window
    const QString texts[] = {"Step 1",
                             " blanks around ",
                             "",
                             "a\tb",
                             "&Open",
                             "<b>x</b>",
                             "Opened Configuration of the Converter : ",
                             QString::fromUtf8("\xC3\x84\xC3\x9F \xE6\xB5\x8B")};
    for (int points : {8, 24})
      for (bool bold : {false, true})
        for (const QString& text : texts) {
          QFont font = window.font();
          font.setPointSize(points);
          font.setBold(bold);
          // The same history for a label of ours and one sized by Qt alone:
          // shown with another text, then (on odd rounds) hidden while its
          // text changes, then shown again (Qt sizes only a never-sized
          // widget when showing it).
          for (bool hide : {false, true}) {
            QLabel* pair[2] = {new QLabel(&window), new QLabel(&window)};
            for (QLabel* l : pair) {
              l->setFont(font);
              l->show();
            }
            auto qt_text = [](QLabel* l, const QString& t) {
              l->setTextFormat(Qt::PlainText);
              l->setText(t);
              l->adjustSize();
            };
            ui::set_label_text(pair[0], "a longer text shown before the label was hidden");
            qt_text(pair[1], "a longer text shown before the label was hidden");
            if (hide)
              for (QLabel* l : pair) l->hide();
            ui::set_label_text(pair[0], text);
            qt_text(pair[1], text);
            QCOMPARE(pair[0]->isVisible(), !hide);
            for (QLabel* l : pair) l->show();
            QCOMPARE(pair[0]->size(), pair[1]->size());
          }
        }
  }

  void messageBoxesShowTheirTextLiterally() {
    Trap trap;
    const std::string text =
        "Error! The file could not be written: <img src=\"" + trap.fifo.string() + "\"><b>x</b>";
    ui::MessageBoxMessenger messenger;
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    int boxes = 0;
    auto answer = [&](QMessageBox::StandardButton button) {
      on_modal([&, button](QWidget* m) {
        auto* box = qobject_cast<QMessageBox*>(m);
        if (!box) qFatal("not a message box");
        ++boxes;
        format = box->textFormat();
        shown = box->text();
        box->button(button)->click();
      });
    };
    Watchdog w(60);
    answer(QMessageBox::Ok);
    messenger.error(text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, QString::fromStdString(text));
    answer(QMessageBox::No);
    QCOMPARE(messenger.ask_yes_no(text), common::Messenger::Answer::No);
    QCOMPARE(format, Qt::PlainText);
    answer(QMessageBox::Yes);
    QCOMPARE(messenger.ask_yes_no_cancel(text), common::Messenger::Answer::Yes);
    answer(QMessageBox::Ok);
    messenger.warning(text);
    answer(QMessageBox::Ok);
    messenger.information(text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(boxes, 5);
  }
};

QTEST_MAIN(PlainTextTest)
#include "tst_plain_text.moc"
