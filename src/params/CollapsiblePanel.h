#pragma once
#include <QToolButton>
#include <QWidget>

namespace ui {

// A panel with a caption bar that folds its content away; the content's
// controls are placed in client coordinates below the caption bar.
class CollapsiblePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCaptionHeight = 24;
  CollapsiblePanel(const char* object_name, QWidget* parent);
  void set_caption(const QString& caption);
  QString caption() const { return bar_->text(); }
  QWidget* content() const { return content_; }
  // Height when expanded (caption bar included).
  void set_expanded_height(int h);
  int expanded_height() const { return expanded_height_; }
  bool collapsed() const { return collapsed_; }
  void set_collapsed(bool c);

 signals:
  void size_changed();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QToolButton* bar_;
  QWidget* content_;
  int expanded_height_ = kCaptionHeight;
  bool collapsed_ = false;
  void lay_out_children();
};

}  // namespace ui
