#pragma once
// The request checks both HTTP clients make before anything goes out.
#include <string>
#include <string_view>
#include <vector>

#include "common/http_client.h"

namespace common::http {

inline bool has_line_break(std::string_view s) {
  return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

inline bool valid_header_name(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == ':') return false;
  }
  return true;
}

// A host that can stand in a URL as it is: a name, an IPv4 or an IPv6 address.
inline bool valid_url_host(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '.' || c == '_' || c == ':';
    if (!ok) return false;
  }
  return true;
}

// A path that starts with '/' and holds no blank and no line break.
inline bool valid_path(std::string_view path_and_query) {
  return !path_and_query.empty() && path_and_query[0] == '/' && !has_line_break(path_and_query) &&
         path_and_query.find(' ') == std::string_view::npos;
}

// Header lines that cannot split the request: a token name, a value without line breaks.
inline bool valid_headers(const std::vector<HttpHeader>& headers) {
  for (const auto& h : headers)
    if (!valid_header_name(h.name) || has_line_break(h.value)) return false;
  return true;
}

}  // namespace common::http
