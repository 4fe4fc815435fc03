// The rule-table module dialogs driven offscreen: the frame's show / validate
// / save cycle and its questions on the SNMP dialog (two tables), the SNMP
// renumbering on a check-box click, the CAN focus after opening, and the main
// window's dormant buttons.
#include <QTabWidget>
#include <QtTest>

#include "modules/ModuleDialog.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;
using Answer = common::Messenger::Answer;
using Kind = common::RecordingMessenger::Entry::Kind;

namespace {

// A project file with two enabled read rules at positions 10 and 11 and an empty write table;
// tests compare the file against this exact text afterwards, so an unedited OK must write back
// every byte, trailing version comment included.
const std::string kSnmpFile =
    "<SNMP_Trap>\n  <SNMP_Trap_Read>\n"
    "    <row Enable=\"Y\" Community_Name=\"Public\" Type=\"Int\" On_Change=\"N\" On_Command=\"N\" "
    "On_Timer=\"N\" Time=\"\" Position=\"10\" Bit=\"0\" NumBits=\"16\" Description=\"ra\" "
    "IP_Address=\"10.0.0.1\" Conversion=\"None\" Mnemonic=\"\"></row>\n"
    "    <row Enable=\"Y\" Community_Name=\"Public\" Type=\"Int\" On_Change=\"N\" On_Command=\"N\" "
    "On_Timer=\"N\" Time=\"\" Position=\"11\" Bit=\"0\" NumBits=\"16\" Description=\"rb\" "
    "IP_Address=\"10.0.0.1\" Conversion=\"None\" Mnemonic=\"\"></row>\n"
    "  </SNMP_Trap_Read>\n  <SNMP_Trap_Write></SNMP_Trap_Write>\n</SNMP_Trap>\n"
    "<!--SW_VERSION = 1.000-->\n";

// Starts the harness, optionally makes a project with a bin folder active, then fetches the dialog
// by class name; qFatal ends the whole test binary if that name yields nothing.
struct Fixture {
  Harness h;
  ui::ModuleDialog* dlg = nullptr;
  explicit Fixture(const char* dialog_class, bool project = true) {
    h.start();
    if (project) {
      fs::create_directories(h.dir / "PROJECTS" / "Plant" / "bin");
      h.state.set_active_project("Plant");
    }
    dlg = h.windows->module_dialog(dialog_class);
    if (!dlg) qFatal("no dialog %s", dialog_class);
  }
  // Resolves against the active project's folder, so the project must be set before a test writes
  // its module file.
  fs::path file(const std::string& name) const { return h.state.Active_Project_Dir / name; }
  ui::RuleTableModel* model(int t) { return dlg->grid_model(t); }
  // Edits go through setData on the model, as a grid edit would, so the dialog's checks see them.
  void put(int t, int row, int col, const QString& text) {
    model(t)->setData(model(t)->cell_index(row, col), text);
  }

  // result stays -1 until the dialog's run returns; left_open records that the action did not
  // close the dialog itself.
  struct Outcome {
    int result = -1;
    bool left_open = false;
  };
  // The action is registered with on_modal before the blocking run call, so it executes while the
  // dialog is modal; if it leaves the dialog visible it is rejected so run can return, and tests
  // that expect their own OK or Cancel to close it check left_open.
  Outcome run(const std::function<void()>& action) {
    Outcome out;
    on_modal([&](QWidget*) {
      action();
      if (dlg->isVisible()) {
        out.left_open = true;
        dlg->reject();
      }
    });
    out.result = dlg->run();
    return out;
  }
};

}  // namespace

class ModuleDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // Row 2 of the read table holds the file's second rule, so Position (column 8) reads 11 and the
  // number column reads 2.
  void frameLoadsShowsTextsAndOkWritesTheFile() {
    Fixture f("TFSNMP_Trap_Access");
    testing_support::write_bytes(f.file("SNMP_Trap.xml"), kSnmpFile);
    const auto out = f.run([&] {
      QCOMPARE(f.dlg->size(), QSize(1256, 337));
      QCOMPARE(f.dlg->windowTitle(), QString("Set SNMP Trap Access"));
      QCOMPARE(label_text(f.dlg, "L_SW_Code"), QString("CF40710"));
      QCOMPARE(label_text(f.dlg, "L_SW_Desc"), QString("Set SNMP Trap Access"));
      auto* pages = child<QTabWidget>(f.dlg, "PageControl1");
      QCOMPARE(pages->count(), 2);
      QCOMPARE(pages->tabText(0), QString("SNMP Read"));
      QCOMPARE(pages->tabText(1), QString("SNMP Write"));
      QCOMPARE(child<QPushButton>(f.dlg, "Btn_PasteRow")->text(), QString("Paste Row"));
      QCOMPARE(child<QPushButton>(f.dlg, "Btn_OK")->toolTip(),
               QString("Confirm and save the SNMP Trap List"));
      QVERIFY(child<ui::RuleTableView>(f.dlg, "ACG_SNMP_Write"));
      auto* m = f.model(0);
      QCOMPARE(m->rowCount(), 256);
      QCOMPARE(m->headerData(11, Qt::Horizontal).toString(), QString("Description"));
      QCOMPARE(m->headerData(13, Qt::Horizontal, Qt::ToolTipRole).toString(),
               QString("Select the Data Conversion from Float to Int"));
      QCOMPARE(m->data(m->cell_index(2, 8)).toString(), QString("11"));
      QCOMPARE(m->data(m->cell_index(2, 0)).toString(), QString("2"));
      // With no edits, OK must accept, ask nothing and leave the file byte-identical.
      click(f.dlg, "Btn_OK");
    });
    QCOMPARE(out.result, int(QDialog::Accepted));
    QVERIFY(f.h.messages.log.empty());
    QCOMPARE(testing_support::read_bytes(f.file("SNMP_Trap.xml")), kSnmpFile);
  }

  void loadingAModuleFileShowsABusyCursor() {
    Fixture f("TFSNMP_Trap_Access");
    testing_support::write_bytes(f.file("SNMP_Trap.xml"), kSnmpFile);
    // The handlers are connected before run, so every model change made while loading records
    // whether a busy override cursor was active at that moment.
    std::vector<bool> busy_while_loading;
    for (int t = 0; t < 2; ++t)
      QObject::connect(f.model(t), &QAbstractItemModel::dataChanged, [&] {
        busy_while_loading.push_back(QApplication::overrideCursor() &&
                                     QApplication::overrideCursor()->shape() == Qt::BusyCursor);
      });
    bool busy_while_open = true;
    // Once the dialog is up and modal, no override cursor may remain.
    f.run([&] { busy_while_open = QApplication::overrideCursor() != nullptr; });
    // The tables show the loaded file (the last change of each) under the busy cursor.
    QVERIFY(busy_while_loading.size() >= 2);
    QCOMPARE(std::vector<bool>(busy_while_loading.end() - 2, busy_while_loading.end()),
             std::vector<bool>({true, true}));
    QVERIFY(!busy_while_open);
  }

  void validationMessageKeepsTheDialogOpenAndCancelWritesNothing() {
    Fixture f("TFSNMP_Trap_Access");
    testing_support::write_bytes(f.file("SNMP_Trap.xml"), kSnmpFile);
    const auto out = f.run([&] {
      // Column 2 of write row 1 gets a community name while column 3, the type, stays empty.
      f.put(1, 1, 2, "Public");  // a write rule without a type
      // Starting on page 0 lets the test show that a failed check switches to the page of the
      // failing table.
      f.dlg->pages()->setCurrentIndex(0);
      click(f.dlg, "Btn_OK");
      QVERIFY(f.dlg->isVisible());
      QCOMPARE(f.dlg->pages()->currentIndex(), 1);  // the failing table's page
      // The failing cell (row 1's Type) has the keyboard, selected alone.
      auto* g = f.dlg->grid(1);
      QCOMPARE(f.dlg->focusWidget(), static_cast<QWidget*>(g));
      QCOMPARE(g->currentIndex(), f.model(1)->cell_index(1, 3));
      QCOMPARE(g->selectionModel()->selectedIndexes(),
               QModelIndexList{f.model(1)->cell_index(1, 3)});
      // Fixing the cell and then cancelling must still write nothing.
      f.put(1, 1, 3, "Int");
      click(f.dlg, "Btn_Cancel");
    });
    QCOMPARE(out.result, int(QDialog::Rejected));
    QVERIFY(!out.left_open);
    QCOMPARE(f.h.messages.texts(),
             std::vector<std::string>{"Error row 1!! [SNMP Write] Type must be selected"});
    QCOMPARE(testing_support::read_bytes(f.file("SNMP_Trap.xml")), kSnmpFile);
    // The next opening shows the file again, not the cancelled edits.
    f.run([&] {
      QCOMPARE(f.model(1)->data(f.model(1)->cell_index(1, 2)).toString(), QString());
      click(f.dlg, "Btn_Cancel");
    });
  }

  void questionsBeforeDroppingRowsAndPushingOutTheLastRow() {
    Fixture f("TFSNMP_Trap_Access");
    testing_support::write_bytes(f.file("SNMP_Trap.xml"), kSnmpFile);
    // Both questions are answered No, so neither the save nor the insertion goes ahead.
    f.h.messages.answers = {Answer::No, Answer::No};
    const auto out = f.run([&] {
      // A cell filled at row 5 leaves a gap after the file's two rules; OK then asks text 1106
      // and, on No, stays open.
      f.put(0, 5, 14, "left below the gap");
      click(f.dlg, "Btn_OK");
      QVERIFY(f.dlg->isVisible());
      // With the last row (256) filled, inserting at row 1 asks text 1107; on No, row 256 keeps
      // its content.
      f.put(0, 256, 2, "Public");
      f.dlg->grid(0)->go_to(1, 2);
      click(f.dlg, "Btn_InsRow");
      QCOMPARE(f.model(0)->data(f.model(0)->cell_index(256, 2)).toString(), QString("Public"));
      click(f.dlg, "Btn_Cancel");
    });
    QCOMPARE(out.result, int(QDialog::Rejected));
    const auto& log = f.h.messages.log;
    QCOMPARE(log.size(), std::size_t(2));
    QCOMPARE(log[0].kind, Kind::YesNo);
    QCOMPARE(log[0].text, f.h.state.text(1106));
    QCOMPARE(log[1].kind, Kind::YesNo);
    QCOMPARE(log[1].text, f.h.state.text(1107));
    QCOMPARE(testing_support::read_bytes(f.file("SNMP_Trap.xml")), kSnmpFile);
  }

  void malformedFileIsReportedAndTheDialogDoesNotOpen() {
    Fixture f("TFKNXAccess");
    // The file holds an unclosed root element only.
    testing_support::write_bytes(f.file("KNX_SetAccess.xml"), "<BACnet_to_KNX>");
    ShowCounter shows;
    f.dlg->installEventFilter(&shows);
    // run must reject without ever showing the dialog (the counter stays 0), report one message
    // starting with text 1109 (rfind at position 0 is a prefix test) and leave the file as it was.
    QCOMPARE(f.dlg->run(), int(QDialog::Rejected));
    QCOMPARE(shows.shows, 0);
    QCOMPARE(f.h.messages.log.size(), std::size_t(1));
    QVERIFY(f.h.messages.log[0].text.rfind(f.h.state.text(1109), 0) == 0);
    QCOMPARE(testing_support::read_bytes(f.file("KNX_SetAccess.xml")),
             std::string("<BACnet_to_KNX>"));
  }

  void snmpRenumbersWhenAnEnableBoxIsClicked() {
    Fixture f("TFSNMP_Trap_Access");
    testing_support::write_bytes(f.file("SNMP_Trap.xml"), kSnmpFile);
    f.run([&] {
      auto* m = f.model(0);
      auto* v = f.dlg->grid(0);
      QCOMPARE(m->data(m->cell_index(1, 0)).toString(), QString("1"));
      // A real click on the check box of row 1, column 1.
      v->scrollTo(m->cell_index(1, 1));
      // The check indicator's rect is computed through the style with HasCheckIndicator set, so
      // the click lands on the box itself rather than elsewhere in the cell.
      const QRect cell = v->visualRect(m->cell_index(1, 1));
      QStyleOptionViewItem opt;
      opt.rect = cell;
      opt.features = QStyleOptionViewItem::HasCheckIndicator;
      const QRect box = v->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, v);
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, box.center());
      // The rule data behind the model is checked as well as the display: the enable flag of row 1
      // is now N.
      QCOMPARE(f.dlg->rules().table(0).cell(1, 1), std::string("N"));
      // Row 1 loses its number and the rows below it are renumbered from 1.
      QCOMPARE(m->data(m->cell_index(1, 0)).toString(), QString());
      QCOMPARE(m->data(m->cell_index(2, 0)).toString(), QString("1"));
      QCOMPARE(m->data(m->cell_index(3, 0)).toString(), QString("2"));
      click(f.dlg, "Btn_Cancel");
    });
  }

  void canDialogsPutTheFocusIntoTheirTable() {
    for (const char* name : {"TFReceiveCAN", "TFTransmitCAN"}) {
      Fixture f(name);
      f.run([&] {
        // Neither CAN dialog gets a file here; each must still open with the keyboard in its table
        // at cell (1, 1).
        QCOMPARE(f.dlg->focusWidget(), static_cast<QWidget*>(f.dlg->grid(0)));
        QCOMPARE(f.dlg->grid(0)->currentIndex(), f.model(0)->cell_index(1, 1));
        click(f.dlg, "Btn_Cancel");
      });
    }
    // Checked without running the dialog: column 6 is hidden yet keeps its tooltip, and the size
    // is set at construction.
    Fixture t("TFTransmitCAN");
    QVERIFY(t.dlg->grid(0)->isColumnHidden(6));
    QCOMPARE(t.model(0)->headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QString("Enable or Disable the possibility to send the CAN Frame by Command"));
    QCOMPARE(t.dlg->size(), QSize(1100, 337));
  }

  void knxClickOnTheNumberCellSelectsTheRow() {
    Fixture f("TFKNXAccess");
    f.run([&] {
      auto* v = f.dlg->grid(0);
      auto* m = f.model(0);
      v->scrollTo(m->cell_index(3, 0));
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                        v->visualRect(m->cell_index(3, 0)).center());
      // Clicking the number cell of grid row 3 selects that whole row; cell_index(3, 0) has model
      // row 2, so the selection reports row 2, and column 16 is selected too.
      const QModelIndexList rows = v->selectionModel()->selectedRows();
      QCOMPARE(rows.size(), 1);
      QCOMPARE(rows[0].row(), 2);
      QVERIFY(v->selectionModel()->isSelected(m->cell_index(3, 16)));
      click(f.dlg, "Btn_Cancel");
    });
    // The CAN tables have no such selection.
    Fixture c("TFReceiveCAN");
    c.run([&] {
      auto* v = c.dlg->grid(0);
      auto* m = c.model(0);
      // The same click on a CAN table selects no full row.
      QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                        v->visualRect(m->cell_index(2, 0)).center());
      QVERIFY(v->selectionModel()->selectedRows().isEmpty());
      click(c.dlg, "Btn_Cancel");
    });
  }

  void mainWindowButtonsOpenTheModulesOnlyWithAProject() {
    Fixture f("TFKNXAccess", false);
    // Without a project the button is hidden, but click() still fires it and only message text 18
    // results.
    auto* b = child<QPushButton>(&f.h.main(), "Btn_KNX_Access");
    QVERIFY(!b->isVisible());
    b->click();
    QCOMPARE(f.h.messages.texts(), std::vector<std::string>{f.h.state.text(18)});
    fs::create_directories(f.h.dir / "PROJECTS" / "Plant" / "bin");
    f.h.state.set_active_project("Plant");
    f.h.messages.clear();
    bool shown = false;
    // With a project set, the modal widget must be the very dialog fetched earlier; rejecting it
    // returns control to the click.
    on_modal([&](QWidget* w) {
      shown = w == f.dlg;
      f.dlg->reject();
    });
    b->click();
    QVERIFY(shown);
    QVERIFY(f.h.messages.log.empty());
  }

  void changeLanguageRelabelsTheModules() {
    Fixture f("TFReceiveCAN");
    // Lines of the form STRnnnn = text replace entries 1400 and 1410; Change_Language then
    // relabels the already created dialog's title and header column 2.
    f.h.state.Lang_Table.apply_text("STR1400 = Ricezione CAN\nSTR1410 = Identificatore\n");
    f.h.main().Change_Language();
    QCOMPARE(f.dlg->windowTitle(), QString("Ricezione CAN"));
    QCOMPARE(f.model(0)->headerData(2, Qt::Horizontal).toString(), QString("Identificatore"));
  }
};

// QTEST_MAIN supplies the application and main, and the moc include is needed because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(ModuleDialogsTest)
#include "tst_module_dialogs.moc"
