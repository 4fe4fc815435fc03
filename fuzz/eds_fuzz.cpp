// EDS files are outside input: any bytes must decode without a crash, a hang
// or a read outside the path buffer, and the result must hang together.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "rules/eds_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  rules::EdsDecodeResult r = rules::decode_eds_bytes(bytes);
  if (r.ok() == r.List_Conn.empty()) __builtin_trap();
  if (r.rows.size() != r.List_Conn.size()) __builtin_trap();
  for (std::size_t k = 0; k < r.List_Conn.size(); ++k) {
    const rules::TConnData& c = r.List_Conn[k];
    if (c.ConnIndex != static_cast<std::int32_t>(k) + 1) __builtin_trap();
    if (c.DimHeaderOT > 7 || c.DimHeaderTO > 7 || c.NumClass != 0) __builtin_trap();
    if (r.rows[k] != rules::eds_row_texts(c, static_cast<int>(k) + 1)) __builtin_trap();
  }
  if (r.ok() && !r.section_found) __builtin_trap();
  for (const auto& [name, p] : r.params)
    if (!(p.n == 0 || p.n == 1 || p.n == 2 || p.n == 4)) __builtin_trap();

  // The same bytes as one connection entry, as a path and as a parameter
  // entry; references resolve against the parameters the file defined.
  std::vector<rules::TConnData> list;
  rules::DecodeConnStr(bytes, list);
  rules::DecodeConnStr(bytes, list, r.params);
  if (list.size() > 2) __builtin_trap();
  rules::ConnPath path;
  rules::parse_path_tokens(bytes, path, &r.params);
  if (path.n > rules::kPathSize) __builtin_trap();
  rules::decode_path(path);
  rules::ParamBytes param = rules::decode_param_entry(bytes);
  if (!(param.n == 0 || param.n == 1 || param.n == 2 || param.n == 4)) __builtin_trap();
  return 0;
}
