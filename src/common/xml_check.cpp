/*
 * Decides whether a byte buffer is one well-formed XML document that stays within fixed bounds.
 * check_well_formed first rejects on size and on a cheap scan for runs of '=' between '<'
 * characters. It then runs one expat parse whose callbacks share a CheckState holding element,
 * attribute, depth and comment/processing-instruction counters, plus the first reason that stopped
 * the parse. Callbacks halt the parser with XML_StopParser, so XML_Parse returns an error and the
 * recorded reason, not expat's message, decides the outcome. A document type declaration is
 * recorded apart, with its own position, because it is reported as Malformed rather than TooLarge.
 */
#include "common/xml_check.h"

#include <expat.h>

#include <strings.h>

#include "common/codepage.h"

namespace common {

namespace {

// Reached by every callback through the parser's user data; it lives on check_well_formed's stack
// for the single parse it runs.
struct CheckState {
  XML_Parser parser = nullptr;
  std::size_t elements = 0;
  std::size_t attributes = 0;
  // Elements currently open: raised in on_start, lowered in on_end.
  std::size_t depth = 0;
  std::size_t other_nodes = 0;  // comments and processing instructions
  std::string limit;            // set when a bound stopped the parse
  std::string refused;          // set when a document type declaration stopped it
  // The doctype position is saved when the declaration is seen, so the report points at it rather
  // than at wherever the parser is read afterwards.
  int refused_line = 0, refused_column = 0;
};

// Only the first reason is kept, so a later stop cannot replace it; XML_FALSE makes the stop final
// rather than resumable.
void stop_for(CheckState& s, std::string why) {
  if (s.limit.empty()) s.limit = std::move(why);
  XML_StopParser(s.parser, XML_FALSE);
}

void XMLCALL on_start(void* user, const XML_Char*, const XML_Char** atts) {
  auto& s = *static_cast<CheckState*>(user);
  // Each check returns right after stopping, so one start tag records at most one reason, and the
  // element count is tested before depth.
  if (++s.elements > kMaxProjectElements)
    return stop_for(
        s, "the file holds more than " + std::to_string(kMaxProjectElements) + " elements");
  if (++s.depth > kMaxProjectDepth)
    return stop_for(s,
                    "elements are nested more than " + std::to_string(kMaxProjectDepth) + " deep");
  // atts is a null-terminated list of name/value pairs, hence the step of two; every attribute
  // adds to one file-wide total, not a per-tag one.
  for (const XML_Char** a = atts; *a; a += 2)
    if (++s.attributes > kMaxProjectAttributes)
      return stop_for(
          s, "the file holds more than " + std::to_string(kMaxProjectAttributes) + " attributes");
}

// Comments and processing instructions share this one counter and bound.
void count_other(CheckState& s) {
  if (++s.other_nodes > kMaxProjectOtherNodes)
    stop_for(s, "the file holds more than " + std::to_string(kMaxProjectOtherNodes) +
                    " comments and processing instructions");
}

void XMLCALL on_comment(void* user, const XML_Char*) {
  count_other(*static_cast<CheckState*>(user));
}

void XMLCALL on_processing_instruction(void* user, const XML_Char*, const XML_Char*) {
  count_other(*static_cast<CheckState*>(user));
}

// Stopped before its internal subset is read: the position is that of "<!DOCTYPE".
void XMLCALL on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto& s = *static_cast<CheckState*>(user);
  // Only the first declaration is recorded.
  if (!s.refused.empty()) return;
  s.refused = "a document type declaration is not allowed in this file";
  s.refused_line = static_cast<int>(XML_GetCurrentLineNumber(s.parser));
  // expat's column is 0-based; the +1 gives the 1-based column XmlCheck reports.
  s.refused_column = static_cast<int>(XML_GetCurrentColumnNumber(s.parser)) + 1;
  XML_StopParser(s.parser, XML_FALSE);
}

void XMLCALL on_end(void* user, const XML_Char*) {
  auto& s = *static_cast<CheckState*>(user);
  // The guard keeps the unsigned depth from wrapping below zero.
  if (s.depth > 0) --s.depth;
}

// The one code point of a short UTF-8 string, -1 when there is none.
int first_code_point(const std::string& u) {
  // Only the first code point is read; a failed decode also gives -1, which expat's map treats as
  // a byte that cannot occur.
  if (u.empty()) return -1;
  std::size_t i = 0;
  bool ok = false;
  const char32_t cp = next_utf8(u, i, ok);
  return ok ? static_cast<int>(cp) : -1;
}

// Windows-1252 is common in hand-edited files; expat knows only the ISO and
// Unicode encodings itself.
int XMLCALL on_unknown_encoding(void*, const XML_Char* name, XML_Encoding* info) {
  // Any other unknown name is refused, so expat ends the parse with its unknown-encoding error.
  if (strcasecmp(name, "windows-1252") != 0 && strcasecmp(name, "cp1252") != 0 &&
      strcasecmp(name, "x-cp1252") != 0)
    return XML_STATUS_ERROR;
  // Fills expat's 256-entry table by converting each single byte and taking its code point;
  // entries are one code point or -1, so no multi-byte convert function is needed.
  for (int b = 0; b < 256; ++b)
    info->map[b] = first_code_point(cp1252_to_utf8(std::string(1, static_cast<char>(b))));
  // No private data and no conversion or release callbacks: expat uses only the map.
  info->data = nullptr;
  info->convert = nullptr;
  info->release = nullptr;
  return XML_STATUS_OK;
}

// Largest count of '=' characters between two '<' characters, counted in
// code units of the document's encoding (one byte, or UTF-16 of either byte
// order). In every encoding the parser knows, a byte or unit of the value of
// '<' or '=' is always that character.
std::size_t most_equals_between_tags(std::string_view bytes) {
  // The unit width is guessed from the first two bytes: a byte-order mark, or one zero and one
  // non-zero byte, means UTF-16; otherwise bytes are read singly. Example: '<' then 0 gives
  // little-endian width 2, 0 then '<' gives big-endian.
  std::size_t width = 1;
  bool big_endian = false;
  if (bytes.size() >= 2) {
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 != 0 && b1 == 0)) width = 2;
    if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0)) width = 2, big_endian = true;
  }
  std::size_t most = 0, count = 0;
  // In UTF-16 a trailing odd byte is never read.
  for (std::size_t i = 0; i + width <= bytes.size(); i += width) {
    unsigned unit = static_cast<unsigned char>(bytes[i]);
    if (width == 2) {
      const auto next = static_cast<unsigned char>(bytes[i + 1]);
      unit = big_endian ? (unit << 8) | next : unit | (next << 8);
    }
    // Only '<' resets the run, not '>', so text after a tag counts with it. Example: <a x=1
    // y=2>p=q<b> reaches 3 before the reset at <b>.
    if (unit == '<') {
      count = 0;
    } else if (unit == '=' && ++count > most) {
      most = count;
    }
  }
  return most;
}

}  // namespace

XmlCheck check_well_formed(std::string_view bytes) {
  XmlCheck r;
  // Size is tested first, so an oversize file is never scanned or parsed; the message shows the
  // bound in whole MB, 16 for 16 x 1024 x 1024.
  if (bytes.size() > kMaxProjectFileSize) {
    r.status = XmlCheck::Status::TooLarge;
    r.reason =
        "the file is larger than " + std::to_string(kMaxProjectFileSize / (1024 * 1024)) + " MB";
    return r;
  }
  // The scan runs before expat, which gathers all attributes of a tag before on_start can count
  // any of them.
  if (most_equals_between_tags(bytes) > kMaxEqualsBetweenTags) {
    r.status = XmlCheck::Status::TooLarge;
    r.reason = "a tag or a text holds more than " + std::to_string(kMaxEqualsBetweenTags) +
               " '=' characters";
    return r;
  }
  CheckState s;
  // A null encoding lets expat take the encoding from the byte-order mark or the declaration.
  s.parser = XML_ParserCreate(nullptr);
  if (!s.parser) {
    // A failed parser creation is reported with TooLarge status.
    r.status = XmlCheck::Status::TooLarge;
    r.reason = "out of memory";
    return r;
  }
  XML_SetUserData(s.parser, &s);
  XML_SetElementHandler(s.parser, on_start, on_end);
  XML_SetCommentHandler(s.parser, on_comment);
  XML_SetProcessingInstructionHandler(s.parser, on_processing_instruction);
  // Only the doctype start is hooked; on_doctype stops the parse there, before any internal
  // subset.
  XML_SetStartDoctypeDeclHandler(s.parser, on_doctype);
  XML_SetUnknownEncodingHandler(s.parser, on_unknown_encoding, nullptr);
  // Parameter entities are never parsed, so no external subset is read.
  XML_SetParamEntityParsing(s.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // The whole buffer goes in one final call; the int cast stays in range because the size check
  // above capped it at 16 MB.
  const XML_Status st = XML_Parse(s.parser, bytes.data(), static_cast<int>(bytes.size()), XML_TRUE);
  // A refusal wins over a limit and over expat's own error, and uses the position saved at the
  // declaration.
  if (st != XML_STATUS_OK && !s.refused.empty()) {
    r.status = XmlCheck::Status::Malformed;
    r.reason = s.refused;
    r.line = s.refused_line;
    r.column = s.refused_column;
  } else if (st != XML_STATUS_OK) {
    if (!s.limit.empty()) {
      r.status = XmlCheck::Status::TooLarge;
      r.reason = s.limit;
    } else {
      r.status = XmlCheck::Status::Malformed;
      const XML_Error code = XML_GetErrorCode(s.parser);
      const XML_LChar* text = XML_ErrorString(code);
      r.reason = text ? text : "not well-formed";
    }
    // For a limit this is where the parser stopped; the column is made 1-based as above.
    r.line = static_cast<int>(XML_GetCurrentLineNumber(s.parser));
    r.column = static_cast<int>(XML_GetCurrentColumnNumber(s.parser)) + 1;
  }
  // Reached on every path once the parser exists.
  XML_ParserFree(s.parser);
  return r;
}

}  // namespace common
