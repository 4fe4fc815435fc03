/*
 * Builds and runs the update check. The server comes from the environment variable when it parses,
 * else the product's vendor host on port 80. The query goes through an HttpClient, and a status
 * outside 200..299 or an exception yields an empty answer. The answer's version number is then
 * compared with the product's. Check_Version chains endpoint, fetch and comparison, so any failure
 * along the way ends as false.
 */
#include "options/version_check.h"

#include <cstdlib>

#include "common/int_conv.h"
#include "common/text.h"
#include "common/product.h"

namespace options {

std::optional<VendorEndpoint> parse_vendor_endpoint(std::string_view text) {
  VendorEndpoint ep;
  std::string_view port_text;
  // Bracketed form: the host is what lies between the brackets, and anything after ']' must be ':'
  // plus a non-empty port, e.g. "[::1]:8080" gives host "::1" and port 8080.
  if (!text.empty() && text.front() == '[') {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    ep.host = std::string(text.substr(1, close - 1));
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port_text = rest.substr(1);
      if (port_text.empty()) return std::nullopt;
    }
  } else {
    std::size_t colon = text.find(':');
    // Two or more colons without brackets mean the whole text is an address with no port, e.g.
    // "fe80::1" keeps port 80.
    if (colon != std::string_view::npos && text.find(':', colon + 1) != std::string_view::npos) {
      ep.host = std::string(text);  // a bare IPv6 address
    } else if (colon != std::string_view::npos) {
      ep.host = std::string(text.substr(0, colon));
      port_text = text.substr(colon + 1);
      if (port_text.empty()) return std::nullopt;
    } else {
      ep.host = std::string(text);
    }
  }
  if (ep.host.empty()) return std::nullopt;
  for (char c : ep.host)
    if (static_cast<unsigned char>(c) <= 32 || c == '/') return std::nullopt;
  if (!port_text.empty()) {
    // More than five digits is rejected before accumulating, so v stays at most 99999 and cannot
    // wrap; "00080" is accepted as 80.
    if (port_text.size() > 5) return std::nullopt;
    unsigned v = 0;
    for (char c : port_text) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v == 0 || v > 65535) return std::nullopt;
    ep.port = static_cast<std::uint16_t>(v);
  }
  return ep;
}

VendorEndpoint vendor_endpoint() {
  if (const char* env = std::getenv(kVendorHostVariable)) {
    if (auto ep = parse_vendor_endpoint(env)) return *ep;
  }
  return VendorEndpoint{product::kVendorHost, 80};
}

std::string version_query() {
  return std::string(kVersionQueryPath) + "?nomesw=" + product::kConfiguratorCode;
}

std::vector<common::HttpHeader> version_request_headers() {
  return {{"Accept", kAcceptHeader},
          {"User-Agent", std::string(product::kConfiguratorCode) + "/" + product::kVersion}};
}

std::string fetch_version_answer(common::HttpClient& client, const VendorEndpoint& endpoint) {
  try {
    common::HttpResponse r =
        client.get(endpoint.host, endpoint.port, version_query(), version_request_headers());
    if (!r.ok || r.status < 200 || r.status > 299) return {};
    return r.body;
  } catch (...) {
    // A client that throws counts as a failed exchange.
    return {};
  }
}

int Conv_Version(std::string_view Ver_str) {
  std::size_t blank = Ver_str.find(' ');
  std::string_view t =
      common::trim_view(blank == std::string_view::npos ? Ver_str : Ver_str.substr(blank + 1));
  // Five characters are needed because the digits come from positions 0, 2, 3 and 4; position 1
  // (the dot in "1.002") is skipped unchecked, so "1.002" gives 1002.
  if (t.size() < 5) return -1;
  const char digits[4] = {t[0], t[2], t[3], t[4]};
  auto v = common::parse_int(std::string_view(digits, 4));
  return v ? *v : -1;
}

bool is_newer_version(std::string_view answer, std::string_view current_version) {
  std::string upper = common::upper_ascii(common::trim_view(answer));
  // An empty answer from a failed fetch, or the all-zero version, counts as no update before any
  // conversion.
  if (upper.empty() || upper == "VER. 0.000") return false;
  int a = Conv_Version(current_version);
  int b = Conv_Version(common::trim_view(answer));
  // If either side fails to convert, the result is false; e.g. current "1.002" against answer
  // "VER. 1.010" compares 1002 < 1010, giving true.
  return a != -1 && b != -1 && b > a;
}

bool Check_Version(common::HttpClient& client, const VendorEndpoint& endpoint) {
  return is_newer_version(fetch_version_answer(client, endpoint), product::kVersion);
}

bool Check_Version(common::HttpClient& client) { return Check_Version(client, vendor_endpoint()); }

bool Check_Version() {
  common::SystemHttpClient client;
  return Check_Version(client);
}

std::string download_page_url() {
  return std::string("http://") + product::kVendorHost + kDownloadPagePath + "#" +
         product::kDeviceCode;
}

}  // namespace options
