#pragma once
// Build constants of this configurator build (product 40710).

namespace shell {

inline constexpr const char* kConfiguratorCode = "CF40710";
inline constexpr const char* kDeviceCode = "GW40710";
inline constexpr const char* kDescription = "EtherNet/IP Master / Modbus Slave - Converter";
inline constexpr const char* kVersion = "1.000";
inline constexpr const char* kDocumentCode = "DM40710";
// The vendor's web server (home page, download page and the version query).
inline constexpr const char* kVendorHost = "www.zozevoride.com";
// Caption of the main window: the vendor's domain, then the product; it ends in one blank.
inline constexpr const char* kWindowTitleTail = " - Configurator CF40710 - EtherNet/IP Master / Modbus Slave ";
// Update dialog mode of this product: network mode.
inline constexpr int kUpdateFormType = 1;

}  // namespace shell
