/*
 * Implements a foldable panel: a caption tool button on top toggles the content widget. Every
 * change of fold state or expanded height resizes the panel, re-places both children and emits
 * size_changed so the owner can restack its panels. The width is set from outside; the height
 * follows the fold state.
 */
#include "params/CollapsiblePanel.h"

namespace ui {

CollapsiblePanel::CollapsiblePanel(const char* object_name, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromLatin1(object_name));
  bar_ = new QToolButton(this);
  bar_->setObjectName(objectName() + "_Caption");
  bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar_->setArrowType(Qt::DownArrow);
  bar_->setAutoRaise(true);
  bar_->setStyleSheet("QToolButton { font-weight: bold; text-align: left; }");
  content_ = new QWidget(this);
  content_->setObjectName(objectName() + "_Content");
  connect(bar_, &QToolButton::clicked, this, [this] { set_collapsed(!collapsed_); });
  // Runs set_collapsed once so the arrow, visibility, size and child geometry match the initial
  // expanded state.
  set_expanded_height(kCaptionHeight);
}

void CollapsiblePanel::set_caption(const QString& caption) {
  bar_->setText(caption);
  setAccessibleName(caption.trimmed());
}

void CollapsiblePanel::set_expanded_height(int h) {
  expanded_height_ = h;
  // Reapplies the current fold state so a new height takes effect at once and size_changed reaches
  // the owner.
  set_collapsed(collapsed_);
}

void CollapsiblePanel::set_collapsed(bool c) {
  collapsed_ = c;
  bar_->setArrowType(c ? Qt::RightArrow : Qt::DownArrow);
  content_->setVisible(!c);
  resize(width(), c ? kCaptionHeight : expanded_height_);
  lay_out_children();
  emit size_changed();
}

void CollapsiblePanel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  lay_out_children();
}

void CollapsiblePanel::lay_out_children() {
  // The caption bar and the content always span the panel's whole width.
  bar_->setGeometry(0, 0, width(), kCaptionHeight);
  // The content height is expanded_height_ less the caption bar, e.g. 200 gives 176; this holds
  // also while folded and hidden.
  content_->setGeometry(0, kCaptionHeight, width(), expanded_height_ - kCaptionHeight);
}

}  // namespace ui
