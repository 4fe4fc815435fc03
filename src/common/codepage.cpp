/*
 * Converts text between UTF-8, Windows-1252 and UTF-16. next_utf8 decodes one checked sequence and
 * append_utf8 encodes one code point; the converters, sanitizer and validator loop over these two.
 * decode_text_file picks the source encoding from a byte-order mark and returns UTF-8.
 */
#include "common/codepage.h"

#include <array>

namespace common {

namespace {
// 0x80..0x9F of Windows-1252; undefined positions keep their C1 value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

char32_t next_utf8(std::string_view s, std::size_t& i, bool& ok) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  ok = true;
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t cp = 0, min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    ok = false;
    return 0xFFFD;
  }
  // A sequence cut off by the end fails on its lead byte. For E2 82 at the end, E2 gives U+FFFD,
  // then 82, a lone continuation byte, gives another.
  if (i + len > s.size()) {
    ++i;
    ok = false;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      ok = false;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms are rejected (C0 80 gives 0, below the minimum 0x80), and so are surrogates (ED
  // A0 80 gives 0xD800) and values past U+10FFFF.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    ok = false;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

namespace {

std::string decode_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  // Integer division drops a trailing odd byte.
  const std::size_t units = bytes.size() / 2;
  auto unit = [&](std::size_t k) -> char16_t {
    auto a = static_cast<unsigned char>(bytes[2 * k]),
         b = static_cast<unsigned char>(bytes[2 * k + 1]);
    return big_endian ? static_cast<char16_t>((a << 8) | b) : static_cast<char16_t>((b << 8) | a);
  };
  for (std::size_t k = 0; k < units; ++k) {
    char16_t u = unit(k);
    if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units) {
      char16_t v = unit(k + 1);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        // A high and a low surrogate combine: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600.
        append_utf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(v) - 0xDC00));
        ++k;
        continue;
      }
    }
    // A surrogate without its partner, including a high one in the last unit, becomes U+FFFD.
    append_utf8(out, (u >= 0xD800 && u <= 0xDFFF) ? char32_t{0xFFFD} : char32_t{u});
  }
  return out;
}
}  // namespace

// The branch follows the code point's size; 0xE9, for instance, falls in the two-byte range and
// becomes C3 A9.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string cp1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  // Bytes below 0x80 are copied, 0x80..0x9F go through the table, and 0xA0..0xFF become the code
  // point of the same value.
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80)
      out.push_back(ch);
    else if (b < 0xA0)
      append_utf8(out, kHigh[b - 0x80]);
    else
      append_utf8(out, b);
  }
  return out;
}

std::string utf8_to_cp1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  bool ok = true;
  while (i < utf8.size()) {
    char32_t cp = next_utf8(utf8, i, ok);
    if (!ok) {
      out.push_back('?');
    } else if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(static_cast<char>(cp));
    } else {
      char mapped = '?';
      // This is a reverse lookup in the table. A C1 code point the table keeps maps back to its
      // own byte; any other code point outside Latin-1 becomes '?'.
      for (std::size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == cp) mapped = static_cast<char>(0x80 + k);
      out.push_back(mapped);
    }
  }
  return out;
}

std::string sanitize_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  bool ok = true;
  while (i < bytes.size()) {
    std::size_t start = i;
    char32_t cp = next_utf8(bytes, i, ok);
    // Valid sequences are copied as their original bytes. Each rejected byte becomes EF BF BD, so
    // "a\xFFb" yields a, EF BF BD, b.
    if (ok)
      out.append(bytes.substr(start, i - start));
    else
      append_utf8(out, cp);
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  bool ok = true;
  while (i < bytes.size()) {
    next_utf8(bytes, i, ok);
    if (!ok) return false;
  }
  return true;
}

std::string decode_text_file(std::string_view bytes, TextEncoding* detected) {
  auto set = [&](TextEncoding e) {
    if (detected) *detected = e;
  };
  // The marks are tested UTF-8 first, and the mark itself is not part of the result.
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    set(TextEncoding::Utf8Bom);
    return sanitize_utf8(bytes.substr(3));
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    set(TextEncoding::Utf16LE);
    return decode_utf16(bytes.substr(2), false);
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") {
    set(TextEncoding::Utf16BE);
    return decode_utf16(bytes.substr(2), true);
  }
  set(TextEncoding::Cp1252);
  // Without a mark, even well-formed UTF-8 is read byte by byte as Windows-1252.
  return cp1252_to_utf8(bytes);
}

}  // namespace common
