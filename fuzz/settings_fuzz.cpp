// The settings file may be edited by hand: any bytes must read without a crash.
#include <cstddef>
#include <cstdint>

#include "app/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  app::ConfSettings s =
      app::parse_settings(std::string_view(reinterpret_cast<const char*>(data), size));
  // Whatever was read must write and read back unchanged.
  if (app::parse_settings(app::settings_document(s)) != s) __builtin_trap();
  return 0;
}
