// Work saved at start must not change what the windows show.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/UiKit.h"

namespace {

// Whether an image-format plugin of Qt is loaded into this process.
[[maybe_unused]] bool image_plugin_loaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/imageformats/") != std::string::npos) return true;
  return false;
}

}  // namespace

class StartUpTest : public QObject {
  Q_OBJECT
 private slots:
  // The button pictures are the style's, pixel for pixel; where the style is
  // Fusion without an icon theme they are read without the image plugins.
  void buttonPicturesAreTheStyles() {
    ui::install_application_style(*qApp);
    const QStyle::StandardPixmap used[] = {
        QStyle::SP_MessageBoxInformation, QStyle::SP_FileDialogDetailedView,
        QStyle::SP_DialogCloseButton,     QStyle::SP_FileIcon,
        QStyle::SP_DirOpenIcon,           QStyle::SP_ComputerIcon,
        QStyle::SP_DriveNetIcon,          QStyle::SP_ArrowDown,
        QStyle::SP_BrowserReload};
    std::vector<QImage> ours;
    for (QStyle::StandardPixmap sp : used) ours.push_back(ui::style_picture(sp).toImage());
#ifdef __linux__
    // Offscreen, the style is Fusion and there is no icon theme.
    QVERIFY(!image_plugin_loaded());
#endif
    for (std::size_t i = 0; i < ours.size(); ++i) {
      const QImage style = qApp->style()->standardPixmap(used[i]).toImage();
      QVERIFY(!style.isNull());
      QCOMPARE(ours[i].format(), style.format());
      QCOMPARE(ours[i].size(), style.size());
      QCOMPARE(ours[i].devicePixelRatio(), style.devicePixelRatio());
      QCOMPARE(ours[i], style);
    }
  }

  // Buttons look as the plain style draws them, though buttons of the same
  // size share one drawing of their panel; a change of colours shows.
  void buttonPanelsLookAsTheStyleDrawsThem() {
    ui::install_application_style(*qApp);
    QWidget window;
    ui::apply_window_style(&window);
    window.resize(400, 300);
    std::vector<QPushButton*> buttons;
    const QRect places[] = {{10, 10, 170, 36}, {190, 10, 170, 36}, {10, 60, 170, 36},
                            {10, 110, 50, 50}, {70, 110, 50, 50},  {130, 110, 50, 50}};
    for (const QRect& r : places) {
      auto* b = new QPushButton(QStringLiteral("Text"), &window);
      b->setGeometry(r);
      buttons.push_back(b);
    }
    buttons[2]->setEnabled(false);
    buttons[5]->setDefault(true);
    window.show();
    buttons[1]->setFocus();
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
    auto compare_with_fusion = [&] {
      std::vector<QImage> ours;
      for (QPushButton* b : buttons) ours.push_back(b->grab().toImage());
      for (QPushButton* b : buttons) b->setStyle(fusion.get());
      for (std::size_t i = 0; i < buttons.size(); ++i)
        QCOMPARE(buttons[i]->grab().toImage(), ours[i]);
      for (QPushButton* b : buttons) b->setStyle(nullptr);
    };
    compare_with_fusion();
    QPalette pal = window.palette();
    pal.setColor(QPalette::Button, QColor(90, 140, 255));
    window.setPalette(pal);
    compare_with_fusion();
    const QColor middle = buttons[0]->grab().toImage().pixelColor(85, 18);
    QVERIFY2(middle.blue() > middle.red() + 60, qPrintable(middle.name()));
  }
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
