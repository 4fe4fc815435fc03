#include "lang/lang_table.h"

#include <cstdio>

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/int_conv.h"
#include "common/text.h"
#include "lang/builtin_texts.h"

namespace lang {

namespace {
const std::string kBlank = " ";
constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in UTF-8
constexpr std::string_view kComment = "/#/";

// Start of the UTF-8 character that ends just before byte position `pos`.
std::size_t previous_char_start(std::string_view s, std::size_t pos) {
  if (pos == 0) return 0;
  std::size_t p = pos - 1;
  while (p > 0 && (static_cast<unsigned char>(s[p]) & 0xC0) == 0x80) --p;
  return p;
}
}  // namespace

LangTable::LangTable() { reset_to_builtin(); }

const std::string& LangTable::text(int index) const {
  if (index < 0 || index >= kEntryCount) return kBlank;
  return texts_[static_cast<std::size_t>(index)];
}

void LangTable::reset_to_builtin() {
  texts_.assign(kEntryCount, kBlank);
  for (const BuiltinText& t : builtin_texts())
    if (t.index >= 0 && t.index < kEntryCount) texts_[static_cast<std::size_t>(t.index)] = t.text;
}

void LangTable::apply(std::string_view file_bytes) {
  apply_text(common::decode_text_file(file_bytes));
}

void LangTable::apply_text(std::string_view text) {
  // The text ends at the first NUL character.
  if (auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    apply_line(text.substr(pos, end - pos));
    if (end == text.size()) break;
    // CR LF counts as one line end; lone CR and lone LF count as one each.
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
}

void LangTable::apply_line(std::string_view line) {
  std::string_view s = common::trim_view(line);
  if (!common::starts_with(s, "STR")) return;
  const std::size_t eq = s.find('=');
  if (eq == std::string_view::npos) return;
  // The index runs from after "STR" to before the character that precedes
  // the first "=": that one character is the separator and is dropped unread.
  const std::size_t sep = previous_char_start(s, eq);
  std::string_view index_text =
      sep > 3 ? common::trim_view(s.substr(3, sep - 3)) : std::string_view{};
  const int index = common::to_int_def(index_text, -1);
  if (index < 0 || index >= kEntryCount) return;

  std::string_view t = common::trim_view(s.substr(eq + 1));
  if (t.empty()) return;
  if (auto c = t.find(kComment); c != std::string_view::npos) {
    t = common::trim_view(t.substr(0, c));
    if (t.empty()) return;
  }
  if (common::starts_with(t, kPilcrow)) t.remove_prefix(kPilcrow.size());
  if (auto p = t.find(kPilcrow); p != std::string_view::npos) t = t.substr(0, p);
  if (t.size() > kMaxEntryBytes) return;
  texts_[static_cast<std::size_t>(index)] = std::string(t);
}

LoadOutcome load_language(LangTable& table, const std::filesystem::path& dir_language,
                          std::string& language) {
  LoadOutcome out;
  table.reset_to_builtin();
  std::filesystem::path file = dir_language / (language + ".lng");
  // Only a file that does not exist falls back to English; one that exists
  // but cannot be read (not a regular file, no permission, too large) is reported.
  common::ReadResult rr = common::read_file(file, kMaxLanguageFileSize);
  if (rr.status == common::ReadResult::Status::Missing) {
    // The fallback is English.lng: not looked for twice when it was the one missing.
    if (language == "English") return out;
    language = "English";
    file = dir_language / "English.lng";
    rr = common::read_file(file, kMaxLanguageFileSize);
    if (rr.status == common::ReadResult::Status::Missing) return out;
  }
  out.file = file;
  if (!rr.ok()) {
    out.error = rr.reason.empty() ? "the file cannot be read" : rr.reason;
    return out;
  }
  table.apply(rr.data);
  out.applied = true;
  return out;
}

std::string encode_entry_text(std::string_view text) {
  const bool needs_quotes = text.empty() || static_cast<unsigned char>(text.front()) <= 32 ||
                            static_cast<unsigned char>(text.back()) <= 32 ||
                            common::starts_with(text, kPilcrow);
  if (!needs_quotes) return std::string(text);
  std::string out(kPilcrow);
  out += text;
  out += kPilcrow;
  return out;
}

std::string make_language_file(const LangTable& table, std::string_view header_comment) {
  std::string out = "\xEF\xBB\xBF";
  out +=
      "/#/ CF40710 language file: STRnnnn = text. A pilcrow quotes leading and trailing "
      "blanks.\r\n";
  if (!header_comment.empty()) {
    out += "/#/ ";
    out += header_comment;
    out += "\r\n";
  }
  char key[16];
  for (int i = 0; i < kEntryCount; ++i) {
    std::snprintf(key, sizeof key, "STR%04d = ", i);
    out += key;
    out += encode_entry_text(table.text(i));
    out += "\r\n";
  }
  return out;
}

}  // namespace lang
