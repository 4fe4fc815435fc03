// The row buttons of every rule-table module by their keys: Ctrl+Shift+C
// copies the current row, Ctrl+Shift+V pastes it, the hints name the keys and
// the keyboard stays in the table.
#include <QtTest>

#include "modules/ModuleDialog.h"
#include "modules/module_registry.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;

class ModuleRowKeysTest : public QObject {
  Q_OBJECT
 private slots:
  // One data row per entry of module_table, named by its dialog class, so every registered module
  // is covered.
  void everyModuleCopiesAndPastesByKeys_data() {
    QTest::addColumn<QString>("dialog_class");
    for (const modules::ModuleDesc* d : modules::module_table())
      QTest::newRow(d->dialog_class.c_str()) << QString::fromStdString(d->dialog_class);
  }

  void everyModuleCopiesAndPastesByKeys() {
    QFETCH(QString, dialog_class);
    Harness h;
    h.start();
    fs::create_directories(h.dir / "PROJECTS" / "Plant" / "bin");
    h.state.set_active_project("Plant");
    ui::ModuleDialog* dlg = h.windows->module_dialog(dialog_class.toStdString());
    QVERIFY(dlg);
    bool checked = false;
    // QVERIFY and QCOMPARE inside the lambda return only from it, so checked is set last and
    // tested after run() to catch a failed step.
    const auto check = [&] {
      QVERIFY(QTest::qWaitForWindowActive(dlg));
      QCOMPARE(child<QPushButton>(dlg, "Btn_DelRow")->shortcut(),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
      QVERIFY(child<QPushButton>(dlg, "Btn_DelRow")->toolTip().endsWith("(Ctrl+Shift+D)"));
      QVERIFY(child<QPushButton>(dlg, "Btn_InsRow")->toolTip().endsWith("(Ctrl+Shift+I)"));
      QVERIFY(child<QPushButton>(dlg, "Btn_CopyRow")->toolTip().endsWith("(Ctrl+Shift+C)"));
      QVERIFY(child<QPushButton>(dlg, "Btn_PasteRow")->toolTip().endsWith("(Ctrl+Shift+V)"));

      // A row 1 that differs from the empty row 3 in a visible text column.
      rules::RuleTable& table = dlg->rules().table(0);
      int col = -1;
      // Columns are searched from 1 for the first visible Text column, and 7 is set there directly
      // in the rules.
      for (int c = 1; c < table.column_count() && col < 0; ++c)
        if (table.schema().columns[static_cast<std::size_t>(c)].kind == rules::EditorKind::Text &&
            !table.is_hidden(c))
          col = c;
      QVERIFY(col > 0);
      table.set_cell(1, col, "7");
      // The rules changed behind the model, so it is refreshed before the view is used.
      dlg->grid_model(0)->refresh();
      ui::RuleTableView* v = dlg->grid(0);
      v->go_to(1, col);
      v->setFocus();
      QTest::keyClick(v, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::qWait(200);  // a shortcut clicks its button with a short animation
      QVERIFY(!h.state.row_copy_buffer.cells.empty());
      // The copy buffer starts at column 1 of the copied row.
      QCOMPARE(h.state.row_copy_buffer.cells.front(), table.cell(1, 1));
      // Row 3 is still empty, so after the paste every cell from column 1 on must match row 1.
      v->go_to(3, col);
      QTest::keyClick(v, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
      QTest::qWait(200);
      QCOMPARE(QString::fromStdString(table.cell(3, col)), QString("7"));
      for (int c = 1; c < table.column_count(); ++c) QCOMPARE(table.cell(3, c), table.cell(1, c));
      // The shortcut's button must not keep the keyboard after clicking.
      QVERIFY(dlg->focusWidget() == v);
      checked = true;
    };
    on_modal([&](QWidget*) {
      check();
      dlg->reject();
    });
    dlg->run();
    QVERIFY(checked);
    // No message box may have come up during copy and paste.
    QVERIFY(h.messages.log.empty());
  }
};

QTEST_MAIN(ModuleRowKeysTest)
#include "tst_module_row_keys.moc"
