#pragma once
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QStyle>
#include <QString>
#include <string>

class QWidget;
class QApplication;

namespace ui {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }
inline std::string ss(const QString& s) { return s.toStdString(); }

inline const QColor kBackground(248, 247, 237);
inline const QColor kPressed(255, 128, 0);
inline const QColor kGreyText(128, 128, 128);

// Off-white background, grey label texts, Verdana 8 pt where the system has
// it, buttons that turn orange while pressed.
void apply_window_style(QWidget* w);
// The program-wide style sheet (pressed buttons, label colour); set once in main().
void install_application_style(QApplication& app);
// The style's standard pictures, decoded once per run.
const QIcon& standard_icon(QStyle::StandardPixmap which);

// A label placed at (x, y) in its parent's client coordinates, sized to its text.
QLabel* place_label(QWidget* parent, const char* object_name, int x, int y);
void set_label_text(QLabel* label, const QString& text);
// Caption and hint of a control, with the accessible name following the caption.
void set_caption(QWidget* w, const QString& caption);
void set_hint(QWidget* w, const QString& hint);

// The grey title panel of every window: L_SW_Code (24 pt) and L_SW_Desc (bold).
struct TitlePanel {
  QLabel* L_SW_Code = nullptr;
  QLabel* L_SW_Desc = nullptr;
};
TitlePanel make_title_panel(QWidget* parent);

}  // namespace ui
