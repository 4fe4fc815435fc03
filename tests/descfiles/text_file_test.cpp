/*
 * Checks the text output helpers used by the description writers: converting UTF-8 into each
 * supported charset, joining lines with CR LF, escaping XML attribute values, the time stamp read
 * from SOURCE_DATE_EPOCH, and writing a whole file. Each test calls the functions directly.
 */
#include "descfiles/text_file.h"

#include <gtest/gtest.h>

#include "desc_fixture.h"

namespace {

using descfiles::Charset;
using descfiles::encode_text;

// Windows1252 replaces any character outside the code page with one '?', while
// Latin1WithReferences writes such characters as decimal numeric character references. Each
// invalid or cut byte becomes its own '?', so a two-byte fragment gives two.
TEST(TextFile, EncodesEachCharset) {
  struct Case {
    std::string utf8;
    Charset charset;
    std::string bytes;
  } cases[] = {
      {"abc", Charset::Windows1252, "abc"},
      {"\xc3\xa9\xe2\x82\xac", Charset::Windows1252, "\xe9\x80"},  // e acute, euro
      {"\xe4\xb8\xad", Charset::Windows1252, "?"},                 // not in the code page
      {"\xc3\xa9", Charset::Latin1WithReferences, "\xe9"},
      {"\xe2\x82\xac", Charset::Latin1WithReferences, "&#8364;"},  // euro is not Latin-1
      {"\xf0\x9f\x98\x80", Charset::Latin1WithReferences, "&#128512;"},
      {"a\xff"
       "b",
       Charset::Latin1WithReferences, "a?b"},             // invalid UTF-8
      {"\xe2\x82", Charset::Latin1WithReferences, "??"},  // cut sequence
  };
  for (const auto& c : cases) EXPECT_EQ(encode_text(c.utf8, c.charset), c.bytes) << c.utf8;
}

TEST(TextFile, EveryLineEndsInCrLf) {
  // The last line also gets CR LF; an empty list gives an empty string, not a lone line break.
  EXPECT_EQ(descfiles::join_lines({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(descfiles::join_lines({}), "");
}

TEST(TextFile, XmlAttributeEscapesMarkupAndDropsWhatXmlCannotHold) {
  // The apostrophe is kept as it is, so values must be placed inside double quotes.
  EXPECT_EQ(descfiles::xml_attribute("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
  // Tab, LF and CR become numeric references, so an XML parser reading the attribute does not
  // normalise them to spaces.
  EXPECT_EQ(descfiles::xml_attribute("a\tb\nc\rd"), "a&#9;b&#10;c&#13;d");
  // A character that XML cannot hold becomes one '?', whether it is a control byte or a multi-byte
  // sequence.
  EXPECT_EQ(descfiles::xml_attribute(std::string("a\x01") + "b\xef\xbf\xbe"), "a?b?");
  // Valid multi-byte text passes through unchanged.
  EXPECT_EQ(descfiles::xml_attribute("\xe4\xb8\xad"), "\xe4\xb8\xad");
}

TEST(TextFile, StampComesFromSourceDateEpochWhenItIsANumber) {
  // FixedClock stays in scope for the whole test; the first stamp must match its fixed time field
  // by field.
  desctest::FixedClock clock;
  std::tm t = descfiles::stamp_time();
  EXPECT_EQ(t.tm_year + 1900, 2024);
  EXPECT_EQ(t.tm_mon + 1, 1);
  EXPECT_EQ(t.tm_mday, 15);
  EXPECT_EQ(t.tm_hour, 15);
  EXPECT_EQ(t.tm_min, 7);
  EXPECT_EQ(t.tm_sec, 9);
  // Empty text, trailing characters, a sign and a value too large for the type are all rejected,
  // and the stamp falls back to the current time, compared with a tolerance of 5 seconds.
  for (const char* bad : {"", "12x", "-5", "99999999999999999999"}) {
    ::setenv("SOURCE_DATE_EPOCH", bad, 1);
    const std::time_t now = std::time(nullptr);
    std::tm s = descfiles::stamp_time();
    EXPECT_LE(std::llabs(static_cast<long long>(timegm(&s) - now)), 5) << bad;
  }
}

TEST(TextFile, WriteReplacesTheFileWhole) {
  desctest::Project p;
  const auto f = p.out("x.txt");
  testing_support::write_bytes(f, "old content that is longer");
  // The longer old content leaves no trailing bytes, so the file is replaced whole rather than
  // overwritten in place.
  ASSERT_TRUE(descfiles::write_text_file(f, {"\xe2\x82\xac"}, Charset::Windows1252).ok);
  EXPECT_EQ(testing_support::read_bytes(f), "\x80\r\n");
  // A missing parent directory is reported as a failure through ok.
  const auto r =
      descfiles::write_text_file(p.tmp / "no-such-dir" / "x.txt", {"a"}, Charset::Windows1252);
  EXPECT_FALSE(r.ok);
}

}  // namespace
