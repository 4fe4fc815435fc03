// The EDS connection chooser driven offscreen: what it lists, which row it
// returns, and how it closes itself when a file offers nothing.
#include <QHeaderView>
#include <QtTest>

#include "rules/RuleTableModel.h"
#include "rules/RuleTableView.h"
#include "rules/TFEtherNEtIP_EDS.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;
using Kind = common::RecordingMessenger::Entry::Kind;
using Texts = rules::EdsConnectionTexts;

namespace {

// The shared test file; it decodes into three connections, and the tests below rely on its second
// and third rows.
const std::string kValve = std::string(CF_TEST_DATA_DIR) + "/valve_terminal.eds";

// One connection with the parameters 0x0405 (O > T format 4, T > O format 0)
// and the path 20 04 24 01 2C 65 2C 64.
const char* kOneConnection =
    "[Connection Manager]\n"
    "  Connection1 = 0x04010002, 0x44640405, , , , , , , , , , , \"Only\", \"\", "
    "\"20 04 24 01 2C 65 2C 64\";\n";

struct Fixture {
  Harness h;
  std::unique_ptr<ui::TFEtherNEtIP_EDS> dlg;
  Fixture() {
    // The harness must be started before the chooser is built, because the chooser takes the
    // harness context and the main window as its parent.
    h.start();
    dlg = std::make_unique<ui::TFEtherNEtIP_EDS>(h.ctx, &h.main());
  }
  ui::RuleTableModel* model() { return dlg->grid()->rule_model(); }
  // Rows are counted from 1: cell(2, c) reads the second listed connection, which is view row 1.
  QString cell(int core_row, int col) {
    return model()->data(model()->cell_index(core_row, col)).toString();
  }
};

// Compares the six texts a chosen row yields, one field at a time.
bool same(const Texts& a, const Texts& b) {
  return a.instance_ot == b.instance_ot && a.conn_point_ot == b.conn_point_ot &&
         a.instance_to == b.instance_to && a.conn_point_to == b.conn_point_to &&
         a.header_ot == b.header_ot && a.header_to == b.header_to;
}

}  // namespace

class EdsChooserTest : public QObject {
  Q_OBJECT
 private slots:
  void listsTheDecodedConnectionsWithRowOneSelected() {
    Fixture f;
    QVERIFY(fs::exists(kValve));
    std::optional<Texts> picked;
    on_modal([&](QWidget* m) {
      // The modal widget on screen must be the chooser itself, not a window it opens.
      QCOMPARE(m, static_cast<QWidget*>(f.dlg.get()));
      QCOMPARE(f.dlg->size(), QSize(1150, 337));
      QCOMPARE(f.dlg->windowTitle(),
               QString("EtherNet/IP EDS Decode - Select the Connection to use"));
      QCOMPARE(label_text(m, "L_SW_Desc"), QString("Select the Connection To use"));
      QCOMPARE(child<QPushButton>(m, "Btn_OK")->toolTip(),
               QString("Confirm the Connection to use with the EtherNet/IP Device"));
      auto* model = f.model();
      QCOMPARE(model->columnCount(), 9);
      QStringList headers;
      for (int c = 0; c < 9; ++c) headers << model->headerData(c, Qt::Horizontal).toString();
      QCOMPARE(headers, QStringList({"Connection", "Connection Name", "Help String",
                                     "Instance O > T", "Conn. Point O > T", "Instance T > O",
                                     "Conn. Point T > O", "Dim Header O > T", "Dim Header T > O"}));
      QCOMPARE(model->rowCount(), 3);
      QStringList row2;
      for (int c = 0; c < 9; ++c) row2 << f.cell(2, c);
      QCOMPARE(row2,
               QStringList({"Connection2", "\"Input Only\"", "\"Valve status without outputs\"",
                            "102", "254", "102", "100", "3", "Default"}));
      // The chooser's model is read only, so no cell of a listed row may be edited.
      for (int c = 0; c < 9; ++c)
        QCOMPARE(model->flags(model->cell_index(1, c)) & Qt::ItemIsEditable, Qt::ItemFlags());
      auto* grid = f.dlg->grid();
      QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);
      const QModelIndexList rows = grid->selectionModel()->selectedRows();
      QCOMPARE(rows.size(), 1);
      // On opening, view row 0 (core row 1) is selected, so OK with no click returns the first
      // connection.
      QCOMPARE(rows.first().row(), 0);
      QCOMPARE(f.dlg->List_Conn().size(), size_t(3));
      click(m, "Btn_OK");
    });
    picked = f.dlg->choose(kValve);
    QVERIFY(picked);
    QVERIFY(same(*picked, Texts{"102", "101", "102", "100", "Default", "Default"}));
    QVERIFY(f.h.messages.log.empty());
  }

  void aClickedRowIsReturned() {
    Fixture f;
    on_modal([&](QWidget* m) {
      auto* grid = f.dlg->grid();
      // Clicking any cell of core row 3 selects the whole row, and OK then returns that row's
      // texts.
      const QModelIndex cell = f.model()->cell_index(3, 4);
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                        grid->visualRect(cell).center());
      QCOMPARE(grid->selectionModel()->selectedIndexes().size(), 9);  // the whole row
      click(m, "Btn_OK");
    });
    const std::optional<Texts> picked = f.dlg->choose(kValve);
    QVERIFY(picked);
    QVERIFY(same(*picked, Texts{"102", "255", "102", "100", "3", "Default"}));
  }

  void aDoubleClickedRowIsPicked() {
    Fixture f;
    bool closed_by_double_click = false;
    on_modal([&](QWidget* m) {
      auto* grid = f.dlg->grid();
      const QModelIndex cell = f.model()->cell_index(3, 2);
      const QPoint at = grid->visualRect(cell).center();
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
      // Visibility is read right after the double click; the Cancel fallback only keeps a failing
      // run from hanging.
      closed_by_double_click = !m->isVisible();
      if (m->isVisible()) click(m, "Btn_Cancel");
    });
    const std::optional<Texts> picked = f.dlg->choose(kValve);
    QVERIFY(closed_by_double_click);
    QVERIFY(picked);
    QVERIFY(same(*picked, Texts{"102", "255", "102", "100", "3", "Default"}));
  }

  void cancelAndCloseBoxReturnNothing() {
    Fixture f;
    on_modal([](QWidget* m) { click(m, "Btn_Cancel"); });
    QVERIFY(!f.dlg->choose(kValve));
    // Closing through the window's close box counts as a cancel: choose returns nothing and no
    // message is logged.
    on_modal([](QWidget* m) { m->close(); });
    QVERIFY(!f.dlg->choose(kValve));
    QVERIFY(f.h.messages.log.empty());
  }

  void nothingUsableClosesWithMessage_data() {
    // Here "-" means no file is written and "/" means a directory is put at the path. For a
    // directory the message gains a bracketed detail, which is why exact is false.
    QTest::addColumn<QString>("content");  // "-" no file, "/" a directory
    QTest::addColumn<bool>("exact");       // the message is entry 2315 and nothing more
    QTest::newRow("missing file") << "-" << true;
    QTest::newRow("no section") << "[Device]\nConnection1 = 0, 0, , , , , , , , , , , "
                                   "\"A\", \"\", \"20 04 24 01 2C 65\";\n"
                                << true;
    QTest::newRow("nothing decodes") << "[Connection Manager]\n  Connection1 = 0, 0, , , , , , , , "
                                        ", , , \"Short\", \"\", \"20 04\";\n"
                                     << true;
    QTest::newRow("a directory") << "/" << false;
  }
  void nothingUsableClosesWithMessage() {
    QFETCH(QString, content);
    QFETCH(bool, exact);
    Fixture f;
    const fs::path file = f.h.dir / "adapter.eds";
    if (content == "/")
      fs::create_directories(file);
    else if (content != "-")
      testing_support::write_bytes(file, content.toStdString());
    ShowCounter shows;
    // The dialog shows itself once, then its 10 ms single-shot timer closes it; choose returns
    // nothing and exactly one error is logged.
    f.dlg->installEventFilter(&shows);
    QCOMPARE(f.dlg->TCloseTimer().interval(), 10);
    QVERIFY(f.dlg->TCloseTimer().isSingleShot());
    QVERIFY(!f.dlg->choose(file));
    QCOMPARE(shows.shows, 1);  // it appeared before it closed
    QVERIFY(!f.dlg->isVisible());
    QCOMPARE(f.h.messages.log.size(), size_t(1));
    QCOMPARE(f.h.messages.log[0].kind, Kind::Error);
    const std::string& text = f.h.messages.log[0].text;
    if (exact)
      QCOMPARE(text, std::string("Error!! No Valid Connection found"));
    else
      QVERIFY(text.rfind("Error!! No Valid Connection found (", 0) == 0);
    // A file with nothing usable leaves one empty row in the model rather than none.
    QCOMPARE(f.model()->rowCount(), 1);  // one empty row
    for (int c = 0; c < 9; ++c) QCOMPARE(f.cell(1, c), QString());
  }

  void everyOpeningRereadsTheFile() {
    Fixture f;
    const fs::path one = f.h.dir / "one.eds";
    testing_support::write_bytes(one, kOneConnection);
    on_modal([](QWidget* m) { click(m, "Btn_OK"); });
    QVERIFY(f.dlg->choose(kValve));
    QCOMPARE(f.model()->rowCount(), 3);
    // The check runs inside the modal action because the model is refilled from the file each time
    // the dialog opens.
    on_modal([&](QWidget* m) {
      QCOMPARE(f.model()->rowCount(), 1);
      QCOMPARE(f.cell(1, 1), QString("\"Only\""));
      click(m, "Btn_OK");
    });
    const std::optional<Texts> picked = f.dlg->choose(one);
    QVERIFY(picked);
    QVERIFY(same(*picked, Texts{"1", "101", "1", "100", "Default", "Default"}));
    // One entry after the second opening shows that the connection list is rebuilt on each
    // opening, not appended to.
    QCOMPARE(f.dlg->List_Conn().size(), size_t(1));
  }

  void languageChangeRelabels() {
    Fixture f;
    // The language entries replace the text of header column 1 and of the OK button once Set_Lang
    // runs.
    f.h.state.Lang_Table.apply_text("STR2307 = Nome\nSTR2302 = Conferma\n");
    f.dlg->Set_Lang();
    QCOMPARE(f.model()->headerData(1, Qt::Horizontal).toString(), QString("Nome"));
    QCOMPARE(child<QPushButton>(f.dlg.get(), "Btn_OK")->text(), QString("Conferma"));
  }
};

QTEST_MAIN(EdsChooserTest)
#include "tst_eds_chooser.moc"
