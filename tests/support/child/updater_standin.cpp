// Windows only: the stand-in for Ethernet_Update.exe in the window tests,
// doing in its own folder what their shell-script stand-ins do elsewhere:
//   runs.txt            one "run" line per start
//   updater_args.txt    the number of arguments
//   updater_saw.xml     a copy of the parameter file Ethernet_Update.xml
//   updater_results/    ran.txt ("ran with N arguments"), the parameter file,
//                       files.txt (the <Ope_FileName> entries in order) and a
//                       copy of each named file that exists
// Exit status 90 or 92 when the results folder or a named file cannot be
// written or copied; without a parameter file it ends after runs.txt and
// updater_args.txt with status 0.
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <windows.h>

namespace fs = std::filesystem;

namespace {

fs::path own_folder() {
  std::wstring buf(32768, L'\0');
  const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return fs::path(buf).parent_path();
}

void write(const fs::path& p, const std::string& text, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(p, std::ios::binary | std::ios::out | mode) << text;
}

}  // namespace

int main(int argc, char**) {
  const fs::path here = own_folder();
  const std::string args = std::to_string(argc - 1);
  write(here / "runs.txt", "run\n", std::ios::app);
  write(here / "updater_args.txt", args + "\n");
  const fs::path params = here / "Ethernet_Update.xml";
  std::error_code ec;
  if (!fs::exists(params)) return 0;
  fs::copy_file(params, here / "updater_saw.xml", fs::copy_options::overwrite_existing, ec);

  const fs::path out = here / "updater_results";
  fs::create_directories(out, ec);
  if (!fs::is_directory(out)) return 90;
  write(out / "ran.txt", "ran with " + args + " arguments\n");
  fs::copy_file(params, out / "Ethernet_Update.xml", fs::copy_options::overwrite_existing, ec);
  std::ifstream in(params, std::ios::binary);
  std::string line, names;
  const std::regex entry(".*<Ope_FileName>(.*)</Ope_FileName>.*");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (std::regex_match(line, m, entry)) names += m[1].str() + "\n";
  }
  write(out / "files.txt", names);
  std::istringstream list(names);
  while (std::getline(list, line)) {
    const fs::path f(line);
    if (!fs::is_regular_file(f)) continue;
    if (!fs::copy_file(f, out / f.filename(), fs::copy_options::overwrite_existing, ec)) return 92;
  }
  return 0;
}
