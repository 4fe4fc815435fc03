#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "lang/lang_table.h"

namespace options {

inline constexpr int kLanguageSlots = 6;
inline constexpr const char* kLanguageExtension = ".lng";
inline constexpr const char* kDefaultFlagFile = "DefaultFlag.bmp";

// File names of the language files in `dir_language`: regular files (links
// followed) named "*.lng", hidden ones included, read-only ones (no write
// permission for anyone) and directories left out; sorted by
// language_name_less. A missing directory gives an empty list.
std::vector<std::string> list_language_files(const std::filesystem::path& dir_language);

// Alphabetical order ignoring the case of a-z; names equal but for case keep a
// fixed order (byte order) so the list never depends on the directory order.
bool language_name_less(std::string_view a, std::string_view b);

// (count + 5) div 6
int language_page_count(std::size_t count);

struct LanguageSlot {
  bool visible = false;
  std::string name;               // the language name: the file name without ".lng"
  std::filesystem::path picture;  // flag picture to load; empty: the picture is hidden
};

// What page Show_Page of the options dialog shows.
struct LanguagePageView {
  int page = 1;        // N
  int page_count = 0;  // P
  bool prev_visible = false;
  bool next_visible = true;
  std::array<LanguageSlot, kLanguageSlots> entries;  // slots 1..6 at index 0..5
};

// SL_Languages and Show_Page of the options dialog.
class LanguagePages {
 public:
  // Builds the list from `dir_language` and goes to page 1.
  void rebuild(const std::filesystem::path& dir_language);

  const std::vector<std::string>& SL_Languages() const { return SL_Languages_; }
  int Show_Page() const { return Show_Page_; }
  int page_count() const { return language_page_count(SL_Languages_.size()); }

  // Btn_Next: one page on when there is one. Btn_Prev: one page back unless on page 1.
  void next();
  void previous();

  // Page Show_Page as it is shown.
  LanguagePageView view() const;

  // The language of slot 1..6 of the page shown; "" when the slot is empty.
  std::string language_at(int slot) const;

 private:
  std::filesystem::path dir_;
  std::vector<std::string> SL_Languages_;
  int Show_Page_ = 1;
};

// The flag picture of a language: "<name>.bmp", else "DefaultFlag.bmp", in
// `dir_language`; an empty path when neither exists (the picture is hidden).
std::filesystem::path language_picture(const std::filesystem::path& dir_language,
                                       std::string_view name);

// L_Sel_Lang: entry 304 followed by the language in use.
std::string selected_language_label(const lang::LangTable& t, std::string_view language_in_use);
// L_Page_Lang: entry 305, page, entry 306, page count.
std::string page_label(const lang::LangTable& t, int page, int page_count);
// Entry 316 + from + entry 317 + to + entry 318.
std::string language_change_question(const lang::LangTable& t, std::string_view from,
                                     std::string_view to);

struct LanguageChoice {
  bool changed = false;    // the user said Yes; the caller re-labels its windows
  lang::LoadOutcome load;  // what loading the language did (when changed)
};

// A click on slot `slot` (1..6): asks the language question and, on Yes, makes
// the slot's language `language_in_use` and loads it into `table`. The stored
// setting is not touched: the loader works on a copy of the name, so its
// fallback to English changes neither the setting nor `language_in_use`. An
// empty slot does nothing.
LanguageChoice choose_language(const LanguagePages& pages, int slot, std::string& language_in_use,
                               common::Messenger& messenger, lang::LangTable& table,
                               const std::filesystem::path& dir_language);

}  // namespace options
