#pragma once
// The product identity of this configurator build (product 40710): what the
// program, its update hand-off and its description files say about the
// product and its maker. Every such value is spelled here only; the
// description files' placeholders (postal address, identifiers) stay with them.

namespace product {

inline constexpr const char* kConfiguratorCode = "CF40710";
inline constexpr const char* kDeviceCode = "GW40710";
inline constexpr const char* kDescription = "EtherNet/IP Master / Modbus Slave - Converter";
inline constexpr const char* kVersion = "1.000";
inline constexpr const char* kDocumentCode = "DM40710";
// The vendor's web server (home page, download page and the version query).
inline constexpr const char* kVendorHost = "www.zozevoride.com";
// Caption of the main window: the vendor's domain, then the product; it ends in one blank.
inline constexpr const char* kWindowTitleTail =
    " - Configurator CF40710 - EtherNet/IP Master / Modbus Slave ";
// Update dialog mode of this product: network mode.
inline constexpr int kUpdateFormType = 1;

// The maker's display name (vendor name of the description files, start of
// the updater's window title).
inline constexpr const char* kMakerName = "Zozevoride";
// Tail of the updater's window title; the title is kMakerName + kUpdaterTitleTail.
inline constexpr const char* kUpdaterTitleTail = " - CF40710 Ethernet Update";
// Device-type protection code the updater checks against the converter's boot
// loader: "0x" and three upper-case hexadecimal digits. Our choice for the
// 40710 family member: its last three product digits.
inline constexpr const char* kProtectionCode = "0x710";
// The converter's firmware file in the MASTER directory.
inline constexpr const char* kFirmwareFileName = "Sim40710.sim";

}  // namespace product
