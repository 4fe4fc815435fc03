/*
 * Helpers shared by the description-file writers: turning UTF-8 lines into CR LF terminated bytes
 * in one of two charsets and writing them atomically, escaping XML attribute text, the stamp time,
 * and fixed-width number formatting.
 */
#include "descfiles/text_file.h"

#include <cstdlib>

#include "common/codepage.h"

namespace descfiles {

std::string encode_text(std::string_view utf8, Charset charset) {
  if (charset == Charset::Windows1252) return common::utf8_to_cp1252(utf8);
  // Latin-1 code points map to one byte each; above that, e.g. U+20AC, the reference &#8364; is
  // written.
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    bool ok = true;
    const char32_t cp = common::next_utf8(utf8, i, ok);
    if (!ok)
      out += '?';
    else if (cp <= 0xFF)
      out += static_cast<char>(cp);
    else
      out += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
  }
  return out;
}

std::string join_lines(const std::vector<std::string>& lines) {
  std::string out;
  std::size_t n = 0;
  // Reserves the exact final size: each line plus two bytes for CR LF.
  for (const auto& l : lines) n += l.size() + 2;
  out.reserve(n);
  for (const auto& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

common::WriteResult write_text_file(const std::filesystem::path& path,
                                    const std::vector<std::string>& lines, Charset charset) {
  return common::write_file_atomic(path, encode_text(join_lines(lines), charset));
}

std::string xml_attribute(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // Start of the current sequence, so a valid character is copied in its original UTF-8 bytes.
    const std::size_t start = i;
    bool ok = true;
    const char32_t cp = common::next_utf8(utf8, i, ok);
    if (!ok) {
      out += '?';
      continue;
    }
    switch (cp) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
        out += "&#9;";
        break;
      case '\n':
        out += "&#10;";
        break;
      case '\r':
        out += "&#13;";
        break;
      default:
        if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF)
          out += '?';
        else
          out.append(utf8.substr(start, i - start));
    }
  }
  return out;
}

std::tm stamp_time() {
  std::time_t t = std::time(nullptr);
  if (const char* e = std::getenv("SOURCE_DATE_EPOCH"); e && *e) {
    // Only plain digits count, since strtoull alone would also take a sign or leading blanks. An
    // empty or non-numeric value, or one above the limit, leaves the current time.
    bool digits = true;
    for (const char* p = e; *p; ++p)
      if (*p < '0' || *p > '9') digits = false;
    if (digits) {
      char* end = nullptr;
      const unsigned long long v = std::strtoull(e, &end, 10);
      if (end && *end == '\0' && v <= 253402300799ULL)
        t = static_cast<std::time_t>(v);  // up to year 9999
    }
  }
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

// 7 gives 07; a value of two or more digits is unchanged.
std::string dec2(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

// 255 with width 4 gives 00FF. The do-while makes 0 give a single 0, and a width below the digit
// count cuts no digits.
std::string hex_upper(unsigned long long v, int width) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 0xF]);
    v >>= 4;
  } while (v);
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
  return s;
}

}  // namespace descfiles
