#pragma once
// Connection import from adapters' EDS files: the entries of the
// "[Connection Manager]" section decoded into the instances, connection
// points and real-time header formats of a connection-table row.
//
// A ",", ";" or "$" inside a double-quoted string is text: it separates no
// field, ends no entry and starts no comment. Path tokens "[ParamN]" stand
// for the default value of that entry of the file's "[Params]" section.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/file_io.h"

namespace lang {
class LangTable;
}

namespace rules {

// One decoded connection entry.
struct TConnData {
  std::int32_t ConnIndex = 0;    // 1-based position in the list
  std::string ConnName;          // field 12, trimmed, quotation marks kept (UTF-8)
  std::string HelpStr;           // field 13, trimmed, quotation marks kept (UTF-8)
  std::uint8_t DimHeaderTO = 0;  // T>O real-time format: bits 12..14 of the connection parameters
  std::uint8_t DimHeaderOT = 0;  // O>T real-time format: bits 8..10 of the connection parameters
  std::uint8_t NumClass = 0;     // always 0
  std::int32_t InstanceTO = 0;
  std::int32_t ConnPointTO = 0;
  std::int32_t InstanceOT = 0;
  std::int32_t ConnPointOT = 0;
};

// The decoded connection path of one entry: bytes 0..1000, n of them stored.
inline constexpr std::size_t kPathSize = 1001;
struct ConnPath {
  std::array<std::uint8_t, kPathSize> bytes{};
  std::size_t n = 0;
};

// The bytes a "[ParamN]" path token stands for: the parameter's default
// value, little-endian, in as many bytes as its data size says. n is 0 when
// the parameter has no default or the default does not fit.
struct ParamBytes {
  std::array<std::uint8_t, 4> bytes{};
  std::uint8_t n = 0;
};
// The "[Params]" entries of a file by name in lower case ("param7").
using EdsParams = std::unordered_map<std::string, ParamBytes>;

// Reads one "[Params]" entry (the text after "ParamN ="): it ends at its first
// ";" outside quotes; fields are separated by "," outside quotes. Field 5 is
// the data size (1, 2 or 4; anything else counts as 1), field 11 the default,
// read with the program's integer conversion. A default fits 1 byte when it
// is 0..255, 2 bytes when 0..65535; 4 bytes take any 32-bit value.
ParamBytes decode_param_entry(std::string_view text);

// Fills `Path` from a path text (quotation marks already removed, trimmed):
// tokens separated by blanks, each read as hexadecimal; values 0..255 are
// stored, other tokens dropped. A token "[ParamN]" (any letter case) stores
// the bytes of that parameter in `params`; a parameter that is not there adds
// nothing. Bytes beyond the 1001st are ignored.
void parse_path_tokens(std::string_view path_text, ConnPath& Path,
                       const EdsParams* params = nullptr);

// The segment readers read bytes at or behind n as 0 (the reset buffer,
// continued past its end): a segment running past the stored bytes takes
// zeros for its missing value bytes.

// Reads the instance segment at `index1`. The value goes into app_InstanceOT
// when BoolInsOT is set and into app_InstanceTO when BoolInsTO is set; index1
// moves to the segment's last byte. A byte that is no instance segment gives
// instance 1 and moves index1 to 1.
void Get_Instance(const ConnPath& Path, std::size_t& index1, std::int32_t& app_InstanceOT,
                  std::int32_t& app_InstanceTO, bool BoolInsOT, bool BoolInsTO);

// Reads the connection point segment at `index1` into ConnPoint and moves
// index1 to its last byte; any other byte leaves both unchanged.
void Get_ConnectionPoint(const ConnPath& Path, std::size_t& index1, std::int32_t& ConnPoint);

struct PathValues {
  std::int32_t InstanceOT = 0;
  std::int32_t ConnPointOT = 0;
  std::int32_t InstanceTO = 0;
  std::int32_t ConnPointTO = 0;
};

// The instances and connection points of a decoded path, or nothing when the
// path does not describe a connection.
std::optional<PathValues> decode_path(const ConnPath& Path);

// Decodes one connection entry (the text after "ConnectionN =") and appends a
// record to List_Conn when it decodes completely. Returns whether it did.
// `params` resolves "[ParamN]" tokens of the path.
bool DecodeConnStr(std::string_view ConnStr, std::vector<TConnData>& List_Conn);
bool DecodeConnStr(std::string_view ConnStr, std::vector<TConnData>& List_Conn,
                   const EdsParams& params);

// The chooser's table: nine columns per connection.
inline constexpr int kEdsColumnCount = 9;
inline constexpr int kEdsFirstColumnEntry = 2306;   // header texts: entries 2306..2314
inline constexpr int kEdsNoConnectionEntry = 2315;  // "Error!! No Valid Connection found"
using EdsRowTexts = std::array<std::string, kEdsColumnCount>;

// Column headers from the language table.
EdsRowTexts eds_column_titles(const lang::LangTable& table);
// "Default" for O>T format 4, otherwise the number.
std::string dim_header_ot_text(std::uint8_t DimHeaderOT);
// "Default" for T>O format 0, otherwise the number.
std::string dim_header_to_text(std::uint8_t DimHeaderTO);
// Row `k` (1-based) of the chooser: "Connection<k>", name, help string,
// instance O>T, conn. point O>T, instance T>O, conn. point T>O, header O>T,
// header T>O.
EdsRowTexts eds_row_texts(const TConnData& c, int k);

enum class EdsStatus {
  Ok,            // at least one connection decoded
  NoConnection,  // read, but no section or no entry that decodes: message 2315
  Missing,       // the file does not exist (the chooser shows 2315 as well)
  Unreadable,    // exists but cannot be read (directory, permissions, too large): see reason
};

struct EdsDecodeResult {
  EdsStatus status = EdsStatus::NoConnection;
  bool section_found = false;        // a "[Connection Manager]" line was seen
  EdsParams params;                  // the "[Params]" entries; the first of a name counts
  std::vector<TConnData> List_Conn;  // in file order, ConnIndex 1, 2, ...
  std::vector<EdsRowTexts> rows;     // rows[k] is the chooser's row k + 1
  std::string reason;                // why an Unreadable file could not be read
  bool ok() const { return status == EdsStatus::Ok; }
};

// Decodes already decoded UTF-8 text.
EdsDecodeResult decode_eds_text(std::string_view utf8);
// Decodes a file's bytes: a byte-order mark selects UTF-8 or UTF-16,
// otherwise Windows-1252.
EdsDecodeResult decode_eds_bytes(std::string_view bytes);
// Reads and decodes a file; files larger than `max_size` are Unreadable.
EdsDecodeResult decode_eds_file(const std::filesystem::path& path,
                                std::size_t max_size = common::kMaxInputFileSize);

}  // namespace rules
