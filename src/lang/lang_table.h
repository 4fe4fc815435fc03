#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lang {

inline constexpr int kEntryCount = 2400;

// Bounds that keep reading any file in the language directory fast: a longer
// entry keeps its built-in text, a larger file is not applied. The longest
// built-in text has under 150 characters.
inline constexpr std::size_t kMaxEntryBytes = 1024;
inline constexpr std::size_t kMaxLanguageFileSize = 8u * 1024u * 1024u;

// The numbered text table: built-in English overlaid by a language file.
class LangTable {
 public:
  LangTable();  // built-in English

  // Text of entry `index`; a single blank for an index outside 0..2399.
  const std::string& text(int index) const;
  const std::string& operator[](int index) const { return text(index); }
  const std::vector<std::string>& entries() const { return texts_; }

  void reset_to_builtin();
  // Applies a language file's raw bytes (any supported encoding) on top of the table.
  void apply(std::string_view file_bytes);
  // Applies already decoded UTF-8 text.
  void apply_text(std::string_view utf8);

 private:
  void apply_line(std::string_view line);
  std::vector<std::string> texts_;
};

// Outcome of loading a language.
struct LoadOutcome {
  bool applied = false;        // a language file was applied
  std::filesystem::path file;  // the file applied or tried
  std::string error;           // set when a file exists but could not be read
};

// Rebuilds the table from the built-in texts and applies "<language>.lng" from
// `dir_language`. When that file is missing (and only then), `language` becomes "English" and
// "English.lng" is applied if present.
LoadOutcome load_language(LangTable& table, const std::filesystem::path& dir_language,
                          std::string& language);

// Encodes one text so that the file reader gives it back: pilcrow quotes where
// the text has leading or trailing blanks, or is empty.
std::string encode_entry_text(std::string_view text);

// The whole table as a language file (UTF-8 with a byte-order mark), one
// entry line per index.
std::string make_language_file(const LangTable& table, std::string_view header_comment = {});

}  // namespace lang
