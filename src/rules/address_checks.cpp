/*
 * Checks the text of dotted IPv4 addresses and KNX group and individual addresses. Parts are split
 * at the separator, trimmed and converted. Unconvertible text becomes a default outside every
 * accepted range, so it fails the inclusive bounds. KNX shapes reject the all-zero address, except
 * area.line.device when all_zero_allowed is set.
 */
#include "rules/address_checks.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/int_conv.h"
#include "common/text.h"

namespace rules {

namespace {

bool in_range(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

// Splits at every occurrence of `sep`; each part trimmed.
std::vector<std::string_view> split_trimmed(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    // Empty text gives one empty part, and "1//2" gives an empty middle part that knx_number turns
    // into -1.
    const std::size_t pos = text.find(sep, start);
    if (pos == std::string_view::npos) {
      parts.push_back(common::trim_view(text.substr(start)));
      return parts;
    }
    parts.push_back(common::trim_view(text.substr(start, pos - start)));
    start = pos + 1;
  }
}

// The KNX checks read every part with -1 for text that is not a number.
std::int32_t knx_number(std::string_view part) {
  return common::to_int_def(common::trim_view(part), -1);
}

}  // namespace

IpCheck Check_IP_Address(std::string_view text) {
  IpCheck result;
  std::string_view rest = common::trim_view(text);
  // Only the first three dots split. The fourth part takes the rest, so "1.2.3.4.5" leaves "4.5",
  // which does not convert and fails.
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = rest.find('.');
    // With fewer than three dots the result is invalid and keeps the parts found so far.
    if (dot == std::string_view::npos) return result;
    result.parts[i] = std::string(common::trim_view(rest.substr(0, dot)));
    rest = common::trim_view(rest.substr(dot + 1));
  }
  result.parts[3] = std::string(rest);
  result.valid = std::all_of(result.parts.begin(), result.parts.end(), [](const std::string& p) {
    // Text that does not convert reads as 1000, which is outside 0..255.
    return in_range(common::to_int_def(p, 1000), 0, 255);
  });
  return result;
}

bool Check_KNX_Address(std::string_view text, bool group_form, bool all_zero_allowed) {
  if (group_form) {
    if (text.find('.') != std::string_view::npos) return false;
    const auto parts = split_trimmed(text, '/');
    switch (parts.size()) {
      case 1:
        return in_range(knx_number(parts[0]), 1, 65535);
      case 2: {
        const auto main = knx_number(parts[0]), sub = knx_number(parts[1]);
        // For example, "0/0" fails and "31/2047" passes.
        return in_range(main, 0, 31) && in_range(sub, 0, 2047) && !(main == 0 && sub == 0);
      }
      case 3: {
        const auto main = knx_number(parts[0]), middle = knx_number(parts[1]),
                   sub = knx_number(parts[2]);
        return in_range(main, 0, 31) && in_range(middle, 0, 7) && in_range(sub, 0, 255) &&
               !(main == 0 && middle == 0 && sub == 0);
      }
      default:
        return false;
    }
  }
  if (text.find('/') != std::string_view::npos) return false;
  const auto parts = split_trimmed(text, '.');
  switch (parts.size()) {
    case 1:
      return in_range(knx_number(parts[0]), 1, 65535);
    case 2:
      // Two-part individual addresses always pass, even "x.y".
      return true;
    case 3: {
      const auto area = knx_number(parts[0]), line = knx_number(parts[1]),
                 device = knx_number(parts[2]);
      if (!(in_range(area, 0, 15) && in_range(line, 0, 15) && in_range(device, 0, 255)))
        return false;
      // "0.0.0" passes only when all_zero_allowed is set.
      return all_zero_allowed || !(area == 0 && line == 0 && device == 0);
    }
    default:
      return false;
  }
}

bool Is_KNX_Group_Form(std::string_view text) { return text.find('.') == std::string_view::npos; }

}  // namespace rules
