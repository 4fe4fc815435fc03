// ParGen.xml may be edited by hand: any bytes must load without a crash, and
// whatever loads must save and load back to the same values.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "params/param_set.h"

namespace {

// What the dialog shows for a loaded set: an index outside its list shows no selection.
params::ParamSet as_shown(params::ParamSet p) {
  p.serial = params::list_index_for_save(p.serial, static_cast<int>(params::kSerialItems.size()));
  p.baud_rate =
      params::list_index_for_save(p.baud_rate, static_cast<int>(params::kBaudRates.size()));
  p.parity = params::list_index_for_save(p.parity, static_cast<int>(params::kParityItems.size()));
  p.stop_bits =
      params::list_index_for_save(p.stop_bits, static_cast<int>(params::kStopBitsItems.size()));
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const params::LoadResult first =
      params::parse_params(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!first.usable()) return 0;
  if (first.values.port != params::kPort) __builtin_trap();

  const std::string saved = params::params_document(first.values);
  const params::LoadResult again = params::parse_params(saved);
  if (!again.file.ok()) __builtin_trap();
  if (again.values != as_shown(first.values)) __builtin_trap();
  if (params::params_document(again.values) != saved) __builtin_trap();
  return 0;
}
