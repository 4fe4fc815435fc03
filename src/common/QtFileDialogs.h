#pragma once
#ifdef _WIN32
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#endif
#include <filesystem>

#include "common/file_dialogs.h"

namespace ui {

// File dialogs of the desktop. "Description|*.ext" filters become Qt's form.
// Qt's dialog remembers its history and last folder in a settings file of
// its own; that file is kept in `state_dir` (the program folder), since the
// program writes nothing outside its folder.
class QtFileDialogs : public common::FileDialogs {
 public:
  explicit QtFileDialogs(std::filesystem::path state_dir) : state_dir_(std::move(state_dir)) {}
  std::optional<std::string> open_file(const std::string& title, const std::string& start_dir,
                                       const std::string& filter) override;
  std::optional<std::string> save_file(const std::string& title, const std::string& start_dir,
                                       const std::string& filter,
                                       const std::string& default_ext) override;

 private:
  // The dialogs' state is read from and written to the program folder while
  // one of these lives.
  class StateInProgramFolder {
   public:
    explicit StateInProgramFolder(const std::filesystem::path& dir);
    ~StateInProgramFolder();
    StateInProgramFolder(const StateInProgramFolder&) = delete;
    StateInProgramFolder& operator=(const StateInProgramFolder&) = delete;

   private:
#ifdef _WIN32
    QString ini_path_;
    QList<QPair<QString, QVariant>> before_;
#endif
  };
  std::filesystem::path state_dir_;
};

}  // namespace ui
