#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// The program-wide text-to-integer conversion: optional leading blanks, an
// optional sign, then decimal digits fitting a signed 32-bit integer, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X" fitting 32 bits as a bit
// pattern (so "0xFFFFFFFF" is -1). The sign applies to both forms. Anything
// else (empty text, trailing blanks, other characters, larger values) is not a
// number.
std::optional<std::int32_t> parse_int(std::string_view text);

// parse_int, or `fallback` when the text is not a number.
std::int32_t to_int_def(std::string_view text, std::int32_t fallback);

}  // namespace common
