/*
 * Checks a project's communication parameters the way the dialog does: each octet text is
 * converted and range-checked in a fixed order, and the first failure becomes its language entry;
 * check_project_params loads the stored file first and turns a load error or that entry into
 * message text.
 */
#include "params/param_checks.h"

#include "lang/file_messages.h"

#include "common/int_conv.h"

namespace params {

bool octet_valid(std::string_view text) {
  const int v = common::to_int_def(text, -1);
  return v >= 0 && v <= 255;
}

int check_octets(const std::array<std::string, 4>& ip, const std::array<std::string, 4>& mask,
                 const std::array<std::string, 4>& gateway, bool gateway_enabled) {
  // Example: ip {"192", "168", "300", "5"} fails at i = 2 and returns 450 + 2 = 452.
  for (int i = 0; i < 4; ++i)
    if (!octet_valid(ip[i])) return kMsgIpAddress1 + i;
  for (int i = 0; i < 4; ++i)
    if (!octet_valid(mask[i])) return kMsgSubnetMask1 + i;
  if (gateway_enabled)
    for (int i = 0; i < 4; ++i)
      if (!octet_valid(gateway[i])) return kMsgGateway1 + i;
  return 0;
}

int check_params(const ParamSet& p) {
  return check_octets(p.ip, p.mask, p.gateway, p.gateway_enabled);
}

std::optional<std::string> check_project_params(const std::filesystem::path& project_dir,
                                                const lang::LangTable& texts) {
  const LoadResult r = load_params(param_file_path(project_dir));
  if (!r.usable()) return lang::file_error_text(r.file, texts);
  if (const int entry = check_params(r.values)) return texts.text(entry);
  return std::nullopt;
}

}  // namespace params
