/*
 * Lists the language files in a folder and splits them into pages for the options dialog. A file
 * is kept when its name ends in kLanguageExtension, it is a regular file and someone may write to
 * it; the list is sorted case-insensitively. LanguagePages holds that list, the folder and a
 * 1-based current page of kLanguageSlots slots. view() turns the current page into names and
 * pictures per slot. choose_language asks through the messenger before loading a table, and the
 * label helpers join language-table texts with values.
 */
#include "options/language_pages.h"

#include <algorithm>
#include <system_error>

#include "common/text.h"

namespace options {

namespace fs = std::filesystem;

namespace {

bool is_regular(const fs::path& p) {
  std::error_code ec;
  // The error_code overload makes a missing or unreadable path give false instead of throwing.
  return fs::is_regular_file(p, ec);
}

// The counterpart of the read-only attribute: nobody may write the file.
bool is_read_only(const fs::file_status& st) {
  constexpr auto any_write =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Example: permissions r--r--r-- have no write bit, so the file counts as read-only and is not
  // listed.
  return (st.permissions() & any_write) == fs::perms::none;
}

}  // namespace

// Compares bytes after ASCII upper-casing, and a shorter prefix comes first: "En" sorts before
// "English". A tie falls back to the plain comparison, so "A.lng" sorts before "a.lng" and the
// order is strict.
bool language_name_less(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(common::upper_ascii(a[i]));
    auto cb = static_cast<unsigned char>(common::upper_ascii(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::string> list_language_files(const fs::path& dir_language) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(dir_language, ec);
  // A missing or unreadable folder gives an empty list, which the dialog shows as no language
  // files.
  if (ec) return out;
  const std::string_view ext = kLanguageExtension;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error partway through ends the listing with the names found so far.
    if (ec) break;
    std::string name = it->path().filename().string();
    // The suffix test is case-sensitive.
    if (name.size() < ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
      continue;
    std::error_code sec;
    fs::file_status st = fs::status(it->path(), sec);  // follows links
    if (sec || !fs::is_regular_file(st) || is_read_only(st)) continue;
    out.push_back(std::move(name));
  }
  std::sort(out.begin(), out.end(),
            [](const std::string& a, const std::string& b) { return language_name_less(a, b); });
  return out;
}

int language_page_count(std::size_t count) {
  // Rounds up. With six slots, 7 files give (7 + 5) / 6 = 2 pages, and 0 files give 0 pages.
  return static_cast<int>((count + kLanguageSlots - 1) / kLanguageSlots);
}

void LanguagePages::rebuild(const fs::path& dir_language) {
  dir_ = dir_language;
  SL_Languages_ = list_language_files(dir_language);
  Show_Page_ = 1;
}

void LanguagePages::next() {
  // Stays on the last page. With 0 pages the test fails, so Show_Page_ stays 1.
  if (page_count() >= Show_Page_ + 1) ++Show_Page_;
}

void LanguagePages::previous() {
  if (Show_Page_ >= 2) --Show_Page_;
}

std::string LanguagePages::language_at(int slot) const {
  if (slot < 1 || slot > kLanguageSlots) return {};
  // Example with six slots: page 2, slot 2 gives index 6 + 1 = 7, the eighth file.
  const std::size_t index = static_cast<std::size_t>(Show_Page_ - 1) * kLanguageSlots +
                            static_cast<std::size_t>(slot - 1);
  if (index >= SL_Languages_.size()) return {};
  const std::string& file = SL_Languages_[index];
  return file.substr(0, file.size() - 4);  // without ".lng"
}

LanguagePageView LanguagePages::view() const {
  LanguagePageView v;
  v.page = Show_Page_;
  v.page_count = page_count();
  v.prev_visible = v.page != 1;
  // With no files page_count is 0, so this is true; the dialog hides Next itself.
  v.next_visible = v.page != v.page_count;
  const long shown =
      static_cast<long>(SL_Languages_.size()) - static_cast<long>(Show_Page_ - 1) * kLanguageSlots;
  const int n = static_cast<int>(std::clamp<long>(shown, 0, kLanguageSlots));
  for (int k = 1; k <= n; ++k) {
    LanguageSlot& s = v.entries[static_cast<std::size_t>(k - 1)];
    s.visible = true;
    s.name = language_at(k);
    s.picture = language_picture(dir_, s.name);
  }
  return v;
}

fs::path language_picture(const fs::path& dir_language, std::string_view name) {
  fs::path own = dir_language / (std::string(name) + ".bmp");
  // The language's own .bmp comes first, then kDefaultFlagFile. An empty path tells the dialog to
  // hide the picture.
  if (is_regular(own)) return own;
  fs::path fallback = dir_language / kDefaultFlagFile;
  if (is_regular(fallback)) return fallback;
  return {};
}

std::string selected_language_label(const lang::LangTable& t, std::string_view language_in_use) {
  // The name follows table text 304 with no separator.
  return t.text(304) + std::string(language_in_use);
}

std::string page_label(const lang::LangTable& t, int page, int page_count) {
  return t.text(305) + std::to_string(page) + t.text(306) + std::to_string(page_count);
}

std::string language_change_question(const lang::LangTable& t, std::string_view from,
                                     std::string_view to) {
  return t.text(316) + std::string(from) + t.text(317) + std::string(to) + t.text(318);
}

LanguageChoice choose_language(const LanguagePages& pages, int slot, std::string& language_in_use,
                               common::Messenger& messenger, lang::LangTable& table,
                               const fs::path& dir_language) {
  LanguageChoice c;
  const std::string name = pages.language_at(slot);
  // A slot with no file returns before any question, with changed still false.
  if (slot < 1 || slot > kLanguageSlots ||
      static_cast<std::size_t>(pages.Show_Page() - 1) * kLanguageSlots +
              static_cast<std::size_t>(slot - 1) >=
          pages.SL_Languages().size())
    return c;
  if (messenger.ask_yes_no(language_change_question(table, language_in_use, name)) !=
      common::Messenger::Answer::Yes)
    return c;
  // Set before loading and whatever the load gives; the loader's outcome is returned in c.load.
  language_in_use = name;
  std::string loader_language = name;  // the loader may fall back; the caller's values stay
  c.load = lang::load_language(table, dir_language, loader_language);
  c.changed = true;
  return c;
}

}  // namespace options
