// The EtherNet/IP connection dialog driven offscreen: its grid (editors, the
// Enter walk, the header double click), the row buttons with their
// questions, validation messages, the file it writes and the EDS import.
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

#include "rules/RuleTableModel.h"
#include "rules/RuleTableView.h"
#include "rules/TFEtherNEtIP_EDS.h"
#include "modules/TFEtherNetIP_Master_Access.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;
using Answer = common::Messenger::Answer;
using Kind = common::RecordingMessenger::Entry::Kind;
using Access = ui::TFEtherNetIP_Master_Access;

namespace {

const std::string kEmptyFile =
    "<EtherNetIP_Master_Access></EtherNetIP_Master_Access>\n<!--SW_VERSION = 1.009-->\n";

// Cells 1..14 of a row that passes every check.
std::vector<std::string> valid_row(const std::string& ip, const std::string& num_input = "10") {
  return {"Y", ip,    "0", num_input, "0",       "10",      "100",
          "1", "100", "1", "101",     "Default", "Default", "PLC"};
}

// A started program with the project "Plant" active, the dialog and its chooser.
struct Fixture {
  Harness h;
  std::unique_ptr<ui::TFEtherNEtIP_EDS> eds;
  std::unique_ptr<Access> dlg;
  Fixture() {
    h.start();
    fs::create_directories(h.dir / "PROJECTS" / "Plant" / "bin");
    h.state.set_active_project("Plant");
    eds = std::make_unique<ui::TFEtherNEtIP_EDS>(h.ctx, &h.main());
    dlg = std::make_unique<Access>(h.ctx, &h.main());
    dlg->set_eds_chooser(eds.get());
  }
  fs::path rules_file() const { return h.state.files.EtherNetIP_Master_Rules; }
  rules::RuleTable& table() { return dlg->rules().table(); }
  ui::RuleTableView* view() { return dlg->grid(); }
  ui::RuleTableModel* model() { return dlg->grid_model(); }

  // Sets cells as an edit in the grid does (through the model).
  void put_row(int row, const std::vector<std::string>& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const int col = static_cast<int>(i) + 1;
      const QModelIndex index = model()->cell_index(row, col);
      if (col == rules::kColEnable)
        model()->setData(index, cells[i] == "Y" ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
      else
        model()->setData(index, QString::fromStdString(cells[i]));
    }
  }
  std::vector<std::string> row(int r) {
    std::vector<std::string> out;
    for (int c = 1; c < table().column_count(); ++c) out.push_back(table().cell(r, c));
    return out;
  }

  // Runs the dialog; `action` works on it while it is shown. A dialog still
  // open after the action is cancelled and reported through `left_open`.
  struct Outcome {
    int result = -1;
    bool left_open = false;
  };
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

// Runs `action` on the modal dialog named `name` once it is the active one
// (the plain on_modal would take the dialog that opens it).
void on_modal_named(const QString& name, std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, name, action]() {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible() || m->objectName() != name) return;
    timer->stop();
    timer->deleteLater();
    action(m);
  });
  timer->start();
}

QWidget* open_editor(ui::RuleTableView* v) {
  return static_cast<ui::RuleCellDelegate*>(v->itemDelegate())->open_editor();
}

// Types `text` as a user does: the first key opens the cell's editor and goes
// into it, the rest is typed there, Enter ends the edit.
void type_text(ui::RuleTableView* v, const QString& text) {
  QTest::keyClicks(v, text.left(1));
  QWidget* editor = open_editor(v);
  QVERIFY(editor);
  QTest::keyClicks(editor, text.mid(1));
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();  // the grid commits a closed editor after the key
}

void type_cell(ui::RuleTableView* v, int row, int col, const QString& text) {
  v->go_to(row, col);
  type_text(v, text);
}

// Sees the Enter keys that reach a widget.
struct EnterSpy : QObject {
  int enters = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return)
      ++enters;
    return false;
  }
};

// Presses Enter in the grid; true when the grid consumed it (the key did not
// go on to the dialog).
bool press_enter(ui::RuleTableView* v) {
  EnterSpy spy;
  QWidget* window = v->window();
  window->installEventFilter(&spy);
  QTest::keyClick(v, Qt::Key_Return);
  window->removeEventFilter(&spy);
  return spy.enters == 0;
}

// Clicks a cell with the mouse as a user does.
void click_cell(ui::RuleTableView* v, int row, int col) {
  const QModelIndex index = v->model()->index(row - 1, col);
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(index).center());
}

// The widget of the dialog that has the keyboard.
QWidget* focused() {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->focusWidget() ? modal->focusWidget() : QApplication::focusWidget();
}

// Types keys into whatever has the keyboard focus, as a user's keyboard does.
void type_into_focus(const QString& text) {
  for (const QChar c : text) QTest::keyClick(focused(), c.toLatin1());
}

QPoint cursor_of(ui::RuleTableView* v) {
  return {v->currentIndex().row() + 1, v->currentIndex().column()};  // (core row, column)
}

}  // namespace

class EtherNetIPAccessTest : public QObject {
  Q_OBJECT
 private slots:
  void newProjectOpensTenEnabledRowsAndSavesAnEmptyFile() {
    Fixture f;
    const auto out = f.run([&] {
      QCOMPARE(f.dlg->size(), QSize(1180, 337));
      // The controls are laid out over the whole client area, even though
      // the dialog built them only at its first showing.
      QCOMPARE(f.view()->geometry(), QRect(16, 60, 1180 - 32, 337 - 60 - 42));
      QCOMPARE(child<QPushButton>(f.dlg.get(), "Btn_Cancel")->geometry(),
               QRect(1180 - 116, 337 - 36, 100, 28));
      QCOMPARE(f.dlg->windowTitle(), QString("Set EtherNet/IP Slaves Access"));
      QCOMPARE(label_text(f.dlg.get(), "L_SW_Code"), QString("CF40710"));
      QCOMPARE(label_text(f.dlg.get(), "L_SW_Desc"), QString("Set EtherNet/IP Slaves Access"));
      auto* imp = child<QPushButton>(f.dlg.get(), "Btn_Import_EDS");
      QCOMPARE(imp->text(), QString("Import EDS"));
      QCOMPARE(imp->toolTip(), QString("Import a slave EtherNet/IP from EDS File (Ctrl+Shift+E)"));
      QCOMPARE(child<QPushButton>(f.dlg.get(), "Btn_DelRow")->text(), QString("Delete Row"));
      // Blank hints (OK and Cancel here) give no empty tooltip box.
      QVERIFY(child<QPushButton>(f.dlg.get(), "Btn_OK")->toolTip().isEmpty());
      QVERIFY(child<QPushButton>(f.dlg.get(), "Btn_Cancel")->toolTip().isEmpty());
      auto* m = f.model();
      QCOMPARE(m->rowCount(), 10);
      QCOMPARE(m->columnCount(), 15);
      QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QString("N"));
      QCOMPARE(m->headerData(9, Qt::Horizontal).toString(), QString("Conn. Point T > O"));
      QCOMPARE(m->headerData(14, Qt::Horizontal).toString(), QString("Mnemonic"));
      // Hints sit on the header cells of the field columns only.
      QCOMPARE(m->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
               QString("Insert the IP Address of EtherNet/IP Slave"));
      QCOMPARE(m->headerData(14, Qt::Horizontal, Qt::ToolTipRole).toString(),
               QString("Description of Slave EtherNet/IP"));
      QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
      QVERIFY(!m->data(m->cell_index(1, 2), Qt::ToolTipRole).isValid());
      for (int r = 1; r <= 10; ++r) {
        QCOMPARE(m->data(m->cell_index(r, 0)).toString(), QString::number(r));
        QCOMPARE(m->data(m->cell_index(r, 1), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!(m->flags(m->cell_index(r, 0)) & Qt::ItemIsEditable));
      }
      QVERIFY(m->flags(m->cell_index(1, 1)) & Qt::ItemIsUserCheckable);
      QVERIFY(m->flags(m->cell_index(1, 2)) & Qt::ItemIsEditable);
      QVERIFY(f.view()->verticalHeader()->isHidden());
      click(f.dlg.get(), "Btn_OK");
    });
    QCOMPARE(out.result, int(QDialog::Accepted));
    QVERIFY(!out.left_open);
    QVERIFY(f.h.messages.log.empty());
    QCOMPARE(testing_support::read_bytes(f.rules_file()), kEmptyFile);
  }

  void languageChangeRelabelsHeadersAndHints() {
    Fixture f;
    f.h.state.Lang_Table.apply_text(
        "STR0816 = Indirizzo IP\nSTR0824 = Indirizzo dello slave\nSTR0859 = Importa EDS\n");
    f.dlg->Set_Lang();
    QCOMPARE(f.model()->headerData(2, Qt::Horizontal).toString(), QString("Indirizzo IP"));
    QCOMPARE(f.model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
             QString("Indirizzo dello slave"));
    QCOMPARE(child<QPushButton>(f.dlg.get(), "Btn_Import_EDS")->text(), QString("Importa EDS"));
  }

  void validationStopsAtTheFirstFailure_data() {
    QTest::addColumn<int>("scenario");  // the rows filled, see the switch below
    QTest::addColumn<QString>("message");
    QTest::newRow("address only") << 1 << "Error row 1!! Start Input must be major or equal to 0";
    QTest::newRow("bad address in row 2")
        << 2 << "Error row 2!! IP Address must be a valid TCP IP Address (Ex. 192.168.1.125)";
    QTest::newRow("poll time 0") << 3 << "Error row 1!! Poll Time must be between 1 and 100000000";
    QTest::newRow("empty dim header")
        << 4 << "Error row 1!! Dimension Header T > O must be between 0 and 7. Default Value 0";
    QTest::newRow("input total")
        << 5 << "Error!! The Total Number of Input Bytes must be between 0 and 1438";
  }
  void validationStopsAtTheFirstFailure() {
    QFETCH(int, scenario);
    QFETCH(QString, message);
    Fixture f;
    const auto out = f.run([&] {
      switch (scenario) {
        case 1:
          f.put_row(1, {"Y", "192.168.1.10"});
          break;
        case 2:
          f.put_row(1, valid_row("192.168.1.10"));
          f.put_row(2, valid_row("192.168.1.300"));
          break;
        case 3: {
          auto r = valid_row("192.168.1.10");
          r[rules::kColTimePoll - 1] = "0";
          f.put_row(1, r);
          break;
        }
        case 4: {
          auto r = valid_row("192.168.1.10");
          r[rules::kColDimHeaderTO - 1] = "";
          r[rules::kColDimHeaderOT - 1] = "";
          f.put_row(1, r);
          break;
        }
        case 5:
          f.put_row(1, valid_row("192.168.1.10", "800"));
          f.put_row(2, valid_row("192.168.1.11", "700"));
          break;
      }
      click(f.dlg.get(), "Btn_OK");
    });
    QVERIFY(out.left_open);  // the error keeps the dialog open
    QCOMPARE(out.result, int(QDialog::Rejected));
    QCOMPARE(f.h.messages.log.size(), size_t(1));
    QCOMPARE(f.h.messages.log[0].kind, Kind::Error);
    QCOMPARE(QString::fromStdString(f.h.messages.log[0].text), message);
    QVERIFY(!fs::exists(f.rules_file()));
  }

  void typedRowsAreWrittenByteForByte() {
    Fixture f;
    const auto out = f.run([&] {
      auto* v = f.view();
      // Row 1 with the Enter walk: each Enter ends the edit and moves right.
      f.h.state.Conf_Settings.enable_jump_field_tables = true;
      v->go_to(1, 1);
      QVERIFY(press_enter(v));  // Enable stays ticked
      for (const char* text : {"192.168.1.20", "0", "16", "0", "8", "100", "1", "100", "1", "101",
                               "Default", "Default", "Valve Terminal"})
        type_text(v, text);
      QCOMPARE(cursor_of(v), QPoint(2, 1));  // after the last column: row 2, column 1
      // Row 2 cell by cell without the walk, disabled with the space bar.
      f.h.state.Conf_Settings.enable_jump_field_tables = false;
      QTest::keyClick(v, Qt::Key_Space);
      const char* row2[] = {"10.0.0.7", "16",  "4",   "8", "2",       "250",         "150",
                            "102",      "150", "101", "2", "default", "Pump & Drive"};
      for (int c = 2; c <= 14; ++c) type_cell(v, 2, c, row2[c - 2]);
      click(f.dlg.get(), "Btn_OK");
    });
    QVERIFY(f.h.messages.log.empty());
    QCOMPARE(out.result, int(QDialog::Accepted));
    QCOMPARE(testing_support::read_bytes(f.rules_file()),
             std::string("<EtherNetIP_Master_Access>\n"
                         "  <row Enable=\"Y\" IP_Address=\"192.168.1.20\" Start_Input=\"0\" "
                         "Num_Input=\"16\" Start_Output=\"0\" Num_Output=\"8\" Time_Poll=\"100\" "
                         "Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" "
                         "Connection_Point_O_T=\"101\" Dim_Header_T_O=\"Default\" "
                         "Dim_Header_O_T=\"Default\" Mnemonic=\"Valve Terminal\"></row>\n"
                         "  <row Enable=\"N\" IP_Address=\"10.0.0.7\" Start_Input=\"16\" "
                         "Num_Input=\"4\" Start_Output=\"8\" Num_Output=\"2\" Time_Poll=\"250\" "
                         "Instance_T_O=\"150\" Connection_Point_T_O=\"102\" Instance_O_T=\"150\" "
                         "Connection_Point_O_T=\"101\" Dim_Header_T_O=\"2\" "
                         "Dim_Header_O_T=\"default\" Mnemonic=\"Pump &amp; Drive\"></row>\n"
                         "</EtherNetIP_Master_Access>\n"
                         "<!--SW_VERSION = 1.009-->\n"));
    // The next opening shows the rows as typed.
    const auto again = f.run([&] {
      QCOMPARE(f.row(2)[rules::kColDimHeaderOT - 1], std::string("default"));
      QCOMPARE(f.row(1)[rules::kColMnemonic - 1], std::string("Valve Terminal"));
      click(f.dlg.get(), "Btn_Cancel");
    });
    QCOMPARE(again.result, int(QDialog::Rejected));
  }

  void typingAfterASecondClickEditsTheClickedCell() {
    // Click an empty cell, wait, click it again and type at once: the keys
    // go into that cell, never into another row through a keyboard search.
    Fixture f;
    testing_support::write_bytes(
        f.rules_file(),
        "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"10.0.0.1\" Time_Poll=\"20\"/>"
        "</EtherNetIP_Master_Access>");
    const auto out = f.run([&] {
      auto* v = f.view();
      click_cell(v, 8, rules::kColTimePoll);
      QTest::qWait(QApplication::doubleClickInterval() + 200);
      click_cell(v, 8, rules::kColTimePoll);
      type_into_focus("25");
      QTest::keyClick(focused(), Qt::Key_Return);
      QCoreApplication::processEvents();
      QTest::qWait(QApplication::doubleClickInterval() + 100);  // no late edit either
      QCOMPARE(f.table().cell(8, rules::kColTimePoll), std::string("25"));
      QCOMPARE(f.table().cell(1, rules::kColTimePoll), std::string("20"));
      QCOMPARE(cursor_of(v), QPoint(8, rules::kColTimePoll));
      QVERIFY(!v->editing());
      // The same with a cell that holds text: typing replaces it.
      click_cell(v, 1, rules::kColMnemonic);
      QTest::qWait(QApplication::doubleClickInterval() + 200);
      click_cell(v, 1, rules::kColMnemonic);
      type_into_focus("x");
      QTest::keyClick(focused(), Qt::Key_Return);
      QCoreApplication::processEvents();
      QCOMPARE(f.table().cell(1, rules::kColMnemonic), std::string("x"));
      // A letter typed on a cell with no editor (a check box) moves nothing.
      click_cell(v, 3, rules::kColEnable);
      type_into_focus("1");
      QCOMPARE(cursor_of(v), QPoint(3, rules::kColEnable));
      QVERIFY(!v->editing());
    });
    QVERIFY(out.left_open);
  }

  void aSecondClickAloneOpensTheEditorAfterTheDoubleClickInterval() {
    Fixture f;
    f.run([&] {
      auto* v = f.view();
      click_cell(v, 4, rules::kColNumInput);
      QTest::qWait(QApplication::doubleClickInterval() + 200);
      QVERIFY(!v->editing());  // one click selects only
      click_cell(v, 4, rules::kColNumInput);
      QVERIFY(!v->editing());
      QTRY_VERIFY_WITH_TIMEOUT(v->editing(), QApplication::doubleClickInterval() + 1000);
      QCOMPARE(cursor_of(v), QPoint(4, rules::kColNumInput));
    });
  }

  void refusedOkTakesTheUserToTheFailingCell() {
    Fixture f;
    f.run([&] {
      f.put_row(1, valid_row("10.0.0.1"));
      f.put_row(2, valid_row("10.0.0.2"));
      f.put_row(3, valid_row("10.0.0.3"));
      f.table().set_cell(3, rules::kColTimePoll, "0");
      f.model()->refresh();
      f.view()->go_to(1, rules::kColMnemonic);
      QTest::mouseClick(child<QPushButton>(f.dlg.get(), "Btn_OK"), Qt::LeftButton);
      QCOMPARE(f.h.messages.texts(),
               std::vector<std::string>{"Error row 3!! Poll Time must be between 1 and 100000000"});
      QVERIFY(f.dlg->isVisible());
      QCOMPARE(f.dlg->focusWidget(), static_cast<QWidget*>(f.view()));
      QCOMPARE(cursor_of(f.view()), QPoint(3, rules::kColTimePoll));
      QCOMPARE(f.view()->selectionModel()->selectedIndexes(),
               QModelIndexList{f.model()->cell_index(3, rules::kColTimePoll)});
      // Typing goes straight into that cell.
      type_into_focus("5");
      QTest::keyClick(focused(), Qt::Key_Return);
      QCoreApplication::processEvents();
      QCOMPARE(f.table().cell(3, rules::kColTimePoll), std::string("5"));
    });
  }

  void enterWalk_data() {
    QTest::addColumn<bool>("walk");
    QTest::addColumn<QPoint>("from");  // (core row, column)
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("consumed");
    QTest::newRow("off") << false << QPoint(3, 5) << QPoint(3, 5) << false;
    QTest::newRow("next column") << true << QPoint(3, 5) << QPoint(3, 6) << true;
    QTest::newRow("last column") << true << QPoint(3, 14) << QPoint(4, 1) << true;
    QTest::newRow("last row") << true << QPoint(10, 14) << QPoint(1, 1) << true;
    QTest::newRow("number column") << true << QPoint(5, 0) << QPoint(5, 0) << true;
  }
  void enterWalk() {
    QFETCH(bool, walk);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, consumed);
    Fixture f;
    f.run([&] {
      f.h.state.Conf_Settings.enable_jump_field_tables = walk;
      f.view()->go_to(from.x(), from.y());
      QCOMPARE(press_enter(f.view()), consumed);
      QCOMPARE(cursor_of(f.view()), to);
      QCOMPARE(QPoint(f.table().current_row(), f.table().current_col()), to);
      QVERIFY(!f.view()->editing());
      QVERIFY(f.dlg->isVisible());  // Enter never reaches a button
    });
  }

  void headerDoubleClickFitsTheColumnWhenTheOptionIsOn_data() {
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("onEdge");  // on the column's right border (the resize handle)
    QTest::newRow("off, middle") << false << false;
    QTest::newRow("off, border") << false << true;
    QTest::newRow("on, middle") << true << false;
    QTest::newRow("on, border") << true << true;
  }
  void headerDoubleClickFitsTheColumnWhenTheOptionIsOn() {
    QFETCH(bool, option);
    QFETCH(bool, onEdge);
    Fixture f;
    f.run([&] {
      f.h.state.Conf_Settings.Double_Click_Auto_Size = option;
      const int col = rules::kColIPAddress;
      const QString text = "A rather long address text";
      f.model()->setData(f.model()->cell_index(4, col), text);
      auto* header = f.view()->horizontalHeader();
      const int before = header->sectionSize(col);
      const int x = header->sectionViewportPosition(col) + (onEdge ? before - 1 : before / 2);
      QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                         QPoint(x, header->height() / 2));
      const int after = header->sectionSize(col);
      if (!option) {
        QCOMPARE(after, before);
        QCOMPARE(f.table().column_width(col), before);
      } else {
        QVERIFY(after >= QFontMetrics(f.view()->font()).horizontalAdvance(text));
        QVERIFY(after > before);
        QCOMPARE(f.table().column_width(col), after);
      }
    });
  }

  void rowButtonsAskBeforeLosingData() {
    Fixture f;
    const auto out = f.run([&] {
      for (int r = 1; r <= 10; ++r) f.put_row(r, {"Y", "10.0.0." + std::to_string(r)});
      auto* dlg = f.dlg.get();
      // Insert with row 10 in use: 1107, No keeps the table.
      f.view()->go_to(3, 2);
      f.h.messages.answers = {Answer::No};
      click(dlg, "Btn_InsRow");
      QCOMPARE(f.h.messages.log.back().kind, Kind::YesNo);
      QCOMPARE(f.h.messages.log.back().text, f.h.state.text(1107));
      QCOMPARE(f.table().cell(3, 2), std::string("10.0.0.3"));
      QCOMPARE(f.table().cell(10, 2), std::string("10.0.0.10"));
      // Yes inserts an enabled empty row and pushes row 10 out.
      f.h.messages.answers = {Answer::Yes};
      click(dlg, "Btn_InsRow");
      QCOMPARE(f.row(3),
               (std::vector<std::string>{"Y", "", "", "", "", "", "", "", "", "", "", "", "", ""}));
      QCOMPARE(f.table().cell(4, 2), std::string("10.0.0.3"));
      QCOMPARE(f.table().cell(10, 2), std::string("10.0.0.9"));
      QCOMPARE(f.model()->data(f.model()->cell_index(10, 2)).toString(), QString("10.0.0.9"));
      // Delete asks with the row number; only Yes deletes.
      f.view()->go_to(2, 5);
      f.h.messages.answers = {Answer::No};
      click(dlg, "Btn_DelRow");
      QCOMPARE(f.h.messages.log.back().text,
               std::string("Are you sure to delete the Row number 2"));
      QCOMPARE(f.table().cell(2, 2), std::string("10.0.0.2"));
      f.h.messages.answers = {Answer::Yes};
      click(dlg, "Btn_DelRow");
      QCOMPARE(f.table().cell(2, 2), std::string(""));  // the inserted empty row moved up
      QCOMPARE(f.table().cell(10, 2), std::string(""));
      QCOMPARE(f.table().cell(10, 1), std::string(""));
      QCOMPARE(cursor_of(f.view()), QPoint(2, 5));  // the cursor stays
      click(dlg, "Btn_Cancel");
    });
    QCOMPARE(out.result, int(QDialog::Rejected));
    QVERIFY(!fs::exists(f.rules_file()));  // Cancel writes nothing
  }

  void okAsksBeforeDroppingRowsBelowTheFirstGap() {
    Fixture f;
    const auto out = f.run([&] {
      f.put_row(1, valid_row("192.168.1.10"));
      f.put_row(3, valid_row("192.168.1.12"));  // row 2 has no address
      f.h.messages.answers = {Answer::No};
      click(f.dlg.get(), "Btn_OK");
      QCOMPARE(f.h.messages.log.size(), size_t(1));
      QCOMPARE(f.h.messages.log[0].kind, Kind::YesNo);
      QCOMPARE(f.h.messages.log[0].text, f.h.state.text(1106));
      QVERIFY(f.dlg->isVisible());
      QVERIFY(!fs::exists(f.rules_file()));
      f.h.messages.answers = {Answer::Yes};
      click(f.dlg.get(), "Btn_OK");
    });
    QCOMPARE(out.result, int(QDialog::Accepted));
    const std::string file = testing_support::read_bytes(f.rules_file());
    QVERIFY(file.find("192.168.1.10") != std::string::npos);
    QVERIFY(file.find("192.168.1.12") == std::string::npos);
  }

  void copyAndPaste() {
    Fixture f;
    // Another table with another column count shares the program's buffer.
    rules::TableSpec schema;
    schema.rule_rows = 3;
    schema.columns.resize(3);
    schema.columns[0].kind = rules::EditorKind::RowNumber;
    rules::RuleTable other(schema);
    other.set_cell(1, 1, "cob");
    other.set_cell(1, 2, "8");

    f.run([&] {
      auto* dlg = f.dlg.get();
      f.put_row(1, valid_row("192.168.1.10"));
      f.view()->go_to(2, 3);
      click(dlg, "Btn_PasteRow");  // nothing copied in this opening
      QCOMPARE(f.h.messages.texts(),
               std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
      f.view()->go_to(1, 4);
      click(dlg, "Btn_CopyRow");
      QCOMPARE(f.h.state.row_copy_buffer.cells, f.row(1));
      f.view()->go_to(2, 3);
      click(dlg, "Btn_PasteRow");  // row 2 holds only its Enable tick: no question
      QCOMPARE(f.h.messages.log.size(), size_t(1));
      QCOMPARE(f.row(2), f.row(1));
      QCOMPARE(f.model()->data(f.model()->cell_index(2, 2)).toString(), QString("192.168.1.10"));
      f.put_row(2, {"N", "10.1.1.1"});
      f.h.messages.answers = {Answer::No};
      click(dlg, "Btn_PasteRow");  // row 2 in use: 1100, No keeps it
      QCOMPARE(f.h.messages.log.back().text, f.h.state.text(1100));
      QCOMPARE(f.table().cell(2, 2), std::string("10.1.1.1"));

      // The other table copies last: the dialog's paste sees two cells, not fourteen.
      QCOMPARE(other.Copy_Row(1, f.h.state.row_copy_buffer), rules::RowOpResult::Done);
      f.h.messages.clear();
      click(dlg, "Btn_PasteRow");
      QCOMPARE(
          f.h.messages.texts(),
          std::vector<std::string>{"Error in the Copy values!!! Copy a valid row before Paste it"});
      QCOMPARE(f.table().cell(2, 2), std::string("10.1.1.1"));
      // And the other way round.
      click(dlg, "Btn_CopyRow");
      QCOMPARE(f.h.state.row_copy_buffer.cells.size(), size_t(14));
      f.h.messages.clear();
      QCOMPARE(other.Paste_Row(2, f.h.state.row_copy_buffer, f.h.messages, f.h.state.Lang_Table),
               rules::RowOpResult::WrongColumnCount);
      QCOMPARE(f.h.messages.texts(), std::vector<std::string>{f.h.state.text(1101)});
      click(dlg, "Btn_Cancel");
    });
    // The buffer outlives the opening, the row-copied flag does not.
    QCOMPARE(f.h.state.row_copy_buffer.cells.size(), size_t(14));
    f.h.messages.clear();
    f.run([&] {
      f.view()->go_to(5, 2);
      click(f.dlg.get(), "Btn_PasteRow");
      QCOMPARE(f.h.messages.texts(), std::vector<std::string>{f.h.state.text(1102)});
      QCOMPARE(f.table().cell(5, 2), std::string(""));
      click(f.dlg.get(), "Btn_Cancel");
    });
  }

  // Row buttons by their keys, with the keyboard staying in the table after
  // every button; Delete, Ctrl+C and Ctrl+V work on the selected cells.
  void keyboardAlone() {
    Fixture f;
    QClipboard* clip = QGuiApplication::clipboard();
    f.run([&] {
      auto* dlg = f.dlg.get();
      auto* v = f.view();
      QVERIFY(QTest::qWaitForWindowActive(dlg));
      QCOMPARE(child<QPushButton>(dlg, "Btn_DelRow")->toolTip(),
               QString("Delete the Selected Row in the table (Ctrl+Shift+D)"));
      QCOMPARE(child<QPushButton>(dlg, "Btn_PasteRow")->toolTip(),
               QString("Paste the Copied Fields in the Selected Row (Ctrl+Shift+V)"));
      f.put_row(1, valid_row("192.168.1.10"));
      f.put_row(2, {"N", "10.0.0.2", "7"});

      // A clicked row button leaves the keyboard in the table.
      for (const char* b : {"Btn_CopyRow", "Btn_InsRow", "Btn_DelRow", "Btn_PasteRow"}) {
        v->go_to(5, 2);
        f.h.messages.answers = {Answer::No};
        click(dlg, b);
        QVERIFY2(dlg->focusWidget() == v, b);
      }
      f.h.file_dialogs.answers = {std::nullopt};
      click(dlg, "Btn_Import_EDS");
      QVERIFY(dlg->focusWidget() == v);
      f.h.messages.clear();

      // Copy Row and Paste Row by their keys.
      v->go_to(1, 3);
      QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::qWait(200);  // a shortcut clicks its button with a short animation
      QCOMPARE(f.h.state.row_copy_buffer.cells, f.row(1));
      v->go_to(4, 3);
      QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::qWait(200);
      QCOMPARE(f.row(4), f.row(1));
      QVERIFY(dlg->focusWidget() == v);

      // A block of cells to the clipboard as tab-separated lines.
      const auto block = [&](int r1, int c1, int r2, int c2) {
        v->setCurrentIndex(f.model()->cell_index(r1, c1));
        v->selectionModel()->select(
            QItemSelection(f.model()->cell_index(r1, c1), f.model()->cell_index(r2, c2)),
            QItemSelectionModel::ClearAndSelect);
      };
      block(1, 1, 2, 3);
      QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier);
      QCOMPARE(clip->text(), QString("Y\t192.168.1.10\t0\nN\t10.0.0.2\t7"));

      // Pasted from the top-left selected cell; the row numbers stay.
      block(6, 1, 6, 1);
      QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(f.table().cell(6, 1), std::string("Y"));
      QCOMPARE(f.table().cell(6, 2), std::string("192.168.1.10"));
      QCOMPARE(f.table().cell(7, 1), std::string("N"));
      QCOMPARE(f.table().cell(7, 3), std::string("7"));
      QCOMPARE(f.table().cell(6, 0), std::string("6"));
      // A block from a spreadsheet (CR LF lines, a last line end) starting in
      // the row-number column only fills what can be edited.
      clip->setText("x\t10.9.9.9\r\ny\t10.9.9.8\r\n");
      block(8, 0, 8, 0);
      QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(f.table().cell(8, 0), std::string("8"));
      QCOMPARE(f.table().cell(8, 1), std::string("Y"));  // "10.9.9.9" is no tick: left alone
      QCOMPARE(f.table().cell(9, 0), std::string("9"));
      // One value fills every selected cell.
      clip->setText("55");
      block(6, 3, 8, 3);
      QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier);
      for (int r = 6; r <= 8; ++r) QCOMPARE(f.table().cell(r, 3), std::string("55"));

      // Delete empties the selected cells and clears the ticks.
      block(6, 1, 7, 3);
      QTest::keyClick(v, Qt::Key_Delete);
      for (int r = 6; r <= 7; ++r) {
        QCOMPARE(f.table().cell(r, 2), std::string(""));
        QCOMPARE(f.table().cell(r, 3), std::string(""));
        QVERIFY(!f.table().is_checked(r, 1));
      }
      QCOMPARE(f.table().cell(8, 3), std::string("55"));
      QCOMPARE(f.row(1), valid_row("192.168.1.10"));
      QVERIFY(f.h.messages.log.empty());
      click(dlg, "Btn_Cancel");
    });
  }

  void edsImportFillsTheFirstFreeRow() {
    Fixture f;
    const std::string eds = std::string(CF_TEST_DATA_DIR) + "/valve_terminal.eds";
    QVERIFY(fs::exists(eds));
    f.run([&] {
      auto* dlg = f.dlg.get();
      f.put_row(1, {"Y", "192.168.1.10"});
      f.put_row(2, {"Y", "", "", "", "", "", "", "5"});  // an instance but no address: taken
      f.put_row(3, {"N", "", "", "", "", "", "250", "", "", "", "", "", "", "Keep me"});
      const auto before = f.row(3);

      // The file dialog is cancelled: no chooser.
      f.h.file_dialogs.answers = {std::nullopt};
      click(dlg, "Btn_Import_EDS");
      QCOMPARE(f.h.file_dialogs.asked.size(), size_t(1));
      QVERIFY(QString::fromStdString(f.h.file_dialogs.asked[0])
                  .endsWith("|EtherNet/IP EDS (*.eds)|*.eds"));
      QVERIFY(f.eds->isHidden());
      QCOMPARE(f.row(3), before);

      // The chooser is cancelled: nothing changes.
      f.h.file_dialogs.answers = {eds};
      on_modal_named("TFEtherNEtIP_EDS", [](QWidget* m) { click(m, "Btn_Cancel"); });
      click(dlg, "Btn_Import_EDS");
      QCOMPARE(f.row(3), before);

      // The second connection goes into row 3, next to what the user typed.
      f.h.file_dialogs.answers = {eds};
      on_modal_named("TFEtherNEtIP_EDS", [](QWidget* m) {
        auto* grid = child<ui::RuleTableView>(m, "ACG_EDS_Conn");
        grid->selectRow(1);
        click(m, "Btn_OK");
      });
      click(dlg, "Btn_Import_EDS");
      QCOMPARE(f.row(3), (std::vector<std::string>{"N", "", "", "", "", "", "250", "102", "100",
                                                   "102", "254", "Default", "3", "Keep me"}));
      QCOMPARE(f.model()->data(f.model()->cell_index(3, rules::kColConnPointOT)).toString(),
               QString("254"));
      QCOMPARE(cursor_of(f.view()), QPoint(3, rules::kColIPAddress));
      QCOMPARE(f.row(2)[rules::kColInstanceTO - 1], std::string("5"));
      QVERIFY(f.h.messages.log.empty());
      click(dlg, "Btn_Cancel");
    });

    // No free row (an address or an Instance T > O in each): said before any
    // file is asked for, and nothing opens.
    f.run([&] {
      for (int r = 1; r <= 9; ++r) f.put_row(r, {"Y", "10.0.0." + std::to_string(r)});
      f.put_row(10, {"N", "", "", "", "", "", "", "7"});
      std::vector<std::vector<std::string>> rows;
      for (int r = 1; r <= 10; ++r) rows.push_back(f.row(r));
      f.h.file_dialogs.asked.clear();
      f.h.file_dialogs.answers = {eds};
      click(f.dlg.get(), "Btn_Import_EDS");
      QVERIFY(f.h.file_dialogs.asked.empty());
      QVERIFY(f.eds->isHidden());
      QCOMPARE(f.h.messages.texts(),
               std::vector<std::string>{"Error!! Every row of the table is in use: delete a row, "
                                        "or empty its IP Address and Instance T > O, before "
                                        "importing a connection from an EDS file"});
      for (int r = 1; r <= 10; ++r) QCOMPARE(f.row(r), rows[static_cast<size_t>(r - 1)]);
      QVERIFY(f.dlg->isVisible());
      click(f.dlg.get(), "Btn_Cancel");
    });
  }

  void doubleClickOnTheChoosersOkLeavesTheTableAlone() {
    Fixture f;
    const std::string eds = std::string(CF_TEST_DATA_DIR) + "/valve_terminal.eds";
    const bool had_file = fs::exists(f.rules_file());
    const std::string before = had_file ? testing_support::read_bytes(f.rules_file()) : "";
    bool chooser_closed = false, under_both = false, table_open = false, pressed_later = false;
    std::string imported;
    const auto out = f.run([&] {
      f.h.file_dialogs.answers = {eds};
      on_modal_named("TFEtherNEtIP_EDS", [&](QWidget* m) {
        child<ui::RuleTableView>(m, "ACG_EDS_Conn")->selectRow(0);
        auto* eds_ok = child<QPushButton>(m, "Btn_OK");
        auto* table_ok = child<QPushButton>(f.dlg.get(), "Btn_OK");
        // The table's OK lies right under the chooser's OK.
        f.dlg->move(f.dlg->pos() + eds_ok->mapToGlobal(eds_ok->rect().center()) -
                    table_ok->mapToGlobal(table_ok->rect().center()));
        const QPoint global = table_ok->mapToGlobal(table_ok->rect().center());
        under_both = eds_ok->rect().contains(eds_ok->mapFromGlobal(global));

        // A double click through the window system: the first click closes
        // the chooser, the second lands on the window below.
        constexpr int t0 = 100000000;
        QWindow* chooser = m->windowHandle();
        const QPointF in_chooser = chooser->mapFromGlobal(global);
        qt_handleMouseEvent(chooser, in_chooser, global, Qt::LeftButton, Qt::LeftButton,
                            QEvent::MouseButtonPress, Qt::NoModifier, t0);
        qt_handleMouseEvent(chooser, in_chooser, global, Qt::NoButton, Qt::LeftButton,
                            QEvent::MouseButtonRelease, Qt::NoModifier, t0 + 60);
        chooser_closed = !m->isVisible();
        QTimer::singleShot(0, f.dlg.get(), [&f, global] {
          QWindow* table = f.dlg->windowHandle();
          const QPointF in_table = table->mapFromGlobal(global);
          qt_handleMouseEvent(table, in_table, global, Qt::LeftButton, Qt::LeftButton,
                              QEvent::MouseButtonPress, Qt::NoModifier, t0 + 140);
          qt_handleMouseEvent(table, in_table, global, Qt::NoButton, Qt::LeftButton,
                              QEvent::MouseButtonRelease, Qt::NoModifier, t0 + 200);
        });
      });
      click(f.dlg.get(), "Btn_Import_EDS");
      QTest::qWait(50);
      table_open = f.dlg->isVisible();
      if (!table_open) return;
      imported = f.row(1)[rules::kColInstanceTO - 1];

      // A press of its own on the table's OK a moment later still acts: it is
      // not taken for the end of a double click. (Released away from the
      // button, so it does not click.)
      auto* table_ok = child<QPushButton>(f.dlg.get(), "Btn_OK");
      QWindow* table = f.dlg->windowHandle();
      const QPointF global = table_ok->mapToGlobal(QPointF(table_ok->rect().center()));
      const QPointF away = global + QPointF(0, 200);
      const int t1 = 100000000 + 5000;
      qt_handleMouseEvent(table, table->mapFromGlobal(global), global, Qt::LeftButton,
                          Qt::LeftButton, QEvent::MouseButtonPress, Qt::NoModifier, t1);
      pressed_later = table_ok->isDown();
      qt_handleMouseEvent(table, table->mapFromGlobal(away), away, Qt::NoButton, Qt::LeftButton,
                          QEvent::MouseButtonRelease, Qt::NoModifier, t1 + 60);
      click(f.dlg.get(), "Btn_Cancel");
    });
    QVERIFY(under_both);
    QVERIFY(chooser_closed);
    QVERIFY(table_open);
    // The imported connection waits in the first row for its address.
    QCOMPARE(imported, std::string("102"));
    QVERIFY(pressed_later);
    QVERIFY(!out.left_open);
    QCOMPARE(out.result, int(QDialog::Rejected));
    // The stray second click neither validated nor saved anything.
    QVERIFY(f.h.messages.log.empty());
    QCOMPARE(fs::exists(f.rules_file()), had_file);
    if (had_file) QCOMPARE(testing_support::read_bytes(f.rules_file()), before);
  }

  void unusableFileIsReportedAndNotOpened_data() {
    QTest::addColumn<bool>("directory");
    QTest::newRow("not well-formed") << false;
    QTest::newRow("a directory") << true;
  }
  void unusableFileIsReportedAndNotOpened() {
    QFETCH(bool, directory);
    Fixture f;
    const std::string broken = "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"1.2.3.4\"";
    if (directory)
      fs::create_directories(f.rules_file() / "x");
    else
      testing_support::write_bytes(f.rules_file(), broken);
    ShowCounter shows;
    f.dlg->installEventFilter(&shows);
    QCOMPARE(f.dlg->run(), int(QDialog::Rejected));
    QCOMPARE(shows.shows, 0);
    QCOMPARE(f.h.messages.log.size(), size_t(1));
    QCOMPARE(f.h.messages.log[0].kind, Kind::Error);
    const std::string& text = f.h.messages.log[0].text;
    // A file that exists but cannot be read is no XML fault: it has its own message.
    QVERIFY(text.rfind(directory ? "Error! The file could not be read: "
                                 : "Error! The file is not a valid XML document: ",
                       0) == 0);
    QVERIFY(text.find("EtherNetIP_Master_Rules.xml") != std::string::npos);
    if (!directory) QCOMPARE(testing_support::read_bytes(f.rules_file()), broken);
  }

  void withoutAProjectItDoesNotOpen() {
    Fixture f;
    f.h.state.set_active_project("");
    ShowCounter shows;
    f.dlg->installEventFilter(&shows);
    QCOMPARE(f.dlg->run(), int(QDialog::Rejected));
    QCOMPARE(shows.shows, 0);
    QCOMPARE(f.h.messages.texts(), std::vector<std::string>{"Error! Project not Valid"});
  }

  void failedSaveKeepsTheDialogOpen() {
    Fixture f;
    testing_support::write_bytes(f.rules_file(), kEmptyFile);
    const auto out = f.run([&] {
      f.put_row(1, valid_row("192.168.1.10"));
      // A directory in the file's place cannot be replaced by a file.
      fs::remove(f.rules_file());
      fs::create_directories(f.rules_file() / "x");
      click(f.dlg.get(), "Btn_OK");
      QVERIFY(f.dlg->isVisible());
      QCOMPARE(f.h.messages.log.size(), size_t(1));
      QCOMPARE(f.h.messages.log[0].kind, Kind::Error);
      QVERIFY(f.h.messages.log[0].text.rfind("Error! The file could not be written: ", 0) == 0);
      QCOMPARE(f.table().cell(1, 2), std::string("192.168.1.10"));  // nothing lost
      // Once the path is free again, OK saves and closes.
      fs::remove_all(f.rules_file());
      click(f.dlg.get(), "Btn_OK");
    });
    QCOMPARE(out.result, int(QDialog::Accepted));
    QVERIFY(testing_support::read_bytes(f.rules_file()).find("192.168.1.10") != std::string::npos);
  }

  void moduleTableEditorsFollowColumnKinds() {
    // A sibling product's table shown by the same model and grid.
    Harness h;
    h.start();
    rules::TableSpec schema;
    schema.rule_rows = 2000;
    schema.enable_column = true;
    schema.columns.resize(7);
    schema.columns[0].kind = rules::EditorKind::RowNumber;
    schema.columns[1].kind = rules::EditorKind::CheckBox;
    schema.columns[2].kind = rules::EditorKind::FixedList;
    schema.columns[2].items = {"Bool", "Int"};
    schema.columns[3].kind = rules::EditorKind::PositionList;
    schema.columns[3].items = {"None"};
    schema.columns[4].kind = rules::EditorKind::EditableList;
    schema.columns[4].items = {"Auto"};
    schema.columns[5].kind = rules::EditorKind::Text;
    schema.columns[5].max_length = 5;
    schema.columns[6].hidden = true;
    schema.columns[6].width = 40;
    rules::RuleTable table(schema);
    table.set_position_count(3, 3);
    table.set_cell(7, 2, "Other");  // not an item of the fixed list
    ui::RuleTableModel model(table, h.state.Lang_Table);
    ui::RuleTableView view;
    view.set_rule_model(&model);
    view.set_number_click_selects_row(true);
    view.resize(600, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QCOMPARE(model.rowCount(), 2000);
    QVERIFY(view.isColumnHidden(6));
    QVERIFY(!view.isColumnHidden(5));

    auto editor_at = [&](int row, int col) {
      view.go_to(row, col);
      view.edit(view.currentIndex());
      return open_editor(&view);
    };
    auto* fixed = qobject_cast<QComboBox*>(editor_at(7, 2));
    QVERIFY(fixed);
    QVERIFY(!fixed->isEditable());
    QCOMPARE(fixed->count(), 2);
    QCOMPARE(fixed->currentIndex(), -1);
    QTest::keyClick(fixed, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(table.cell(7, 2), std::string("Other"));  // kept until the user picks an item
    fixed = qobject_cast<QComboBox*>(editor_at(7, 2));
    fixed->setCurrentIndex(1);
    view.commit_open_editor();
    QCOMPARE(table.cell(7, 2), std::string("Int"));

    auto* positions = qobject_cast<QComboBox*>(editor_at(1500, 3));
    QVERIFY(positions);
    QStringList items;
    for (int i = 0; i < positions->count(); ++i) items << positions->itemText(i);
    QCOMPARE(items, QStringList({"None", "0", "1", "2"}));
    view.commit_open_editor();

    auto* editable = qobject_cast<QComboBox*>(editor_at(2, 4));
    QVERIFY(editable && editable->isEditable());
    QTest::keyClicks(editable, "auto");  // no completion to another letter case
    view.commit_open_editor();
    QCOMPARE(table.cell(2, 4), std::string("auto"));

    auto* line = qobject_cast<QLineEdit*>(editor_at(2, 5));
    QVERIFY(line);
    QCOMPARE(line->maxLength(), 5);
    view.commit_open_editor();

    // Check boxes toggle in place; the row number takes no input.
    view.go_to(2, 1);
    QTest::keyClick(&view, Qt::Key_Space);
    QVERIFY(!view.editing());
    QCOMPARE(table.cell(2, 1), std::string("N"));
    view.go_to(2, 0);
    QTest::keyClicks(&view, "9");
    QVERIFY(!view.editing());
    QCOMPARE(table.cell(2, 0), std::string("2"));

    // A click on a row's number selects the whole row.
    const QModelIndex number = model.cell_index(1, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      view.visualRect(number).center());
    QCOMPARE(view.selectionModel()->selectedIndexes().size(), 7);
    QVERIFY(view.selectionModel()->isRowSelected(0, QModelIndex()));

    // A read-only table (a chooser) offers no editing at all.
    model.set_read_only(true);
    QCOMPARE(model.flags(model.cell_index(3, 5)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable),
             Qt::ItemFlags());
    QVERIFY(!model.setData(model.cell_index(3, 5), "x"));
  }
};

QTEST_MAIN(EtherNetIPAccessTest)
#include "tst_ethernetip_access.moc"
