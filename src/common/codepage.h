#pragma once
#include <string>
#include <string_view>

namespace common {

// Windows-1252, the 8-bit code page of files without a byte-order mark.
// Bytes that code page leaves undefined map to the C1 control of that value,
// as the desktop's own conversion does.
std::string cp1252_to_utf8(std::string_view bytes);
// Characters that Windows-1252 cannot hold become '?'. Invalid UTF-8 as well.
std::string utf8_to_cp1252(std::string_view utf8);

// Decodes the UTF-8 sequence at s[i]: returns its code point and moves i past
// it, or (ok false) returns U+FFFD and moves i by one byte when the bytes there
// are no well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut off).
char32_t next_utf8(std::string_view s, std::size_t& i, bool& ok);
// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);
// Replaces invalid UTF-8 sequences with U+FFFD.
std::string sanitize_utf8(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

enum class TextEncoding { Cp1252, Utf8Bom, Utf16LE, Utf16BE };

// Decodes a text file: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16
// BE; without one the bytes are Windows-1252. Returns UTF-8. A trailing odd
// byte of UTF-16 is dropped, unpaired surrogates become U+FFFD.
std::string decode_text_file(std::string_view bytes, TextEncoding* detected = nullptr);

}  // namespace common
