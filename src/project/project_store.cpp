#include "project/project_store.h"

#ifdef _WIN32
#include <windows.h>

#include "common/win_text.h"
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

#include <cstdio>

#include "common/file_io.h"
#include "common/text.h"

namespace project {

namespace {

CreateResult refuse(CreateRefusal* why, CreateResult result, CreateRefusal::Reason reason,
                    std::string detail = {}, int limit = 0) {
  if (why) *why = CreateRefusal{reason, std::move(detail), limit};
  return result;
}

// The first character no configuration name may hold, as shown to the user;
// empty when there is none.
std::string forbidden_character(const std::string& name) {
#ifdef _WIN32
  constexpr std::string_view kRefused = "/\\<>:\"|?*";
#else
  constexpr std::string_view kRefused = "/\\";
#endif
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", c);
      return code;
    }
    if (kRefused.find(ch) != std::string_view::npos) return std::string(1, ch);
  }
  return {};
}

// The longest name a new entry of `dir` may have.
std::size_t name_limit(const fs::path& dir) {
#ifdef _WIN32
  (void)dir;
  return 255;  // UTF-16 units per path component
#else
  const long n = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  return n > 0 ? static_cast<std::size_t>(n) : 255;
#endif
}

std::size_t name_length(const std::string& name) {
#ifdef _WIN32
  return fs::path(name).native().size();
#else
  return name.size();  // bytes, as the file system counts them
#endif
}

}  // namespace

CreateResult create_project(const fs::path& dir_projects, const std::string& name,
                            CreateRefusal* why) {
  if (why) *why = {};
  using Reason = CreateRefusal::Reason;
  // A name of blanks only would show as no name at all in the main window.
  if (common::trim(name).empty()) return refuse(why, CreateResult::EmptyName, Reason::Empty);
  const fs::path dir = project_dir(dir_projects, name);
  // The same name, or the same in other letter case: one folder where case is
  // ignored, and the Open list could not tell them apart. The message names
  // the folder as it is spelt.
  if (name.find('/') == std::string::npos && name.find('\\') == std::string::npos)
    for (const std::string& other : list_projects(dir_projects))
      if (common::equals_ascii_ci(other, name))
        return refuse(why, CreateResult::Exists, Reason::Taken, other);
  // Only a directory counts as existing: a file of that name makes the creation fail.
  if (common::is_directory(dir)) return refuse(why, CreateResult::Exists, Reason::Taken, name);
  // A new configuration is one directory right below PROJECTS.
  if (std::string c = forbidden_character(name); !c.empty())
    return refuse(why, CreateResult::Failed, Reason::Character, std::move(c));
  if (const std::size_t limit = name_limit(dir_projects); name_length(name) > limit)
    return refuse(why, CreateResult::Failed, Reason::TooLong, {}, static_cast<int>(limit));
    // One level only: the PROJECTS directory itself must exist.
#ifdef _WIN32
  if (!::CreateDirectoryW(dir.c_str(), nullptr))
    return refuse(why, CreateResult::Failed, Reason::System,
                  common::win::error_text(::GetLastError()));
#else
  if (::mkdir(dir.c_str(), 0777) != 0)
    return refuse(why, CreateResult::Failed, Reason::System, std::strerror(errno));
#endif
  std::error_code ec;
  fs::create_directories(dir / "bin", ec);  // a failure here is not reported
  return CreateResult::Ok;
}

std::vector<std::string> list_projects(const fs::path& dir_projects) {
  std::vector<std::string> out;
#ifdef _WIN32
  std::error_code ec;
  for (fs::directory_iterator it(dir_projects, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.empty() || name[0] == '.') continue;
    std::error_code dec;
    if (it->is_directory(dec)) out.push_back(std::move(name));
  }
  return out;
#else
  DIR* d = ::opendir(dir_projects.c_str());
  if (!d) return out;
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.empty() || name[0] == '.') continue;  // ".", ".." and hidden entries
    bool is_dir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st {};
      is_dir = ::stat((dir_projects / name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (is_dir) out.push_back(std::move(name));
  }
  ::closedir(d);
  return out;
#endif
}

int preselect_project(const std::vector<std::string>& list, const std::string& current) {
  if (list.empty()) return -1;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == current) return static_cast<int>(i);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (common::equals_ascii_ci(list[i], current)) return static_cast<int>(i);
  return 0;
}

}  // namespace project
