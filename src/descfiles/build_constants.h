#pragma once
#include "descfiles/build_identity.h"
// Values the description files carry about the vendor and the device. Where
// the program shows something already (vendor name, web address) it is reused;
// the rest are plain placeholders until real values are assigned.
// The names are the product identity's (common/product.h).
#include "common/product.h"

namespace descfiles {

// The vendor's display name (GSDML VendorName, GSD Vendor_Name, EDS VendorName).
inline constexpr const char* kVendorName = product::kMakerName;
// The maker's display name (EDS CreatedBy/ModifiedBy, EDE project and author lines).
inline constexpr const char* kMakerName = product::kMakerName;
// The maker's web name (MIB ORGANIZATION).
inline constexpr const char* kMakerWebName = product::kVendorHost;
// Postal address, telephone, fax and e-mail (GSD header, MIB CONTACT-INFO).
inline constexpr const char* kMakerAddress1 = "Street and number";
inline constexpr const char* kMakerAddress2 = "Postcode and town";
inline constexpr const char* kMakerAddress3 = "Country";
inline constexpr const char* kMakerPhone = "+00 000 0000000";
inline constexpr const char* kMakerFax = "+00 000 0000001";
inline constexpr const char* kMakerEmail = "info@zozevoride.com";
// The identifiers below come from the build's cache variables of the same
// names (CF_GSDML_VENDOR_ID, ...), so a vendor's build sets its own.
// PROFINET vendor and device identifiers (GSDML DeviceIdentity).
inline constexpr unsigned kProfinetVendorId = CF_GSDML_VENDOR_ID;
inline constexpr unsigned kProfinetDeviceId = CF_GSDML_DEVICE_ID;
// PROFIBUS ident number (GSD Ident_Number).
inline constexpr unsigned kProfibusIdentNumber = CF_GSD_IDENT_NUMBER;
// Private enterprise number under which the MIB's objects live.
inline constexpr unsigned long kPrivateEnterpriseNumber = CF_MIB_ENTERPRISE_NUMBER;

}  // namespace descfiles
