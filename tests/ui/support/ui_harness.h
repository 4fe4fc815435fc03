#pragma once
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "common/file_dialogs.h"
#include "common/messages.h"
#include "app/AppContext.h"
#include "app/CfDialog.h"
#include "shell/AppWindows.h"
#include "shell/TFZozevorideeFirmWare.h"
#include "support/temp_dir.h"
#include "support/recording_messenger.h"

// Lists of texts (the messages a step showed) print their items when a
// comparison fails.
namespace QTest {
template <>
inline char* toString(const std::vector<std::string>& texts) {
  QByteArray out = "{";
  for (const auto& t : texts) {
    if (out.size() > 1) out += ", ";
    out += '"' + QByteArray::fromStdString(t) + '"';
  }
  return qstrdup(out + "}");
}
}  // namespace QTest

namespace uitest {

// File dialogs answered from a queue; records what was asked.
class QueuedFileDialogs : public common::FileDialogs {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<std::string> asked;  // "open|title|dir|filter" or "save|..."
  std::optional<std::string> open_file(const std::string& title, const std::string& dir,
                                       const std::string& filter) override {
    asked.push_back("open|" + title + "|" + dir + "|" + filter);
    return next();
  }
  std::optional<std::string> save_file(const std::string& title, const std::string& dir,
                                       const std::string& filter, const std::string& ext) override {
    asked.push_back("save|" + title + "|" + dir + "|" + filter + "|" + ext);
    return next();
  }

 private:
  std::optional<std::string> next() {
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

// The whole program in a temporary program directory, with recorded messages.
struct Harness {
  testing_support::TempDir dir;
  app::AppState state;
  common::RecordingMessenger messages;
  QueuedFileDialogs file_dialogs;
  std::vector<std::string> opened_urls;
  ui::AppContext ctx{state, messages, file_dialogs,
                     [this](const std::string& u) { opened_urls.push_back(u); }};
  std::unique_ptr<ui::AppWindows> windows;

  void start() { windows = std::make_unique<ui::AppWindows>(ctx, dir.path()); }
  ui::TFZozevorideeFirmWare& main() { return *windows->main; }
};

// Dialogs build their widgets at the first showing; a lookup builds them.
template <class T>
T* child(QObject* root, const char* name) {
  if (auto* d = qobject_cast<ui::CfDialog*>(root)) d->ensure_built();
  T* w = root->findChild<T*>(QString::fromLatin1(name));
  if (!w) qFatal("no child %s", name);
  return w;
}

// The contrast ratio of two colours as WCAG defines it (1 to 21).
inline double contrast_ratio(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto lin = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline QString label_text(QObject* root, const char* name) {
  return child<QLabel>(root, name)->text();
}

// Runs `action` on the next modal dialog once it is shown (polls the event loop).
// A test that expects no dialog deletes the returned timer when it is done, so
// the watch cannot outlive the test's locals.
inline QTimer* on_modal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, action]() {
    QWidget* m = QApplication::activeModalWidget();
    if (!m || !m->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    action(m);
  });
  timer->start();
  return timer;
}

// Counts the times a widget it filters is shown.
struct ShowCounter : QObject {
  int shows = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) ++shows;
    return false;
  }
};

inline void click(QObject* root, const char* name) {
  QTest::mouseClick(child<QPushButton>(root, name), Qt::LeftButton);
}

// Puts a stand-in updater program at `at`: the given shell script, or on
// Windows the stand-in program (tests/support/child/updater_standin.cpp),
// which records the same things. False when it could not be put there.
inline bool install_updater(const std::filesystem::path& at, const char* posix_script) {
#ifdef _WIN32
  (void)posix_script;
  std::error_code ec;
  return std::filesystem::copy_file(CF_UPDATER_STANDIN_PATH, at,
                                    std::filesystem::copy_options::overwrite_existing, ec);
#else
  testing_support::write_bytes(at, posix_script);
  return ::chmod(at.c_str(), 0755) == 0;
#endif
}

}  // namespace uitest
