// How every rule-table dialog looks and sits, measured offscreen: whole rows,
// the last column reaching the grid's right edge, titles drawn in view, no
// focus frame before the user touches a grid, cut cells with their whole text
// as tooltip, check boxes that look enabled ticked or not, a minimum size at
// which nothing overlaps, and a dialog that reopens where it was left.
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolTip>
#include <QWindow>
#include <QtTest>
#include <cmath>

#include "modules/ModuleDialog.h"
#include "modules/TFEtherNetIP_Master_Access.h"
#include "rules/RuleTableView.h"
#include "support/ui_harness.h"

using namespace uitest;
namespace fs = std::filesystem;

namespace {

struct Fixture {
  Harness h;
  Fixture() {
    h.start();
    fs::create_directories(h.dir / "PROJECTS" / "Plant" / "bin");
    h.state.set_active_project("Plant");
  }
  std::vector<ui::ModuleDialog*> dialogs() {
    std::vector<ui::ModuleDialog*> all{h.windows->ethernetip_access.get()};
    for (const auto& m : h.windows->modules) all.push_back(m.dialog.get());
    return all;
  }
  // Opens `d` as the user does and runs `action` while it is shown.
  void shown(ui::ModuleDialog* d, const std::function<void()>& action) {
    on_modal([d, action](QWidget*) {
      action();
      if (d->isVisible()) d->reject();
    });
    d->exec();
  }
};

double contrast(QRgb a, QRgb b) { return contrast_ratio(QColor(a), QColor(b)); }

// Pixels of `cell` that stand out at least 3:1 from the cell's background.
int strong_pixels(const QImage& image, const QRect& cell) {
  const QRgb background = image.pixel(cell.right() - 2, cell.top() + 2);
  int n = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y)
    for (int x = cell.left(); x <= cell.right(); ++x)
      if (contrast(image.pixel(x, y), background) >= 3.0) ++n;
  return n;
}

QImage viewport_image(ui::RuleTableView* g) { return g->viewport()->grab().toImage(); }

ui::RuleTableView* shown_grid(ui::ModuleDialog* d) {
  const int t = d->pages() ? d->pages()->currentIndex() : 0;
  return d->grid(std::max(0, t));
}

}  // namespace

class TstGridLook : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { ui::install_application_style(*qApp); }
  void everyGridShowsWholeRowsFillsItsWidthAndShowsItsTitles() {
    Fixture f;
    for (ui::ModuleDialog* d : f.dialogs()) {
      f.shown(d, [&] {
        const QString name = d->objectName();
        const int pages = d->pages() ? d->pages()->count() : 1;
        for (int t = 0; t < pages; ++t) {
          if (d->pages()) d->pages()->setCurrentIndex(t);
          ui::RuleTableView* g = d->grid(t);
          const int row = g->verticalHeader()->defaultSectionSize();
          const int rows_height = g->model()->rowCount() * row;
          const int room = g->viewport()->height();
          // Whole rows: the viewport ends at a row's bottom, or all rows fit.
          QVERIFY2(
              rows_height <= room || room % row == 0,
              qPrintable(
                  QString("%1/%2: viewport %3 high, rows %4").arg(name).arg(t).arg(room).arg(row)));
          // The last shown column reaches the right edge.
          int last = -1;
          for (int c = 0; c < g->model()->columnCount(); ++c)
            if (!g->isColumnHidden(c)) last = c;
          const int right = g->columnViewportPosition(last) + g->columnWidth(last);
          QVERIFY2(right >= g->viewport()->width(),
                   qPrintable(QString("%1/%2: last column ends at %3 of %4")
                                  .arg(name)
                                  .arg(t)
                                  .arg(right)
                                  .arg(g->viewport()->width())));
          // Every title that is in view is drawn inside the view, on a width
          // its longest word fits.
          QHeaderView* header = g->horizontalHeader();
          const QFontMetrics metrics(header->font());
          const int margins =
              2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
          for (int c = 0; c < g->model()->columnCount(); ++c) {
            if (g->isColumnHidden(c)) continue;
            const QRect title = g->title_rect(c);
            if (!title.intersects(header->viewport()->rect())) continue;
            int word = 0;
            for (const QString& w : g->model()->headerData(c, Qt::Horizontal).toString().split(' '))
              word = std::max(word, metrics.horizontalAdvance(w));
            if (title.width() < word + margins &&
                g->columnViewportPosition(c) + g->columnWidth(c) <= header->viewport()->width())
              QFAIL(qPrintable(QString("%1/%2: column %3 narrower than its title (%4 for %5)")
                                   .arg(name)
                                   .arg(t)
                                   .arg(c)
                                   .arg(title.width())
                                   .arg(word)));
            if (title.width() >= word + margins)
              QVERIFY2(
                  header->viewport()->rect().contains(title),
                  qPrintable(
                      QString("%1/%2: title %3 drawn outside the view").arg(name).arg(t).arg(c)));
          }
        }
      });
    }
  }

  void theTransmitTablesMnemonicTitleIsInViewAtTheDefaultSize() {
    Fixture f;
    ui::ModuleDialog* d = f.h.windows->module_dialog("TFTransmitCAN");
    QVERIFY(d);
    f.shown(d, [&] {
      ui::RuleTableView* g = d->grid(0);
      const int last = g->model()->columnCount() - 1;
      QCOMPARE(g->model()->headerData(last, Qt::Horizontal).toString(), QString("Mnemonic"));
      // The grid is wider than the dialog: the column is cut by the edge.
      QVERIFY(g->columnViewportPosition(last) + g->columnWidth(last) > g->viewport()->width());
      const QRect title = g->title_rect(last);
      QVERIFY(g->horizontalHeader()->viewport()->rect().contains(title));
      QVERIFY(title.width() >
              QFontMetrics(g->horizontalHeader()->font()).horizontalAdvance("Mnemonic"));
    });
  }

  void noFocusFrameBeforeTheUserTouchesTheGrid() {
    Fixture f;
    for (const char* name : {"TFTransmitCAN", "TFReceiveCAN"}) {
      ui::ModuleDialog* d = f.h.windows->module_dialog(name);
      QVERIFY(d);
      f.shown(d, [&] {
        ui::RuleTableView* g = shown_grid(d);
        QCOMPARE(d->focusWidget(), g);  // the keyboard is in the grid, on the first cell
        QVERIFY(g->currentIndex().isValid());
        QVERIFY(g->selectionModel()->selectedIndexes().isEmpty());
        // The current cell looks like the same cell one row below.
        const QModelIndex current = g->currentIndex();
        const QModelIndex below = g->model()->index(current.row() + 1, current.column());
        QImage image = viewport_image(g);
        const QRect a = g->visualRect(current), b = g->visualRect(below);
        QCOMPARE(image.copy(a.adjusted(0, 0, -1, -1)), image.copy(b.adjusted(0, 0, -1, -1)));
        // A key makes it the user's: the frame shows from then on.
        QTest::keyClick(g, Qt::Key_Right);
        QTest::keyClick(g, Qt::Key_Left);
        image = viewport_image(g);
        QVERIFY(image.copy(a.adjusted(0, 0, -1, -1)) != image.copy(b.adjusted(0, 0, -1, -1)));
      });
    }
  }

  void aCutCellShowsItsWholeTextAsTooltip() {
    Fixture f;
    auto* d = f.h.windows->ethernetip_access.get();
    f.shown(d, [&] {
      ui::RuleTableView* g = d->grid(0);
      const QString whole = "An address text far too long for its column <b>plain</b>";
      ui::RuleTableModel* m = d->grid_model(0);
      m->setData(m->cell_index(2, 2), whole, Qt::EditRole);
      m->setData(m->cell_index(3, 2), "10.0.0.1", Qt::EditRole);
      QCOMPARE(g->cut_text(m->cell_index(2, 2)), whole);
      QCOMPARE(g->cut_text(m->cell_index(3, 2)), QString());
      const QRect r = g->visualRect(m->cell_index(2, 2));
      QHelpEvent help(QEvent::ToolTip, r.center(), g->viewport()->mapToGlobal(r.center()));
      QApplication::sendEvent(g->viewport(), &help);
      QTRY_VERIFY(QToolTip::isVisible());
      QVERIFY(QToolTip::text().contains("An address text far too long"));
      QVERIFY(!QToolTip::text().contains("<b>plain</b>") || QToolTip::text().contains("&lt;b&gt;"));
      QToolTip::hideText();
    });
  }

  void checkBoxesLookEnabledTickedOrNotAndDisabledWhenLocked() {
    Fixture f;
    auto* d = f.h.windows->ethernetip_access.get();
    f.shown(d, [&] {
      ui::RuleTableView* g = d->grid(0);
      ui::RuleTableModel* m = d->grid_model(0);
      m->setData(m->cell_index(2, 1), Qt::Unchecked, Qt::CheckStateRole);
      QImage image = viewport_image(g);
      const int ticked = strong_pixels(image, g->visualRect(m->cell_index(1, 1)));
      const int unticked = strong_pixels(image, g->visualRect(m->cell_index(2, 1)));
      QVERIFY2(unticked >= 30,
               qPrintable(QString("an unticked box shows %1 strong pixels").arg(unticked)));
      QVERIFY(ticked > unticked);
      // Cells the user cannot change: the boxes look disabled, ticked or not.
      m->set_read_only(true);
      g->viewport()->repaint();
      image = viewport_image(g);
      QCOMPARE(strong_pixels(image, g->visualRect(m->cell_index(1, 1))), 0);
      QCOMPARE(strong_pixels(image, g->visualRect(m->cell_index(2, 1))), 0);
      m->set_read_only(false);
    });
  }

  void atItsMinimumSizeNothingOverlaps() {
    Fixture f;
    for (ui::ModuleDialog* d : f.dialogs()) {
      f.shown(d, [&] {
        d->resize(d->minimumSize());
        QCoreApplication::processEvents();
        const QString name = d->objectName();
        QRect title;
        for (const char* label : {"L_SW_Code", "L_SW_Desc"}) {
          auto* l = d->findChild<QLabel*>(label);
          title |= QRect(l->pos(), l->sizeHint());
        }
        QWidget* area = d->pages() ? static_cast<QWidget*>(d->pages()) : d->grid(0);
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
          if (!b->isVisible() || b->parentWidget() != d) continue;
          QVERIFY2(!b->geometry().intersects(title),
                   qPrintable(QString("%1: %2 covers the title").arg(name, b->objectName())));
          QVERIFY2(!b->geometry().intersects(area->geometry()),
                   qPrintable(QString("%1: %2 covers the grid").arg(name, b->objectName())));
          QVERIFY2(d->rect().contains(b->geometry()),
                   qPrintable(QString("%1: %2 outside the window").arg(name, b->objectName())));
        }
      });
    }
  }

  void aDialogReopensWhereItWasLeft() {
    Fixture f;
    auto* d = f.h.windows->module_dialog("TFReceiveCAN");
    QVERIFY(d);
    QRect left;
    f.shown(d, [&] {
      // The user drags the window (the window system moves it, not the program).
      QWindow* w = d->windowHandle();
      w->setFramePosition(w->framePosition() + QPoint(37, 23));
      QTRY_VERIFY(d->geometry() != QRect());
      QCoreApplication::processEvents();
      left = d->geometry();
    });
    for (int again = 0; again < 2; ++again) {
      QRect reopened;
      f.shown(d, [&] { reopened = d->geometry(); });
      QCOMPARE(reopened, left);
    }
  }
};

QTEST_MAIN(TstGridLook)
#include "tst_grid_look.moc"
