/*
 * Builds a fixed-size About box: a painted logo, the product name, three captions with value
 * labels beside them, a link label and an OK button. Each non-spontaneous show refills the value
 * labels from the product constants. It then moves the values just right of the widest caption, so
 * the layout follows the real text widths. A left click on the logo, caught by the event filter,
 * and activating the link label both call open_home_page.
 */
#include "options/TFAbout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <algorithm>

#include "options/soft_options.h"
#include "common/product.h"

namespace ui {

namespace {

// Left edge shared by the title, captions and link. place_values measures the value column from
// this edge.
constexpr int kTextLeft = 136;

// The vendor's mark: a grey rounded square with a white "Z".
QPixmap vendor_logo() {
  // The 81 by 81 size matches the size build_ui gives Image2. The transparent fill leaves the
  // corners outside the rounded square empty.
  QPixmap pm(81, 81);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(kGreyText);
  p.drawRoundedRect(QRectF(0.5, 0.5, 80, 80), 14, 14);
  p.setBrush(kPressed);
  p.drawRect(QRectF(14, 62, 53, 5));
  QFont f("Verdana");
  f.setPixelSize(50);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  // The letter is centred in the top 70 rows rather than the whole square, which lifts it above
  // the bar drawn at y 62.
  p.drawText(QRect(0, 0, 81, 70), Qt::AlignCenter, QStringLiteral("Z"));
  return pm;
}

}  // namespace

TFAbout::TFAbout(AppContext& ctx, QWidget* parent)
    : CfDialog(ctx, "TFAbout", parent, Build::OnFirstShow) {
  setFixedSize(425, 148);
  setWindowTitle(QStringLiteral("About..."));
}

void TFAbout::build_ui() {
  // The box shows the product its own way; the common title panel is not used.
  title_.L_SW_Code->hide();
  title_.L_SW_Desc->hide();

  Image2 = place_label(this, "Image2", 32, 24);
  Image2->resize(81, 81);
  Image2->setPixmap(vendor_logo());
  Image2->setCursor(Qt::PointingHandCursor);
  // The logo label has no text, so the accessible name is what a screen reader announces for it.
  Image2->setAccessibleName(QString::fromLatin1(product::kVendorHost));
  // The filter sends the logo's mouse releases to eventFilter, which is what makes the image
  // clickable.
  Image2->installEventFilter(this);

  Label1 = place_label(this, "Label1", kTextLeft, 14);
  QFont bold = Label1->font();
  bold.setBold(true);
  bold.setPointSize(10);
  Label1->setFont(bold);
  set_label_text(Label1, QStringLiteral("Software Zozevoride "));
  Label2 = place_label(this, "Label2", kTextLeft, 36);
  Label6 = place_label(this, "Label6", kTextLeft, 58);
  set_label_text(Label6, QStringLiteral("Software Code : "));
  Label7 = place_label(this, "Label7", kTextLeft, 74);
  set_label_text(Label7, QStringLiteral("Version :"));
  Label8 = place_label(this, "Label8", kTextLeft, 90);
  set_label_text(Label8, QStringLiteral("Document Code :"));
  // The value labels start on the same rows as their captions. place_values moves them right once
  // their texts are set in showEvent.
  Label9 = place_label(this, "Label9", kTextLeft, 58);
  Label10 = place_label(this, "Label10", kTextLeft, 74);
  Label12 = place_label(this, "Label12", kTextLeft, 90);

  Label4 = place_label(this, "Label4", kTextLeft, 118);
  Label4->setCursor(Qt::PointingHandCursor);
  Label4->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // Activating the link does not follow its "#" target: linkActivated is connected to
  // open_home_page.
  set_link_label(Label4, QStringLiteral("#"), QString::fromLatin1(product::kVendorHost),
                 QStringLiteral("color: rgb(128,128,128);"));
  connect(Label4, &QLabel::linkActivated, this, &TFAbout::open_home_page);

  Btn_OK = new QPushButton(this);
  Btn_OK->setObjectName("Btn_OK");
  Btn_OK->setGeometry(336, 112, 75, 25);
  Btn_OK->setDefault(true);
  set_caption(Btn_OK, QStringLiteral("OK"));
  connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
}

void TFAbout::place_values() {
  // The values line up just right of the widest caption.
  const int x = kTextLeft + std::max({Label6->width(), Label7->width(), Label8->width()}) + 6;
  for (QLabel* l : {Label9, Label10, Label12}) l->move(x, l->y());
}

void TFAbout::showEvent(QShowEvent* e) {
  // Runs for shows made by the program, not for ones the window system reports, such as restoring
  // from minimised.
  if (!e->spontaneous()) {
    set_label_text(Label2, QString::fromLatin1(product::kDescription));
    set_label_text(Label9, QString::fromLatin1(product::kConfiguratorCode));
    set_label_text(Label10, QString::fromLatin1(product::kVersion));
    set_label_text(Label12, QString::fromLatin1(product::kDocumentCode));
    place_values();
  }
  CfDialog::showEvent(e);
}

bool TFAbout::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image2 && e->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    open_home_page();
    return true;
  }
  return CfDialog::eventFilter(watched, e);
}

void TFAbout::open_home_page() {
  // Without an open_url function in the context, nothing happens.
  if (ctx_.open_url) ctx_.open_url(options::vendor_home_url());
}

}  // namespace ui
