#pragma once
// Build constants of the device update: the updater hand-off and the
// reachability test.

#include <cstddef>
#include <cstdint>

#include "common/product.h"

namespace update {

// The updater's window title: the maker's display name, then a tail.
inline constexpr const char* kMakerDisplayName = product::kMakerName;
inline constexpr const char* kTitleTail = product::kUpdaterTitleTail;
using product::kProtectionCode;

// Files beside the program and in the MASTER directory.
inline constexpr const char* kParameterFileName = "Ethernet_Update.xml";
inline constexpr const char* kUpdaterProgramName = "Ethernet_Update.exe";
using product::kFirmwareFileName;

// Echo client settings.
inline constexpr int kReceiveTimeoutMs = 400;
inline constexpr std::size_t kPacketSize = 1024;
inline constexpr std::uint16_t kEchoSequence = 0;

// Reachability test.
inline constexpr int kPauseMs = 10;           // pause between attempts, events are processed
inline constexpr int kTestLimitMs = 5000;     // no new attempt once this much time has passed
inline constexpr int kAnswersForSuccess = 2;  // answered attempts that end the test early

// Language entries the update logic shows.
inline constexpr int kEntryDeviceNotFound = 1036;  // warning: the converter did not answer
inline constexpr int kEntryCheckAddress = 1037;    // error: the echo client failed
// error: no ICMP echo socket may be opened by this program; says how to allow it
inline constexpr int kEntryEchoNotPermitted = 1120;

}  // namespace update
