// Work saved at start must not change what the windows show.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QtTest>
#include <fstream>
#include <string>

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
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
