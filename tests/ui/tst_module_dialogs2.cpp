// The BACnet, MQTT and CANopen module dialogs driven offscreen: the unit
// picker on an "Eng. Unit" cell, the default length of a type picked in the
// BACnet write table, the template editor on a Template cell, the page each
// dialog returns to, the row selection by its number cell and the dormant
// main-window buttons.
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QtTest>

#include "modules/CanopenDialogs.h"
#include "modules/TFBACnetSlaveSetAccess.h"
#include "modules/TFMQTT_Set_Topic.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// Read table: rule row 1 holds unit code 62 and row 2 the text "abc"; write table: row 1 holds
// code 1. The tests address these as rows 1 and 2, and column 2 of each grid is the Eng. Unit
// cell, so double_click(0, 1, 2) opens the picker on the 62.
const std::string kBacnetFile =
    "<BACnet_to_Modbus><BACnet_in_Read>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"62\" Position=\"0\" Bit=\"\" Length=\"2\" "
    "Swap=\"N\" Mnemonic=\"\"/>"
    "<row Data_Type=\"Analog Input\" Eng_Unit=\"abc\" Position=\"2\" Bit=\"\" Length=\"2\" "
    "Swap=\"N\" Mnemonic=\"\"/>"
    "</BACnet_in_Read><BACnet_in_Write>"
    "<row Data_Type=\"Analog Out\" Eng_Unit=\"1\" Position=\"0\" Bit=\"\" Length=\"2\" Swap=\"N\" "
    "Mnemonic=\"\"/>"
    "</BACnet_in_Write></BACnet_to_Modbus>";

// One publish row whose Template is "$VALUE$" and an empty subscribe table; the tests find that
// template in column 9 of table 0 and a topic in column 1.
const std::string kMqttFile =
    "<MQTT_Set_Topic><MQTT_Publish>"
    "<row Topic=\"a/b\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"2\" Position=\"0\" "
    "Template=\"$VALUE$\" Mnemonic=\"\"/>"
    "</MQTT_Publish><MQTT_Subscribe/></MQTT_Set_Topic>";

// Runs `action` on the next modal dialog, then closes `d` if the action left it
// open (a failed comparison returns early).
void on_dialog(QDialog* d, const std::function<void(QWidget*)>& action) {
  on_modal([d, action](QWidget* w) {
    action(w);
    // Without this reject, a failed comparison would leave d's modal loop running, and the test
    // would never get past the double click that opened it.
    if (d->isVisible()) d->reject();
  });
}

struct Fixture {
  Harness h;
  ui::ModuleDialog* dlg = nullptr;
  explicit Fixture(const char* dialog_class) {
    h.start();
    fs::create_directories(h.dir / "PROJECTS" / "Plant" / "bin");
    h.state.set_active_project("Plant");
    dlg = h.windows->module_dialog(dialog_class);
    // qFatal stops the whole run, not just one test, when module_dialog returns null for the class
    // name.
    if (!dlg) qFatal("no dialog %s", dialog_class);
  }
  fs::path file(const std::string& name) const { return h.state.Active_Project_Dir / name; }
  ui::RuleTableModel* model(int t) { return dlg->grid_model(t); }
  QString cell(int t, int row, int col) {
    // Reads the rule data itself, not the view, so a check sees what OK or Cancel left in the
    // rules.
    return QString::fromStdString(dlg->rules().table(t).cell(row, col));
  }
  // Double click on a rule cell as the user does.
  void double_click(int t, int row, int col) {
    ui::RuleTableView* g = dlg->grid(t);
    const QModelIndex index = model(t)->cell_index(row, col);
    // Scrolling first keeps visualRect inside the viewport; for a cell scrolled out of view the
    // click would land elsewhere and open nothing.
    g->scrollTo(index);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(index).center());
  }
  // Runs `action` while the dialog is open, then closes it with Cancel.
  void while_open(const std::function<void()>& action) {
    // The callback is registered before run() because run() blocks in the modal loop until the
    // dialog closes; capturing by reference holds because action outlives that loop.
    on_modal([&](QWidget*) {
      action();
      if (dlg->isVisible()) dlg->reject();
    });
    dlg->run();
  }
};

}  // namespace

class ModuleDialogs2Test : public QObject {
  Q_OBJECT
 private slots:
  void unitPickerShowsTheCellsUnitAndOkWritesTheSelection() {
    Fixture f("TFBACnetSlaveSetAccess");
    testing_support::write_bytes(f.file("BACnet_Slave_SetAccess.xml"), kBacnetFile);
    // module_dialog hands out the ModuleDialog base; the cast reaches the BACnet dialog's picker
    // accessor.
    auto* bacnet = static_cast<ui::TFBACnetSlaveSetAccess*>(f.dlg);
    ui::TFBACnet_Eng_Unit* p = bacnet->eng_unit();
    f.while_open([&] {
      QCOMPARE(f.dlg->size(), QSize(764, 337));
      QVERIFY(f.dlg->grid(0)->isColumnHidden(6));
      // Cell 62: code and description line; choose Area, second unit; OK.
      on_dialog(p, [&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(p));
        QCOMPARE(p->size(), QSize(548, 306));
        QCOMPARE(p->windowTitle(), QString("Select the BACnet Engineering Unit"));
        QCOMPARE(p->E_Selected_EU->text(), QString("62"));
        QCOMPARE(p->Label5->text(), QString("-> degrees-Celsius"));
        QCOMPARE(p->Label5->textFormat(), Qt::PlainText);
        // On the first opening the type list does not follow the cell's code 62: it shows
        // Acceleration with its single unit.
        QCOMPARE(p->CB_Select_Type->count(), 23);
        QCOMPARE(p->CB_Select_Type->currentText(), QString("Acceleration"));
        QCOMPARE(p->CB_Select_Unit->count(), 1);
        p->CB_Select_Type->setCurrentIndex(1);
        // setCurrentIndex emits no activated signal, so the test emits it as a user's choice
        // would; that is what refills the unit list, 1 entry becoming 4 for Area at index 1.
        emit p->CB_Select_Type->activated(1);
        QCOMPARE(p->CB_Select_Unit->count(), 4);
        QCOMPARE(p->CB_Select_Unit->currentIndex(), 0);
        p->CB_Select_Unit->setCurrentIndex(1);
        QCOMPARE(p->CB_Select_Unit->currentText(), QString("square-centimeters"));
        // The select button copies the chosen unit's code into the edit and renews the
        // description: Area's second unit gives 116.
        click(p, "Btn_Select_Eng_Unit");
        QCOMPARE(p->E_Selected_EU->text(), QString("116"));
        QCOMPARE(p->Label5->text(), QString("-> square-centimeters"));
        click(p, "Btn_OK");
      });
      // on_dialog is set up first because the double click opens the picker modally and returns
      // only after it closes; OK then writes 116 into the cell.
      f.double_click(0, 1, 2);
      QCOMPARE(f.cell(0, 1, 2), QString("116"));

      // Text that is no number reads "unknown"; the type is kept; Cancel
      // after choosing leaves the cell.
      on_dialog(p, [&](QWidget*) {
        QCOMPARE(p->Label5->text(), QString("-> unknown"));
        // The type chosen in the previous opening is kept, Area with its 4 units, rather than
        // following the cell.
        QCOMPARE(p->CB_Select_Type->currentText(), QString("Area"));
        QCOMPARE(p->CB_Select_Unit->count(), 4);
        // Index 22 is the last of the 23 types; its unit at index 29 gives code 207, while the
        // description keeps reading unknown.
        p->CB_Select_Type->setCurrentIndex(22);
        emit p->CB_Select_Type->activated(22);
        p->CB_Select_Unit->setCurrentIndex(29);
        QCOMPARE(p->CB_Select_Unit->currentText(), QString("per-mille"));
        click(p, "Btn_Select_Eng_Unit");
        QCOMPARE(p->E_Selected_EU->text(), QString("207"));
        QCOMPARE(p->Label5->text(), QString("-> unknown"));
        click(p, "Btn_Cancel");
      });
      f.double_click(0, 2, 2);
      QCOMPARE(f.cell(0, 2, 2), QString("abc"));

      // Typed text goes in as typed; the description line does not follow typing.
      on_dialog(p, [&](QWidget*) {
        // The type from the previous opening, Other, is kept even though that opening ended in
        // Cancel; the write table's row holds code 1.
        QCOMPARE(p->CB_Select_Type->currentText(), QString("Other"));
        QCOMPARE(p->E_Selected_EU->text(), QString("1"));
        p->E_Selected_EU->setText("999");
        // The description still names the code 1 the picker opened with; setText of 999 does not
        // renew it, yet OK writes 999.
        QCOMPARE(p->Label5->text(), QString("-> square-feet"));
        click(p, "Btn_OK");
      });
      f.double_click(1, 1, 2);
      QCOMPARE(f.cell(1, 1, 2), QString("999"));

      // Another column opens no picker, nor does the header of this one.
      f.double_click(0, 1, 7);
      // No handler is registered for these double clicks; dlg staying the active modal widget
      // shows no picker came up.
      QVERIFY(QApplication::activeModalWidget() == f.dlg);
      QHeaderView* header = f.dlg->grid(0)->horizontalHeader();
      // Centre of header section 2 in viewport coordinates, so horizontal scrolling of the header
      // is taken into account.
      const QPoint title(header->sectionViewportPosition(2) + header->sectionSize(2) / 2,
                         header->height() / 2);
      QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, title);
      QVERIFY(QApplication::activeModalWidget() == f.dlg);
      QCOMPARE(f.model(0)->headerData(2, Qt::Horizontal).toString(), QString("Eng. Unit"));
    });
  }

  void pickingATypeSetsTheLengthInTheWriteTableOnly() {
    Fixture f("TFBACnetSlaveSetAccess");
    testing_support::write_bytes(f.file("BACnet_Slave_SetAccess.xml"), kBacnetFile);
    // Opens the type editor on rule row 1, column 1 of table t and commits the entry whose text is
    // type.
    const auto pick = [&](int t, const QString& type) {
      ui::RuleTableView* g = f.dlg->grid(t);
      const QModelIndex index = f.model(t)->cell_index(1, 1);
      g->setCurrentIndex(index);
      g->edit(index);
      QComboBox* combo = nullptr;  // the open editor (closed ones linger hidden until deleted)
      // Only an editor on a visible grid counts, so each pick must come after its table's page is
      // made current.
      for (QComboBox* c : g->findChildren<QComboBox*>())
        if (c->isVisible()) combo = c;
      QVERIFY(combo);
      combo->setCurrentIndex(combo->findText(type));
      g->commit_open_editor();
    };
    f.while_open([&] {
      auto* pages = f.dlg->pages();
      // Page 1 holds the write table, so its grid and the editor opened on it become visible.
      pages->setCurrentIndex(1);
      pick(1, "Large Analog Value");
      QCOMPARE(f.cell(1, 1, 1), QString("Large Analog Value"));
      // In the write table the type sets the Length cell, column 5: 8 for Large Analog Value, 1
      // for Binary Out.
      QCOMPARE(f.cell(1, 1, 5), QString("8"));
      pick(1, "Binary Out");
      QCOMPARE(f.cell(1, 1, 5), QString("1"));
      pages->setCurrentIndex(0);
      pick(0, "Large Analog Value");
      QCOMPARE(f.cell(0, 1, 1), QString("Large Analog Value"));
      // The read table keeps the length 2 from the file for the same type.
      QCOMPARE(f.cell(0, 1, 5), QString("2"));
    });
  }

  void templateEditorRoundTrip() {
    Fixture f("TFMQTT_Set_Topic");
    testing_support::write_bytes(f.file("MQTT_Set_Topic.xml"), kMqttFile);
    auto* mqtt = static_cast<ui::TFMQTT_Set_Topic*>(f.dlg);
    ui::TFTopicTemplate* e = mqtt->topic_template();
    f.while_open([&] {
      QVERIFY(f.dlg->grid(0)->isColumnHidden(7));
      QVERIFY(f.dlg->grid(1)->isColumnHidden(8));
      on_dialog(e, [&](QWidget* w) {
        QCOMPARE(w, static_cast<QWidget*>(e));
        QCOMPARE(e->size(), QSize(635, 396));
        QCOMPARE(e->windowTitle(), QString("Set Template"));
        QCOMPARE(label_text(e, "L_SW_Desc"), QString("Set Template"));
        QCOMPARE(e->RE_TopicTemplate->toPlainText(), QString("$VALUE$"));
        // Template mode lists 3 keywords; only their name column 0 is editable, the description
        // column 1 is not.
        QCOMPARE(e->ASG_Keywords->rowCount(), 3);
        QCOMPARE(e->ASG_Keywords->item(0, 0)->text(), QString("$TIME$"));
        QCOMPARE(e->ASG_Keywords->item(2, 0)->text(), QString("$DESC$"));
        QCOMPARE(e->ASG_Keywords->item(1, 1)->text(), QString("EtherNet/IP Values"));
        QVERIFY(e->ASG_Keywords->item(0, 0)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(e->ASG_Keywords->item(0, 1)->flags() & Qt::ItemIsEditable));
        QVERIFY(e->TopicTemplate);
        QCOMPARE(e->Pub_Sub, 0);
        // Markup-like text is stored as plain text, character for character, as the cell
        // comparison below shows.
        e->RE_TopicTemplate->setPlainText("<b>$TIME$</b> $VALUE$");
        click(e, "Btn_OK");
      });
      f.double_click(0, 1, 9);
      QCOMPARE(f.cell(0, 1, 9), QString("<b>$TIME$</b> $VALUE$"));

      // Reopening shows the text OK stored; Cancel then drops the typed change and the cell keeps
      // the earlier template.
      on_dialog(e, [&](QWidget*) {
        QCOMPARE(e->RE_TopicTemplate->toPlainText(), QString("<b>$TIME$</b> $VALUE$"));
        e->RE_TopicTemplate->setPlainText("changed");
        click(e, "Btn_Cancel");
      });
      f.double_click(0, 1, 9);
      QCOMPARE(f.cell(0, 1, 9), QString("<b>$TIME$</b> $VALUE$"));

      // Topic mode: its captions and one empty keyword row.
      on_dialog(e, [&](QWidget*) {
        QCOMPARE(e->windowTitle(), QString("Set Topic"));
        QCOMPARE(label_text(e, "L_SW_Desc"), QString("Set Topic"));
        QCOMPARE(e->ASG_Keywords->rowCount(), 1);
        QVERIFY(!e->ASG_Keywords->item(0, 0));
        QCOMPARE(e->Pub_Sub, 1);
        e->RE_TopicTemplate->setPlainText("x/y");
        click(e, "Btn_OK");
      });
      // Show_Form_Topic is called directly with (1, 1, 1); the handler above expects topic mode
      // with Pub_Sub 1, and OK puts the text into table 1, row 1, column 1.
      mqtt->Show_Form_Topic(1, 1, 1);
      QCOMPARE(f.cell(1, 1, 1), QString("x/y"));
      // A Topic cell double click edits the cell in place, no editor dialog.
      f.double_click(0, 1, 1);
      QVERIFY(QApplication::activeModalWidget() == f.dlg);
    });
  }

  void everyDialogReturnsToItsFirstPage() {
    const char* classes[] = {"TFBACnetSlaveSetAccess", "TFMQTT_Set_Topic", "TFSet_PDO_Access",
                             "TFSet_SDO_Client_Access", "TFSet_SDO_Server_Access"};
    for (const char* c : classes) {
      Fixture f(c);
      // A fresh Fixture per class; the first run leaves page 1 current at closing, the second
      // reads the page the dialog opens on.
      f.while_open([&] { f.dlg->pages()->setCurrentIndex(1); });
      int page = -1;
      f.while_open([&] { page = f.dlg->pages()->currentIndex(); });
      QCOMPARE(page, 0);
    }
  }

  void numberCellClickSelectsTheRowInBothSdoServerTables() {
    Fixture f("TFSet_SDO_Server_Access");
    f.while_open([&] {
      for (int t = 0; t < 2; ++t) {
        // Each table has its own page, which must be current for the click to reach a visible
        // grid.
        f.dlg->pages()->setCurrentIndex(t);
        ui::RuleTableView* g = f.dlg->grid(t);
        // The number cell of rule row 3 is column 0; its view row is 2, since view rows count from
        // 0.
        const QModelIndex n = f.model(t)->cell_index(3, 0);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(n).center());
        QVERIFY(g->selectionModel()->isRowSelected(2, QModelIndex()));
        QCOMPARE(f.model(t)->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString("Insert the Index of SDO"));
      }
    });
  }

  void dormantButtonsOpenTheDialogsAndLanguageReachesThePicker() {
    Fixture f("TFBACnetSlaveSetAccess");
    const std::pair<const char*, const char*> buttons[] = {
        {"Btn_BACnet_SetAccess", "TFBACnetSlaveSetAccess"},
        {"Btn_MQTT_Set_Topic", "TFMQTT_Set_Topic"},
        {"Btn_PDO_CANopen", "TFSet_PDO_Access"},
        {"Btn_SDO_Client_CANopen", "TFSet_SDO_Client_Access"},
        {"Btn_SDO_Server_CANopen", "TFSet_SDO_Server_Access"}};
    for (const auto& [button, dialog] : buttons) {
      auto* b = child<QPushButton>(&f.h.main(), button);
      // The buttons are hidden, yet click() still emits clicked, so each one's connection to its
      // dialog is checked.
      QVERIFY(!b->isVisible());
      QWidget* shown = nullptr;
      on_modal([&](QWidget* w) {
        shown = w;
        // Rejecting at once lets b->click() return, since the dialog runs modally.
        static_cast<QDialog*>(w)->reject();
      });
      b->click();
      // The button opens the very instance that module_dialog hands out for that class.
      QCOMPARE(shown, static_cast<QWidget*>(f.h.windows->module_dialog(dialog)));
    }
    // The picker is built at its first use; once built it follows language changes.
    ui::TFBACnet_Eng_Unit* picker = static_cast<ui::TFBACnetSlaveSetAccess*>(f.dlg)->eng_unit();
    QCOMPARE(picker->windowTitle(), QString("Select the BACnet Engineering Unit"));
    // Two entries are loaded; after Change_Language the picker built above takes the first one as
    // its title.
    f.h.state.Lang_Table.apply_text("STR1600 = Unita\nSTR1901 = Modello\n");
    f.h.main().Change_Language();
    QCOMPARE(picker->windowTitle(), QString("Unita"));
    auto* mqtt = static_cast<ui::TFMQTT_Set_Topic*>(f.h.windows->module_dialog("TFMQTT_Set_Topic"));
    QCOMPARE(mqtt->topic_template()->windowTitle(), QString("Set Topic"));
  }
};

QTEST_MAIN(ModuleDialogs2Test)
#include "tst_module_dialogs2.moc"
