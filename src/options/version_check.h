#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/http_client.h"

namespace options {

inline constexpr const char* kVersionQueryPath = "/home/download/GetversionSW.asp";
inline constexpr const char* kAcceptHeader =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr const char* kDownloadPagePath = "/Home/download/download.asp";
// "host[:port]" that replaces the vendor host for the version query (tests, staging servers).
inline constexpr const char* kVendorHostVariable = "CF40710_VENDOR_HOST";

struct VendorEndpoint {
  std::string host;
  std::uint16_t port = 80;
  bool operator==(const VendorEndpoint&) const = default;
};

// "host", "host:port" or "[v6-address]:port"; nullopt for an empty host or a
// port that is not 1..65535.
std::optional<VendorEndpoint> parse_vendor_endpoint(std::string_view text);

// The server of the version query: CF40710_VENDOR_HOST when it is set and
// valid, otherwise the vendor host of the product profile on port 80.
VendorEndpoint vendor_endpoint();

// "/home/download/GetversionSW.asp?nomesw=CF40710"
std::string version_query();
// Accept and User-Agent; no cookies.
std::vector<common::HttpHeader> version_request_headers();

// The reply body of the version query, or "" for any failure of the exchange.
std::string fetch_version_answer(common::HttpClient& client, const VendorEndpoint& endpoint);

// Turns "VER. 1.002" (or "1.002") into 1002: the text after the first blank,
// trimmed, its 1st, 3rd, 4th and 5th characters (bytes) converted with the
// program's integer conversion; -1 when shorter than five characters or not a number.
int Conv_Version(std::string_view Ver_str);

// Whether a server answer names a version newer than `current_version`.
bool is_newer_version(std::string_view answer, std::string_view current_version);

// Asks the server whether a version newer than the product profile's exists.
// Every failure gives false; nothing is reported.
bool Check_Version(common::HttpClient& client, const VendorEndpoint& endpoint);
bool Check_Version(common::HttpClient& client);  // at vendor_endpoint()
bool Check_Version();                            // SystemHttpClient with default limits

// "http://<vendor host>/Home/download/download.asp#GW40710": the target of the
// update notice links.
std::string download_page_url();

}  // namespace options
