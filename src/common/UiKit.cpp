/*
 * Holds the shared look and the label helpers. Windows get a palette and font, the application
 * gets one style sheet, and standard icons come from a per-run cache. make_title_panel builds the
 * two title labels with place_label and set_label_text.
 */
#include "common/UiKit.h"

#include <QAbstractButton>
#include <QFont>
#include <QPalette>
#include <QApplication>
#include <QWidget>
#include <map>

#include "shell/product_profile.h"

namespace ui {

void apply_window_style(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, kBackground);
  p.setColor(QPalette::WindowText, kGreyText);
  w->setPalette(p);
  // Without auto-fill, the palette's Window colour would not be painted behind the widget.
  w->setAutoFillBackground(true);
  QFont f("Verdana");
  f.setPointSize(8);
  w->setFont(f);
}

void install_application_style(QApplication& app) {
  // One style sheet for the whole program: set per window it would be parsed
  // again for every window created at start.
  app.setStyleSheet(QStringLiteral("QPushButton:pressed, QToolButton:pressed { background-color: rgb(%1, %2, %3); }"
                                   "QLabel { color: rgb(%4, %5, %6); }"
                                   // Message texts must stay readable: not the grey of the labels.
                                   "QMessageBox QLabel { color: palette(window-text); }")
                        .arg(kPressed.red())
                        .arg(kPressed.green())
                        .arg(kPressed.blue())
                        .arg(kGreyText.red())
                        .arg(kGreyText.green())
                        .arg(kGreyText.blue()));
}

const QIcon& standard_icon(QStyle::StandardPixmap which) {
  // Decoding the style's pictures is the dearest part of creating a window.
  static std::map<QStyle::StandardPixmap, QIcon> cache;
  auto it = cache.find(which);
  // std::map keeps element references valid across later insertions, so the returned reference
  // outlives further lookups.
  if (it == cache.end()) it = cache.emplace(which, QApplication::style()->standardIcon(which)).first;
  return it->second;
}

QLabel* place_label(QWidget* parent, const char* object_name, int x, int y) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(object_name));
  // The label is only placed, not sized; set_label_text sizes it once the text is known.
  l->move(x, y);
  return l;
}

void set_label_text(QLabel* label, const QString& text) {
  label->setText(text);
  // The accessible name drops surrounding blanks that the shown text may carry.
  label->setAccessibleName(text.trimmed());
  label->adjustSize();
}

void set_caption(QWidget* w, const QString& caption) {
  // Only buttons show a caption; other widgets get just the accessible name.
  if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(caption);
  w->setAccessibleName(caption.trimmed());
}

void set_hint(QWidget* w, const QString& hint) {
  w->setToolTip(hint.trimmed().isEmpty() ? QString() : hint);  // no empty tooltip box
  w->setAccessibleDescription(hint);
  // The hint becomes the name only when none is set yet, so calling set_caption first keeps the
  // caption as the name.
  if (w->accessibleName().isEmpty()) w->setAccessibleName(hint.trimmed());
}

TitlePanel make_title_panel(QWidget* parent) {
  TitlePanel t;
  t.L_SW_Code = place_label(parent, "L_SW_Code", 16, 8);
  // Both fonts start from the label's inherited font, so the bold description keeps the window's
  // point size.
  QFont big = t.L_SW_Code->font();
  big.setPointSize(24);
  t.L_SW_Code->setFont(big);
  set_label_text(t.L_SW_Code, QString::fromLatin1(shell::kConfiguratorCode));
  t.L_SW_Desc = place_label(parent, "L_SW_Desc", 16, 42);
  QFont bold = t.L_SW_Desc->font();
  bold.setBold(true);
  t.L_SW_Desc->setFont(bold);
  return t;
}

}  // namespace ui
