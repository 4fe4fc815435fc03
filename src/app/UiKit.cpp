#include "app/UiKit.h"

#include <QPushButton>

#include <QAbstractButton>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleOption>
#include <QApplication>
#include <QCursor>
#include <type_traits>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QTextDocument>
#include <QWindow>
#include <QWidget>
#include <algorithm>
#include <map>
#include <vector>

#include "common/product.h"

namespace ui {

namespace {

// Verdana 8 pt, or the system's own family at 8 pt where Verdana is missing.
// Decided once: a missing family would otherwise be looked up again, with a
// search for a substitute, for every window and every size and weight of it.
const QFont& window_font() {
  static const QFont font = [] {
    QFont f = QFontDatabase::hasFamily(QStringLiteral("Verdana")) ? QFont(QStringLiteral("Verdana"))
                                                                  : QApplication::font();
    f.setPointSize(8);
    return f;
  }();
  return font;
}

}  // namespace

void apply_window_style(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, kBackground);
  p.setColor(QPalette::WindowText, kGreyText);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, kDisabledText);
  w->setPalette(p);
  w->setAutoFillBackground(true);
  w->setFont(window_font());
}

namespace {

// The platform's style with buttons that turn orange while pressed. A style
// sheet would do the same, but it makes every widget of the program go
// through the style-sheet machinery when it is polished and painted.
class PressedButtonStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p,
                     const QWidget* w) const override {
    if (pe == PE_IndicatorItemViewItemCheck) return draw_grid_check(opt, p);
    const bool button_panel =
        pe == PE_PanelButtonCommand || pe == PE_PanelButtonTool || pe == PE_PanelButtonBevel;
    if (!button_panel) return QProxyStyle::drawPrimitive(pe, opt, p, w);
    const bool sunken = opt->state & State_Sunken;
    auto panel = [this, sunken](auto copy) {
      if (sunken) copy.palette.setColor(QPalette::Button, kPressed);
      copy.palette = shared_palette(copy.palette);
      return copy;
    };
    if (const auto* b = qstyleoption_cast<const QStyleOptionButton*>(opt)) {
      const QStyleOptionButton o = panel(*b);
      QProxyStyle::drawPrimitive(pe, &o, p, w);
    } else if (const auto* t = qstyleoption_cast<const QStyleOptionToolButton*>(opt)) {
      const QStyleOptionToolButton o = panel(*t);
      QProxyStyle::drawPrimitive(pe, &o, p, w);
    } else {
      const QStyleOption o = panel(*opt);
      QProxyStyle::drawPrimitive(pe, &o, p, w);
    }
  }

 private:
  // The style keeps each button panel it draws in the pixmap cache, keyed
  // with the palette's cache key. Every widget has its own copy of its
  // window's palette, with a key of its own: panels are drawn with one copy
  // per set of colours, so that buttons of the same size and state share one
  // drawing.
  QPalette shared_palette(const QPalette& palette) const {
    for (const QPalette& known : palettes_)
      if (known.isCopyOf(palette) || known == palette) return known;
    if (palettes_.size() == kSharedPalettes) palettes_.erase(palettes_.begin());
    palettes_.push_back(palette);
    return palette;
  }
  static constexpr std::size_t kSharedPalettes = 16;
  mutable std::vector<QPalette> palettes_;

  // A check box in a grid: the same dark frame ticked or not, so an unticked
  // box does not pass for a disabled one; a disabled box is light throughout.
  static void draw_grid_check(const QStyleOption* opt, QPainter* p) {
    const bool enabled = opt->state & State_Enabled;
    const bool on = opt->state & (State_On | State_NoChange);
    const int side = std::min({opt->rect.width(), opt->rect.height(), 13});
    QRect box(0, 0, side, side);
    box.moveCenter(opt->rect.center());
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setPen(enabled ? kCheckFrame : kCheckFrameDisabled);
    p->setBrush(enabled ? QColor(Qt::white) : kCheckFillDisabled);
    p->drawRect(box.adjusted(0, 0, -1, -1));
    if (on) {
      p->setRenderHint(QPainter::Antialiasing, true);
      p->setPen(QPen(enabled ? kCheckMark : kCheckFrameDisabled, 2));
      const QRectF r = QRectF(box).adjusted(3, 3, -3, -3);
      const QPointF tick[] = {{r.left(), r.center().y()},
                              {r.left() + r.width() * 0.4, r.bottom()},
                              {r.right(), r.top()}};
      p->drawPolyline(tick, 3);
    }
    p->restore();
  }
};

}  // namespace

void install_application_style(QApplication& app) {
  // Label texts are grey through the palette of every window
  // (apply_window_style); message boxes keep the readable default.
  if (!dynamic_cast<PressedButtonStyle*>(app.style())) app.setStyle(new PressedButtonStyle);
}

namespace {

// The file in Qt's own resources that the Fusion style shows for a picture
// when no icon theme is set; nullptr for pictures it draws otherwise.
const char* fusion_picture_file(QStyle::StandardPixmap which) {
  static constexpr struct {
    QStyle::StandardPixmap picture;
    const char* file;
  } kFiles[] = {{QStyle::SP_FileDialogDetailedView, "viewdetailed-16.png"},
                {QStyle::SP_DialogCloseButton, "standardbutton-close-16.png"},
                {QStyle::SP_FileIcon, "file-16.png"},
                {QStyle::SP_DirOpenIcon, "diropen-16.png"},
                {QStyle::SP_ComputerIcon, "computer-16.png"},
                {QStyle::SP_DriveNetIcon, "networkdrive-16.png"},
                {QStyle::SP_ArrowDown, "down-16.png"},
                {QStyle::SP_BrowserReload, "refresh-24.png"}};
  for (const auto& f : kFiles)
    if (f.picture == which) return f.file;
  return nullptr;
}

// Whether the style's pictures are the files above: Fusion (under our proxy
// style or not) on a system without an icon theme. Elsewhere the style or the
// platform chooses, and is asked.
bool style_shows_fusion_files() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return false;
#else
  const QStyle* style = QApplication::style();
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(style)) style = proxy->baseStyle();
  return style && style->name() == QLatin1String("fusion") &&
         (!QGuiApplication::desktopSettingsAware() || QIcon::themeName().isEmpty());
#endif
}

}  // namespace

QPixmap style_picture(QStyle::StandardPixmap which) {
  // The style reads its files without saying their format, and Qt's reader
  // then loads every image-format plugin to ask whether it reads PNG. Read as
  // PNG, the same file gives the same picture without them.
  const char* file = fusion_picture_file(which);
  if (file && style_shows_fusion_files()) {
    QImageReader reader(
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(file), "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (!image.isNull()) return QPixmap::fromImage(std::move(image));
  }
  return QApplication::style()->standardPixmap(which);
}

const QIcon& standard_icon(QStyle::StandardPixmap which) {
  // The style's picture at its own size. The style's full icon would decode
  // every size it has (up to 128 pixels) for each picture, the dearest part
  // of showing the main window.
  static std::map<QStyle::StandardPixmap, QIcon> cache;
  auto it = cache.find(which);
  if (it == cache.end()) it = cache.emplace(which, QIcon(style_picture(which))).first;
  return it->second;
}

QLabel* place_label(QWidget* parent, const char* object_name, int x, int y) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(object_name));
  l->setTextFormat(Qt::PlainText);
  l->move(x, y);
  return l;
}

namespace {

// Sizes a hidden label to its text when it is shown: nobody sees its size
// before, and measuring a text costs a text layout.
class SizeWhenShown final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      if (auto* label = qobject_cast<QLabel*>(watched)) size_to_text(label);
    }
    return false;
  }
};

void size_when_shown(QLabel* label) {
  static QPointer<SizeWhenShown> filter;
  if (!filter) filter = new SizeWhenShown(QCoreApplication::instance());
  label->installEventFilter(filter);
}

}  // namespace

void size_to_text(QLabel* label) {
  // QLabel::sizeHint() lays the text out three times (natural, one-line and
  // narrowest size); a plain one-line label needs only its natural size.
  // Others, and an empty text, keep Qt's own sizing.
  if (label->textFormat() != Qt::PlainText || label->text().isEmpty() || label->wordWrap() ||
      label->indent() > 0 || label->frameWidth() > 0 || label->buddy()) {
    label->adjustSize();
    return;
  }
  label->ensurePolished();
  const QFontMetrics fm(label->font());
  const int flags = (QStyle::visualAlignment(label->layoutDirection(), label->alignment()) &
                     ~(Qt::AlignVCenter | Qt::AlignHCenter)) |
                    Qt::TextExpandTabs;
  const QMargins m = label->contentsMargins();
  const int extra_w = 2 * label->margin() + m.left() + m.right();
  const int extra_h = 2 * label->margin() + m.top() + m.bottom();
  const QRect br = fm.boundingRect(0, 0, 2000 - extra_w, 2000, flags, label->text());
  label->resize(
      QSize(br.width() + extra_w, br.height() + extra_h).expandedTo(label->minimumSize()));
}

void set_label_text(QLabel* label, const QString& text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAccessibleName(text.trimmed());
  // Only a label hidden on purpose waits; one that is merely not shown yet may
  // be measured by its window's code.
  if (label->isHidden() && label->testAttribute(Qt::WA_WState_ExplicitShowHide))
    size_when_shown(label);
  else
    size_to_text(label);
}

void set_link_label(QLabel* label, const QString& href, const QString& text, const QString& style) {
  label->setTextFormat(Qt::RichText);
  const QString style_attr =
      style.isEmpty() ? QString() : QStringLiteral(" style=\"%1\"").arg(style.toHtmlEscaped());
  label->setText(QStringLiteral("<a href=\"%1\"%2>%3</a>")
                     .arg(href.toHtmlEscaped(), style_attr, text.toHtmlEscaped()));
  label->setAccessibleName(text.trimmed());
  label->adjustSize();
}

QString plain_tooltip(const QString& text) {
  if (!Qt::mightBeRichText(text)) return text;
  return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QPushButton* make_row_button(QWidget* parent, const char* object_name) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(object_name));
  b->setAutoDefault(false);
  return b;
}

void set_caption(QWidget* w, const QString& caption) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(caption);
  w->setAccessibleName(caption.trimmed());
}

void set_hint(QWidget* w, const QString& hint) {
  w->setToolTip(hint.trimmed().isEmpty() ? QString()
                                         : plain_tooltip(hint));  // no empty tooltip box
  w->setAccessibleDescription(hint);
  if (w->accessibleName().isEmpty()) w->setAccessibleName(hint.trimmed());
}

TitlePanel make_title_panel(QWidget* parent) {
  TitlePanel t;
  t.L_SW_Code = place_label(parent, "L_SW_Code", 16, 8);
  QFont big = t.L_SW_Code->font();
  big.setPointSize(24);
  t.L_SW_Code->setFont(big);
  set_label_text(t.L_SW_Code, QString::fromLatin1(product::kConfiguratorCode));
  t.L_SW_Desc = place_label(parent, "L_SW_Desc", 16, 42);
  QFont bold = t.L_SW_Desc->font();
  bold.setBold(true);
  t.L_SW_Desc->setFont(bold);
  return t;
}

}  // namespace ui

namespace ui {

namespace {

// Watches the presses that reach the program's windows. A press that would
// make a double click with the previous one, but lands in another window
// while the window of the first press has gone (closed by that first click),
// is dropped together with its double-click event and its release.
class DoubleClickGuard final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Input reaches a window first and is then routed to its widgets; one
    // decision per user action is taken at the window.
    if (!watched->isWindowType()) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* window = static_cast<QWindow*>(watched);
        const bool stray = second_click_elsewhere(*me, window);
        last_ = Press{me->timestamp(), me->button(), me->globalPosition(), window, true};
        if (!stray) return false;
        dropped_ |= me->button();
        return true;
      }
      case QEvent::MouseButtonDblClick:
        return (dropped_ & static_cast<QMouseEvent*>(event)->button()) != 0;
      case QEvent::MouseButtonRelease: {
        const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
        if (!(dropped_ & b)) return false;
        dropped_ &= ~Qt::MouseButtons(b);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  struct Press {
    quint64 timestamp = 0;
    Qt::MouseButton button = Qt::NoButton;
    QPointF global;
    QPointer<QWindow> window;
    bool valid = false;
  };

  bool second_click_elsewhere(const QMouseEvent& me, QWindow* window) const {
    if (!last_.valid || me.button() != last_.button) return false;
    if (last_.window == window) return false;
    // The first window still shows (a popup opened over it, a second window
    // beside it): the press is the user's own.
    if (last_.window && last_.window->isVisible()) return false;
    const QStyleHints* hints = QGuiApplication::styleHints();
    if (me.timestamp() < last_.timestamp ||
        me.timestamp() - last_.timestamp >= static_cast<quint64>(hints->mouseDoubleClickInterval()))
      return false;
    const QPointF d = me.globalPosition() - last_.global;
    const qreal distance = hints->mouseDoubleClickDistance();
    return qAbs(d.x()) <= distance && qAbs(d.y()) <= distance;
  }

  Press last_;
  Qt::MouseButtons dropped_;
};

}  // namespace

void install_double_click_guard() {
  static QPointer<DoubleClickGuard> guard;
  if (guard || !QCoreApplication::instance()) return;
  guard = new DoubleClickGuard(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(guard);
}

}  // namespace ui

namespace ui {

void BusyCursor::hold() {
  if (held_) return;
  held_ = true;
  QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

void BusyCursor::release() {
  if (!held_) return;
  held_ = false;
  QApplication::restoreOverrideCursor();
}

namespace {

// Runs `ask` with the busy cursor away; the cursor returns when it was up.
template <class F>
auto without_busy_cursor(BusyCursor& cursor, bool was_held, F ask) {
  cursor.release();
  if constexpr (std::is_void_v<decltype(ask())>) {
    ask();
    if (was_held) cursor.hold();
  } else {
    auto answer = ask();
    if (was_held) cursor.hold();
    return answer;
  }
}

}  // namespace

// Messages end or interrupt the work: the cursor stays away after them.
void BusyMessenger::error(const std::string& text) {
  cursor_.release();
  to_.error(text);
}
void BusyMessenger::warning(const std::string& text) {
  cursor_.release();
  to_.warning(text);
}
void BusyMessenger::information(const std::string& text) {
  cursor_.release();
  to_.information(text);
}
// After a question the work may go on: the cursor comes back.
common::Messenger::Answer BusyMessenger::ask_yes_no(const std::string& text) {
  return without_busy_cursor(cursor_, true, [&] { return to_.ask_yes_no(text); });
}
common::Messenger::Answer BusyMessenger::ask_yes_no_cancel(const std::string& text) {
  return without_busy_cursor(cursor_, true, [&] { return to_.ask_yes_no_cancel(text); });
}

std::optional<std::string> BusyFileDialogs::open_file(const std::string& title,
                                                      const std::string& start_dir,
                                                      const std::string& filter) {
  return without_busy_cursor(cursor_, true,
                             [&] { return to_.open_file(title, start_dir, filter); });
}

std::optional<std::string> BusyFileDialogs::save_file(const std::string& title,
                                                      const std::string& start_dir,
                                                      const std::string& filter,
                                                      const std::string& default_ext) {
  return without_busy_cursor(cursor_, true,
                             [&] { return to_.save_file(title, start_dir, filter, default_ext); });
}

}  // namespace ui
