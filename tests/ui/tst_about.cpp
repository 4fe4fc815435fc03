/*
 * Checks the about dialog through the shared UI harness. Each test starts a harness, builds the
 * dialog, opens it modally with run_with and inspects or clicks widgets from inside the modal
 * callback. Afterwards it checks the dialog's result code and what the harness recorded, such as
 * messages and opened URLs. The first test confirms that texts, sizes and layout stay fixed
 * English after a language table is applied. The second confirms that the logo and the address
 * link both open the home page.
 */
#include <QtTest>

#include "options/TFAbout.h"
#include "support/ui_harness.h"

using namespace uitest;

namespace {

// The exact address the harness must record, once for each opening action.
constexpr const char* kHomePage = "http://www.zozevoride.com/HOME/default.asp?frompg=CF40710";

// Runs `body` once the dialog is up. If `body` leaves the dialog visible, it is rejected so that
// run() returns instead of blocking the test. Returns run()'s result code.
int run_with(ui::TFAbout& dlg, const std::function<void(QWidget*)>& body) {
  on_modal([&dlg, body](QWidget* m) {
    body(m);
    if (dlg.isVisible()) dlg.reject();
  });
  return dlg.run();
}

}  // namespace

class AboutTest : public QObject {
  Q_OBJECT
 private slots:
  void showsTheProductInFixedEnglish() {
    Harness h;
    h.start();
    // A language that replaces every entry the options dialog uses changes nothing here.
    h.state.Lang_Table.apply_text("STR0300 = Opzioni\nSTR0312 = Bene\nSTR0313 = Annulla\n");
    ui::TFAbout dlg(h.ctx, &h.main());
    dlg.Set_Lang();
    // A failing QCOMPARE inside the lambda only returns from the lambda, so `checks` staying 0
    // makes the outer comparison fail.
    int checks = 0;
    const int result = run_with(dlg, [&](QWidget* m) {
      QCOMPARE(m->windowTitle(), QString("About..."));
      QCOMPARE(m->size(), QSize(425, 148));
      const struct {
        const char* name;
        QString text;
      } labels[] = {{"Label1", "Software Zozevoride "},
                    {"Label2", "EtherNet/IP Master / Modbus Slave - Converter"},
                    {"Label6", "Software Code : "},
                    {"Label9", "CF40710"},
                    {"Label7", "Version :"},
                    {"Label10", "1.000"},
                    {"Label8", "Document Code :"},
                    {"Label12", "DM40710"}};
      for (const auto& l : labels) {
        auto* w = child<QLabel>(m, l.name);
        QVERIFY2(w->isVisible(), l.name);
        QCOMPARE(w->text(), l.text);
        // Nothing is cut off at the right edge.
        QVERIFY2(w->geometry().right() < m->width(), l.name);
      }
      QVERIFY(child<QLabel>(m, "Label1")->font().bold());
      // Each value stands right of its caption, on the same line.
      for (auto [caption, value] : {std::pair{"Label6", "Label9"}, std::pair{"Label7", "Label10"},
                                    std::pair{"Label8", "Label12"}}) {
        QCOMPARE(child<QLabel>(m, value)->y(), child<QLabel>(m, caption)->y());
        QVERIFY(child<QLabel>(m, value)->x() > child<QLabel>(m, caption)->geometry().right());
      }
      QCOMPARE(child<QLabel>(m, "Image2")->geometry(), QRect(32, 24, 81, 81));
      QVERIFY(!child<QLabel>(m, "Image2")->pixmap().isNull());
      QVERIFY(child<QLabel>(m, "L_SW_Code")->isHidden());
      QCOMPARE(child<QPushButton>(m, "Btn_OK")->text(), QString("OK"));
      QCOMPARE(child<QLabel>(m, "Label4")->cursor().shape(), Qt::PointingHandCursor);
      QVERIFY(child<QLabel>(m, "Label4")->text().contains("www.zozevoride.com"));
      ++checks;
      click(m, "Btn_OK");
    });
    QCOMPARE(checks, 1);
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(h.messages.log.empty());
  }

  void logoAndAddressOpenTheHomePage() {
    Harness h;
    h.start();
    ui::TFAbout dlg(h.ctx, &h.main());
    const int result = run_with(dlg, [&](QWidget* m) {
      QTest::mouseClick(child<QLabel>(m, "Image2"), Qt::LeftButton);
      emit child<QLabel>(m, "Label4")->linkActivated("#");
      QTest::mouseClick(child<QLabel>(m, "Image2"), Qt::RightButton);  // not a click that opens
      m->close();                                                      // the close box ends it too
    });
    QCOMPARE(result, int(QDialog::Rejected));
    // Only the left click and the link activation open the page, so the right click adds no third
    // entry.
    QCOMPARE(h.opened_urls, (std::vector<std::string>{kHomePage, kHomePage}));
  }
};

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
