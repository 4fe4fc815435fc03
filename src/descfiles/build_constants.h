#pragma once
// The product identity as the description files name it. The values are the
// product's own (common/product.h); the address, telephone and identifiers
// there are plain placeholders until real values are assigned.
#include "common/product.h"

namespace descfiles {

// The vendor's display name (GSDML VendorName, GSD Vendor_Name, EDS VendorName).
inline constexpr const char* kVendorName = product::kMakerName;
// The maker's display name (EDS CreatedBy/ModifiedBy, EDE project and author lines).
using product::kMakerName;
// The maker's web name (MIB ORGANIZATION).
inline constexpr const char* kMakerWebName = product::kVendorHost;
using product::kMakerAddress1;
using product::kMakerAddress2;
using product::kMakerAddress3;
using product::kMakerEmail;
using product::kMakerFax;
using product::kMakerPhone;
using product::kPrivateEnterpriseNumber;
using product::kProfibusIdentNumber;
using product::kProfinetDeviceId;
using product::kProfinetVendorId;

}  // namespace descfiles
