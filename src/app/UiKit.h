#pragma once
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QString>
#include <string>

#include "common/file_dialogs.h"
#include "common/messages.h"

class QPushButton;
class QWidget;
class QApplication;

namespace ui {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

inline const QColor kBackground(248, 247, 237);
inline const QColor kPressed(255, 128, 0);
// Grey, yet 4.9:1 against kBackground, so that small texts stay readable.
inline const QColor kGreyText(107, 107, 107);
// Texts of disabled controls: lighter, so that they look out of use.
inline const QColor kDisabledText(160, 160, 160);
// Check boxes in grids: frame and tick of an enabled box (at least 3:1 against
// white and the window), frame and fill of a disabled one.
inline const QColor kCheckFrame(90, 90, 90);
inline const QColor kCheckMark(30, 30, 30);
inline const QColor kCheckFrameDisabled(176, 176, 176);
inline const QColor kCheckFillDisabled(236, 235, 228);

// Off-white background, grey label texts, Verdana 8 pt where the system has
// it, buttons that turn orange while pressed.
void apply_window_style(QWidget* w);
// The program-wide style (buttons orange while pressed); set once in main().
void install_application_style(QApplication& app);
// The style's standard pictures at their own size, decoded once per run.
const QIcon& standard_icon(QStyle::StandardPixmap which);
// The style's standard picture at its own size, as QStyle::standardPixmap
// gives it.
QPixmap style_picture(QStyle::StandardPixmap which);

// A label placed at (x, y) in its parent's client coordinates, sized to its
// text. Its text is plain: language texts, names and paths come from files.
QLabel* place_label(QWidget* parent, const char* object_name, int x, int y);
// Shows `text` literally (plain text, never read as HTML) and sizes the label
// to it; a hidden label is sized when it is shown.
void set_label_text(QLabel* label, const QString& text);
// Sizes a label to its text as QWidget::adjustSize() does, measuring a plain
// one-line text once.
void size_to_text(QLabel* label);
// A link label: `text` shown literally as a link to `href`; `style` is an
// optional CSS style of the link.
void set_link_label(QLabel* label, const QString& href, const QString& text,
                    const QString& style = QString());
// A named button of a rule-table dialog; Enter never presses it by default.
QPushButton* make_row_button(QWidget* parent, const char* object_name);
// Caption and hint of a control, with the accessible name following the caption.
void set_caption(QWidget* w, const QString& caption);
void set_hint(QWidget* w, const QString& hint);
// A tool tip that shows `text` literally. Qt reads tool tips that look like
// HTML as rich text (and would load images they name), so such texts are
// escaped; other texts stay as they are.
QString plain_tooltip(const QString& text);

// Keeps the second click of a double click from acting on the window that
// lies under a window the first click closed. Installed once on the
// application; every dialog does it on creation.
void install_double_click_guard();

// A busy cursor for work that may take longer than a moment (reading a large
// file, writing a description file, an update). While the user is asked
// something (BusyMessenger, BusyFileDialogs) it is taken away and comes back
// afterwards if the work goes on.
class BusyCursor {
 public:
  BusyCursor() { hold(); }
  ~BusyCursor() { release(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
  void hold();
  void release();

 private:
  bool held_ = false;
};

// Forwards to the program's messenger with the busy cursor away.
class BusyMessenger final : public common::Messenger {
 public:
  BusyMessenger(common::Messenger& to, BusyCursor& cursor) : to_(to), cursor_(cursor) {}
  void error(const std::string& text) override;
  void warning(const std::string& text) override;
  void information(const std::string& text) override;
  Answer ask_yes_no(const std::string& text) override;
  Answer ask_yes_no_cancel(const std::string& text) override;

 private:
  common::Messenger& to_;
  BusyCursor& cursor_;
};

// Forwards to the program's file dialogs with the busy cursor away.
class BusyFileDialogs final : public common::FileDialogs {
 public:
  BusyFileDialogs(common::FileDialogs& to, BusyCursor& cursor) : to_(to), cursor_(cursor) {}
  std::optional<std::string> open_file(const std::string& title, const std::string& start_dir,
                                       const std::string& filter) override;
  std::optional<std::string> save_file(const std::string& title, const std::string& start_dir,
                                       const std::string& filter,
                                       const std::string& default_ext) override;

 private:
  common::FileDialogs& to_;
  BusyCursor& cursor_;
};

// The grey title panel of every window: L_SW_Code (24 pt) and L_SW_Desc (bold).
struct TitlePanel {
  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
};
TitlePanel make_title_panel(QWidget* parent);

}  // namespace ui
