#include "project/project_store.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

#include "common/file_io.h"
#include "common/text.h"

namespace project {

CreateResult create_project(const fs::path& dir_projects, const std::string& name) {
  if (name.empty()) return CreateResult::EmptyName;
  const fs::path dir = project_dir(dir_projects, name);
  // Only a directory counts as existing: a file of that name makes the creation fail.
  if (common::is_directory(dir)) return CreateResult::Exists;
  // A new configuration is one directory right below PROJECTS.
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return CreateResult::Failed;
  // One level only: the PROJECTS directory itself must exist.
#ifdef _WIN32
  if (!::CreateDirectoryW(dir.c_str(), nullptr)) return CreateResult::Failed;
#else
  if (::mkdir(dir.c_str(), 0777) != 0) return CreateResult::Failed;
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
    if (common::equals_ascii_ci(list[i], current)) return static_cast<int>(i);
  return 0;
}

}  // namespace project
