// Language files are outside input: any bytes must load without a crash or hang.
#include <cstddef>
#include <cstdint>

#include "lang/lang_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static lang::LangTable table;
  table.reset_to_builtin();
  table.apply(std::string_view(reinterpret_cast<const char*>(data), size));
  if (table.entries().size() != static_cast<std::size_t>(lang::kEntryCount)) __builtin_trap();
  return 0;
}
