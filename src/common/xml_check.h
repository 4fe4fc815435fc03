#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace common {

// Bounds of a project, module or settings file. The largest legitimate file
// is a module table file with two full tables: 2 x 2000 BACnet rows of about
// ten attributes (values up to ~100 characters, ~1.5 KB a row: ~6 MB), or
// 2 x 1024 MQTT rows with topic templates of up to 1 KB (~3 KB a row: ~6 MB).
// The bounds leave room for more than twice that.
inline constexpr std::size_t kMaxProjectFileSize = 16u * 1024u * 1024u;
inline constexpr std::size_t kMaxProjectElements = 65536;  // 4000 rows + parameters
inline constexpr std::size_t kMaxProjectAttributes =
    262144;                                          // 4000 rows x 10 attributes, with room
inline constexpr std::size_t kMaxProjectDepth = 64;  // project files nest 3 deep
// Comments and processing instructions: a file holds one version comment.
inline constexpr std::size_t kMaxProjectOtherNodes = 4096;
// '=' characters between two '<': bounds the attributes of one tag (a row
// has about twenty) before the strict parser collects them, which would
// otherwise cost seconds for a single tag of a million attributes.
inline constexpr std::size_t kMaxEqualsBetweenTags = 4096;

// Outcome of the strict check.
struct XmlCheck {
  enum class Status { WellFormed, Malformed, TooLarge };
  Status status = Status::WellFormed;
  int line = 0;    // 1-based, counted in the decoded text
  int column = 0;  // 1-based, counted in characters of the decoded text
  std::string reason;
  bool ok() const { return status == Status::WellFormed; }
};

// Checks that `bytes` are one well-formed XML 1.0 document, as a conforming
// parser does (encoding from the byte-order mark or the declaration; UTF-8,
// UTF-16, ISO-8859-1, US-ASCII and Windows-1252 are known). A document type
// declaration is refused (Malformed, at its position): project, module and
// settings files never need one, and its declarations would cost time out of
// proportion to the file's size. Documents beyond the element, attribute,
// depth, comment and processing-instruction bounds are TooLarge.
XmlCheck check_well_formed(std::string_view bytes);

}  // namespace common
