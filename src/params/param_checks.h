#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/project_xml.h"
#include "lang/lang_table.h"
#include "params/param_set.h"

namespace params {

// Language entries of the octet checks, in the order they run.
inline constexpr int kMsgIpAddress1 = 450;   // .. 453 for IP Address 2..4
inline constexpr int kMsgSubnetMask1 = 454;  // .. 457 for SUBNET Mask 2..4
inline constexpr int kMsgGateway1 = 458;     // .. 461 for GATEWAY IP 2..4

// An octet field is valid when its text converts (the program-wide integer
// conversion, a non-number counting as -1) to a value in 0..255.
bool octet_valid(std::string_view text);

// The checks of the dialog's Controllo_Dati, on the texts of the twelve octet
// fields and the gateway switch: address octets 1..4, mask octets 1..4, then,
// only when the gateway is enabled, gateway octets 1..4. Returns the language
// entry of the first failing check (450..461), or 0 when all pass. Nothing else
// (slave address, list choices, disabled gateway octets) is checked.
int check_octets(const std::array<std::string, 4>& ip, const std::array<std::string, 4>& mask,
                 const std::array<std::string, 4>& gateway, bool gateway_enabled);
int check_params(const ParamSet& p);

// What the dialog does with a project's stored ParGen.xml when opened and
// confirmed unchanged: load with its fallbacks, then the checks. Returns the
// message it would show (the failing check's text, or lang::file_error_text() for an
// unusable file), or nullopt when it would accept the data, also when there
// is no file.
std::optional<std::string> check_project_params(const std::filesystem::path& project_dir,
                                                const lang::LangTable& texts);

}  // namespace params
