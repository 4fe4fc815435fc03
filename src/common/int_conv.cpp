/*
 * Converts text to a 32-bit integer. Digits accumulate in 64 bits and are checked against a limit
 * after each one; the sign is then applied by negating the 32-bit pattern.
 */
#include "common/int_conv.h"

namespace common {

namespace {
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::int32_t> parse_int(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    negative = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "0x", is not a number.
  if (i >= s.size()) return std::nullopt;

  std::uint64_t value = 0;
  // A negative decimal allows 2147483648 so "-2147483648" parses. Hex allows all 32 bits. Example:
  // "-$1" gives 1, the pattern 0xFFFFFFFF, and so -1.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  for (; i < s.size(); ++i) {
    int d = hex ? hex_digit(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
    if (d < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(d);
    // Checking after every digit keeps value below 2^36, so the 64-bit multiply never overflows.
    if (value > limit) return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::int32_t to_int_def(std::string_view text, std::int32_t fallback) {
  auto v = parse_int(text);
  return v ? *v : fallback;
}

}  // namespace common
