#pragma once
// Build constants of the device update: the updater hand-off and the
// reachability test.

#include <cstddef>
#include <cstdint>

namespace update {

// Maker's display name at the start of the updater's window title.
inline constexpr const char* kMakerDisplayName = "Zozevoride";
// Tail of that title; the title is kMakerDisplayName + kTitleTail.
inline constexpr const char* kTitleTail = " - CF40710 Ethernet Update";
// Device-type protection code the updater checks against the converter's boot
// loader: "0x" and three upper-case hexadecimal digits. Our choice for the
// 40710 family member: its last three product digits.
inline constexpr const char* kProtectionCode = "0x710";

// Files beside the program and in the MASTER directory.
inline constexpr const char* kParameterFileName = "Ethernet_Update.xml";
inline constexpr const char* kUpdaterProgramName = "Ethernet_Update.exe";
inline constexpr const char* kFirmwareFileName = "Sim40710.sim";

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
