#include "rules/eds_decoder.h"

#include "common/codepage.h"
#include "common/int_conv.h"
#include "common/text.h"
#include "lang/lang_table.h"

namespace rules {

namespace {

constexpr std::string_view kSectionName = "[Connection Manager]";
constexpr std::string_view kEntryKey = "Connection";
constexpr std::string_view kParamsSection = "[Params]";
constexpr std::string_view kParamKey = "param";  // followed by digits, any letter case

bool is_instance_type(std::uint8_t b) { return b == 0x24 || b == 0x25 || b == 0x26; }
bool is_connection_point_type(std::uint8_t b) { return b == 0x2C || b == 0x2D || b == 0x2E; }

// The position of the first `c` outside double-quoted strings; npos when
// there is none. `s` starts outside a string.
std::size_t find_unquoted(std::string_view s, char c) {
  bool quoted = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"')
      quoted = !quoted;
    else if (s[i] == c && !quoted)
      return i;
  }
  return std::string_view::npos;
}

// Removes the text up to and including the next "," and trims the rest;
// without a "," nothing is removed.
void drop_field(std::string_view& s) {
  std::size_t comma = find_unquoted(s, ',');
  if (comma != std::string_view::npos) s = common::trim_view(s.substr(comma + 1));
}

// The text before the next ",", trimmed; empty when no "," remains.
std::string_view take_field(std::string_view s) {
  std::size_t comma = find_unquoted(s, ',');
  return comma == std::string_view::npos ? std::string_view{}
                                         : common::trim_view(s.substr(0, comma));
}

// Moves one byte on, then on until `match` accepts the byte or n is reached.
template <typename Match>
std::size_t scan(const ConnPath& p, std::size_t pos, Match match) {
  ++pos;
  while (pos < p.n && !match(p.bytes[pos])) ++pos;
  return pos;
}

// The byte at `i`; positions at or behind n hold the zeros the buffer was
// reset to, including those behind its end.
std::uint8_t byte_at(const ConnPath& p, std::size_t i) { return i < p.n ? p.bytes[i] : 0; }

// The value of an 8-, 16- or 32-bit segment whose type byte is at `pos`; pos
// moves to the value's last byte. The 16-bit value starts at the next even
// position, the 32-bit value at the next multiple of 4. A value that runs
// past the stored bytes takes zeros for the missing ones.
std::int32_t read_segment_value(const ConnPath& p, std::size_t& pos, int width) {
  std::size_t at = pos + 1;
  if (width == 2 && at % 2 != 0) ++at;
  if (width == 4) at = (at + 3) & ~static_cast<std::size_t>(3);
  std::uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i) v = (v << 8) | byte_at(p, at + static_cast<std::size_t>(i));
  pos = at + static_cast<std::size_t>(width) - 1;
  return static_cast<std::int32_t>(v);
}

int value_width(std::uint8_t type) { return 1 << (type & 0x03); }  // x4/xC: 1, x5/xD: 2, x6/xE: 4

void lower_ascii(std::string_view s, std::string& out) {
  out.clear();
  for (char c : s) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
}

// "ParamN" in any letter case, N one or more digits.
bool is_param_key(std::string_view key) {
  if (key.size() <= kParamKey.size() ||
      !common::equals_ascii_ci(key.substr(0, kParamKey.size()), kParamKey))
    return false;
  for (char c : key.substr(kParamKey.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

// Bytes beyond the buffer are ignored: the segments that matter come first.
void store_byte(ConnPath& Path, std::uint8_t b) {
  if (Path.n < kPathSize) Path.bytes[Path.n++] = b;
}

// Each blank-separated token is read as "0x" followed by the token, or, as
// "[ParamN]", stands for that parameter's bytes; `token` is a scratch buffer
// so that decoding many entries does not allocate.
void parse_tokens(std::string_view text, ConnPath& Path, std::string& token,
                  const EdsParams* params) {
  text = common::trim_view(text);
  for (;;) {
    std::size_t blank = text.find(' ');
    std::string_view piece =
        common::trim_view(blank == std::string_view::npos ? text : text.substr(0, blank));
    if (piece.size() >= 2 && piece.front() == '[' && piece.back() == ']') {
      if (params) {
        lower_ascii(piece.substr(1, piece.size() - 2), token);
        auto it = params->find(token);
        if (it != params->end())
          for (std::uint8_t i = 0; i < it->second.n; ++i) store_byte(Path, it->second.bytes[i]);
      }
    } else {
      token.assign("0x");
      token.append(piece);
      std::optional<std::int32_t> v = common::parse_int(token);
      if (v && *v >= 0 && *v <= 255) store_byte(Path, static_cast<std::uint8_t>(*v));
    }
    if (blank == std::string_view::npos) return;
    text = common::trim_view(text.substr(blank + 1));
  }
}

// Decodes entries with buffers kept from one entry to the next.
class EntryDecoder {
 public:
  bool decode(std::string_view ConnStr, std::vector<TConnData>& List_Conn, const EdsParams* params);

 private:
  std::string path_text_;
  std::string token_;
  ConnPath path_;
};

bool EntryDecoder::decode(std::string_view s, std::vector<TConnData>& List_Conn,
                          const EdsParams* file_params) {
  drop_field(s);  // trigger and transport
  std::int32_t params = common::to_int_def(take_field(s), -1);
  auto bits = static_cast<std::uint32_t>(params);
  for (int i = 0; i < 11; ++i) drop_field(s);  // fields 1..11
  std::string_view name = take_field(s);
  drop_field(s);
  std::string_view help = take_field(s);
  drop_field(s);

  // The path ends at the first ";", or at an earlier ","; without ";" there is none.
  std::size_t semicolon = find_unquoted(s, ';');
  std::string_view text;
  if (semicolon != std::string_view::npos) {
    std::size_t comma = find_unquoted(s.substr(0, semicolon), ',');
    text = s.substr(0, comma != std::string_view::npos ? comma : semicolon);
  }
  path_text_.clear();
  for (char c : text)
    if (c != '"') path_text_.push_back(c);
  path_.bytes.fill(0);
  path_.n = 0;
  parse_tokens(common::trim_view(path_text_), path_, token_, file_params);

  std::optional<PathValues> values = decode_path(path_);
  if (!values) return false;
  TConnData c;
  c.ConnIndex = static_cast<std::int32_t>(List_Conn.size()) + 1;
  c.ConnName = name;
  c.HelpStr = help;
  c.DimHeaderTO = static_cast<std::uint8_t>((bits >> 12) & 7u);
  c.DimHeaderOT = static_cast<std::uint8_t>((bits >> 8) & 7u);
  c.NumClass = 0;
  c.InstanceTO = values->InstanceTO;
  c.ConnPointTO = values->ConnPointTO;
  c.InstanceOT = values->InstanceOT;
  c.ConnPointOT = values->ConnPointOT;
  List_Conn.push_back(std::move(c));
  return true;
}

// Calls `line` for every line of `text`; CR LF, LF and CR end a line.
template <typename Fn>
void for_each_line(std::string_view text, Fn line) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      line(text.substr(start));
      return;
    }
    line(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
}

}  // namespace

ParamBytes decode_param_entry(std::string_view text) {
  std::size_t end = find_unquoted(text, ';');
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::string_view size_field, default_field;
  for (int i = 0; i <= 11; ++i) {
    std::size_t comma = find_unquoted(text, ',');
    std::string_view field = common::trim_view(text.substr(0, comma));
    if (i == 5) size_field = field;
    if (i == 11) default_field = field;
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  ParamBytes p;
  std::int32_t size = common::to_int_def(size_field, 1);
  if (size != 2 && size != 4) size = 1;
  std::optional<std::int32_t> v = common::parse_int(default_field);
  if (!v) return p;
  if (size < 4 && (*v < 0 || *v >= (1 << (8 * size)))) return p;
  auto bits = static_cast<std::uint32_t>(*v);
  for (int i = 0; i < size; ++i) p.bytes[static_cast<std::size_t>(i)] = (bits >> (8 * i)) & 0xFFu;
  p.n = static_cast<std::uint8_t>(size);
  return p;
}

void parse_path_tokens(std::string_view path_text, ConnPath& Path, const EdsParams* params) {
  std::string scratch;
  parse_tokens(path_text, Path, scratch, params);
}

void Get_Instance(const ConnPath& Path, std::size_t& index1, std::int32_t& app_InstanceOT,
                  std::int32_t& app_InstanceTO, bool BoolInsOT, bool BoolInsTO) {
  std::uint8_t type = byte_at(Path, index1);
  std::int32_t value = 1;
  if (is_instance_type(type))
    value = read_segment_value(Path, index1, value_width(type));
  else
    index1 = 1;  // no instance segment: instance 1, the scan goes on from byte 2
  if (BoolInsOT) app_InstanceOT = value;
  if (BoolInsTO) app_InstanceTO = value;
}

void Get_ConnectionPoint(const ConnPath& Path, std::size_t& index1, std::int32_t& ConnPoint) {
  std::uint8_t type = byte_at(Path, index1);
  if (is_connection_point_type(type))
    ConnPoint = read_segment_value(Path, index1, value_width(type));
}

std::optional<PathValues> decode_path(const ConnPath& p) {
  if (p.n < 6) return std::nullopt;
  std::size_t pos = 0;
  switch (p.bytes[0]) {
    case 0x20:
      pos = 2;
      break;  // 8-bit class
    case 0x21:
      pos = 4;
      break;  // 16-bit class
    case 0x22:
      pos = 8;
      break;  // 32-bit class
    default:
      return std::nullopt;
  }
  PathValues v;
  Get_Instance(p, pos, v.InstanceOT, v.InstanceTO, true, true);

  pos = scan(p, pos, is_connection_point_type);
  if (pos + 1 >= p.n) return std::nullopt;
  Get_ConnectionPoint(p, pos, v.ConnPointOT);

  pos = scan(p, pos,
             [](std::uint8_t b) { return is_instance_type(b) || is_connection_point_type(b); });
  if (pos + 1 >= p.n) return std::nullopt;
  if (is_instance_type(p.bytes[pos])) {
    std::int32_t unused = 0;
    Get_Instance(p, pos, unused, v.InstanceTO, false, true);
    pos = scan(p, pos, is_connection_point_type);
    if (pos + 1 >= p.n) return std::nullopt;
  }
  Get_ConnectionPoint(p, pos, v.ConnPointTO);
  return v;
}

bool DecodeConnStr(std::string_view ConnStr, std::vector<TConnData>& List_Conn) {
  EntryDecoder d;
  return d.decode(ConnStr, List_Conn, nullptr);
}

bool DecodeConnStr(std::string_view ConnStr, std::vector<TConnData>& List_Conn,
                   const EdsParams& params) {
  EntryDecoder d;
  return d.decode(ConnStr, List_Conn, &params);
}

EdsRowTexts eds_column_titles(const lang::LangTable& table) {
  EdsRowTexts t;
  for (int c = 0; c < kEdsColumnCount; ++c)
    t[static_cast<std::size_t>(c)] = table.text(kEdsFirstColumnEntry + c);
  return t;
}

std::string dim_header_ot_text(std::uint8_t DimHeaderOT) {
  return DimHeaderOT == 4 ? "Default" : std::to_string(DimHeaderOT);
}

std::string dim_header_to_text(std::uint8_t DimHeaderTO) {
  return DimHeaderTO == 0 ? "Default" : std::to_string(DimHeaderTO);
}

EdsRowTexts eds_row_texts(const TConnData& c, int k) {
  return {"Connection" + std::to_string(k),
          c.ConnName,
          c.HelpStr,
          std::to_string(c.InstanceOT),
          std::to_string(c.ConnPointOT),
          std::to_string(c.InstanceTO),
          std::to_string(c.ConnPointTO),
          dim_header_ot_text(c.DimHeaderOT),
          dim_header_to_text(c.DimHeaderTO)};
}

// Collects the "[Params]" entries: "ParamN =" starts an entry, lines without
// "=" continue it, other keys are skipped; a line starting with "[" ends the
// section.
class ParamsReader {
 public:
  explicit ParamsReader(EdsParams& params) : params_(params) {}
  void line(std::string_view line);
  void flush();

 private:
  EdsParams& params_;
  bool inside_ = false;
  std::string key_;
  std::string acc_;
};

void ParamsReader::line(std::string_view line) {
  if (!inside_) {
    inside_ = line.find(kParamsSection) != std::string_view::npos;
    return;
  }
  if (line.front() == '[') {
    inside_ = false;
    flush();
    return;
  }
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) {
    if (!key_.empty()) acc_.append(line);
    return;
  }
  std::string_view key = common::trim_view(line.substr(0, eq));
  if (!is_param_key(key)) return;
  flush();
  lower_ascii(key, key_);
  acc_.assign(common::trim_view(line.substr(eq + 1)));
}

void ParamsReader::flush() {
  if (!key_.empty()) params_.emplace(key_, decode_param_entry(acc_));
  key_.clear();
  acc_.clear();
}

EdsDecodeResult decode_eds_text(std::string_view text) {
  EdsDecodeResult r;
  ParamsReader params(r.params);
  // Connection entries are decoded once the whole file, with every
  // "[Params]" section, has been read.
  std::vector<std::string> entries;
  std::string acc;
  bool inside = false;
  auto flush = [&] {
    if (acc.empty()) return;
    entries.push_back(std::move(acc));
    acc.clear();
  };
  for_each_line(text, [&](std::string_view line) {
    line = common::trim_view(line);
    std::size_t comment = find_unquoted(line, '$');
    if (comment != std::string_view::npos) line = common::trim_view(line.substr(0, comment));
    if (line.empty()) return;
    params.line(line);
    if (!inside) {
      if (line.find(kSectionName) != std::string_view::npos) inside = r.section_found = true;
      return;
    }
    if (line.front() == '[') {
      inside = false;
      flush();
      return;
    }
    std::size_t eq = line.find('=');
    if (common::starts_with(line, kEntryKey)) {
      flush();
      acc.assign(eq == std::string_view::npos ? line : common::trim_view(line.substr(eq + 1)));
      return;
    }
    // Continuation lines are glued on as they are; other keys are ignored.
    if (eq == std::string_view::npos) acc.append(line);
  });
  flush();
  params.flush();

  EntryDecoder decoder;
  for (const std::string& entry : entries) decoder.decode(entry, r.List_Conn, &r.params);
  r.rows.reserve(r.List_Conn.size());
  for (std::size_t k = 0; k < r.List_Conn.size(); ++k)
    r.rows.push_back(eds_row_texts(r.List_Conn[k], static_cast<int>(k) + 1));
  r.status = r.List_Conn.empty() ? EdsStatus::NoConnection : EdsStatus::Ok;
  return r;
}

EdsDecodeResult decode_eds_bytes(std::string_view bytes) {
  return decode_eds_text(common::decode_text_file(bytes));
}

EdsDecodeResult decode_eds_file(const std::filesystem::path& path, std::size_t max_size) {
  common::ReadResult file = common::read_file(path, max_size);
  if (!file.ok()) {
    EdsDecodeResult r;
    r.status = file.status == common::ReadResult::Status::Missing ? EdsStatus::Missing
                                                                  : EdsStatus::Unreadable;
    r.reason = file.status == common::ReadResult::Status::Missing ? "the file does not exist"
                                                                  : file.reason;
    return r;
  }
  return decode_eds_bytes(file.data);
}

}  // namespace rules
