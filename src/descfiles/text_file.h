#pragma once
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_io.h"

namespace descfiles {

// How a description file's text is turned into bytes.
enum class Charset {
  // The 8-bit code page: Windows-1252, "?" for a character it cannot hold.
  Windows1252,
  // ISO-8859-1; a character outside it becomes a numeric character reference
  // (only for XML, where such a reference means the character itself).
  Latin1WithReferences,
};

// UTF-8 text to the file's bytes. Invalid UTF-8 becomes "?".
std::string encode_text(std::string_view utf8, Charset charset);

// Every line followed by CR LF, the last one too.
std::string join_lines(const std::vector<std::string>& lines);

// Encodes and joins the lines and replaces the file atomically.
common::WriteResult write_text_file(const std::filesystem::path& path,
                                    const std::vector<std::string>& lines, Charset charset);

// Text for an XML attribute value: & < > " escaped; tab, CR and LF as
// character references; other characters XML cannot hold become "?".
std::string xml_attribute(std::string_view utf8);

// The moment a file is stamped with, in local time: SOURCE_DATE_EPOCH (seconds
// since 1970, decimal) when that variable is set to such a number, else now.
std::tm stamp_time();

// Two-digit decimal with leading zero, and upper-case hexadecimal of a width.
std::string dec2(int v);
std::string hex_upper(unsigned long long v, int width);

}  // namespace descfiles
