/*
 * Calls the common helpers directly: integer parsing with a fallback, trimming and ASCII case
 * folding, and windows-1252 and UTF-8 conversion. It also covers decoding text files by byte-order
 * mark, reading and writing project XML, atomic file replacement and size-limited reading. The
 * table-driven tests stream the input text into each failure message, so a failure shows which
 * case broke.
 */
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/int_conv.h"
#include "common/project_xml.h"
#include "common/text.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

namespace {

// When valid is false, parse_int gives no value and to_int_def returns the fallback.
struct IntCase {
  const char* text;
  bool valid;
  std::int32_t value;
};

TEST(IntConv, Cases) {
  // Leading blanks are accepted, but tabs and trailing characters are not. $, x, X and 0x mark
  // hex, read as 32 bits: 0xFFFFFFFF is -1 and -0xFFFFFFFF is 1, while 0x100000000 needs 33 bits
  // and fails. Leading zeros do not count toward overflow.
  const IntCase cases[] = {
      {"0", true, 0},
      {"123", true, 123},
      {"   42", true, 42},
      {"+7", true, 7},
      {"-7", true, -7},
      {"  -0012", true, -12},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999", false, 0},
      {"00000000000000000000000000042", true, 42},
      {"$FF", true, 255},
      {"xff", true, 255},
      {"X1A", true, 26},
      {"0x10", true, 16},
      {"0X10", true, 16},
      {"0xFFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"-$10", true, -16},
      {"-0xFFFFFFFF", true, 1},
      {"0x100000000", false, 0},
      {"0x", false, 0},
      {"$", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"12 ", false, 0},
      {"1 2", false, 0},
      {"12a", false, 0},
      {"\t12", false, 0},
      {"0xG", false, 0},
      {"--1", false, 0},
      {"- 1", false, 0},
      {"1.5", false, 0},
  };
  for (const auto& c : cases) {
    auto v = common::parse_int(c.text);
    EXPECT_EQ(v.has_value(), c.valid) << '"' << c.text << '"';
    if (c.valid && v) {
      EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
    }
    // -99 is the fallback because no valid case yields it, so a wrong fallback cannot pass unseen.
    EXPECT_EQ(common::to_int_def(c.text, -99), c.valid ? c.value : -99) << '"' << c.text << '"';
  }
}

TEST(Text, TrimRemovesControlAndBlankOnly) {
  // The tab, CR, LF, 0x01, 0x1f and blank all go from both ends, while the blank inside "ab c"
  // stays.
  EXPECT_EQ(common::trim(" \t\r\n\x01 ab c \x1f\x20"), "ab c");
  EXPECT_EQ(common::trim("\x7f"
                         "a"),
            "\x7f"
            "a");  // DEL is code 127, kept
  // Multi-byte UTF-8 at the ends is kept, because its bytes are above 127.
  EXPECT_EQ(common::trim("\xC2\xB6 x \xC2\xB6"), "\xC2\xB6 x \xC2\xB6");
  EXPECT_EQ(common::trim("   "), "");
}

TEST(Text, AsciiCaseFoldsOnlyAtoZ) {
  EXPECT_EQ(common::upper_ascii("abz.csv\xC3\xA9"), "ABZ.CSV\xC3\xA9");  // é is left alone
  EXPECT_TRUE(common::equals_ascii_ci("Demo", "dEMO"));
  // Non-ASCII letters are compared as raw bytes, so a case difference there counts as a mismatch.
  EXPECT_FALSE(common::equals_ascii_ci("\xC3\xA9", "\xC3\x89"));  // é vs É
}

TEST(Codepage, Cp1252RoundTripAndHighRange) {
  std::string all;
  // Byte 0 is left out; bytes 1 to 255 must all survive the trip to UTF-8 and back.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = common::cp1252_to_utf8(all);
  EXPECT_TRUE(common::is_valid_utf8(utf8));
  EXPECT_EQ(common::utf8_to_cp1252(utf8), all);
  EXPECT_EQ(common::cp1252_to_utf8("\x80\x9f\xe9"), "\xE2\x82\xAC\xC5\xB8\xC3\xA9");  // € Ÿ é
  // A character outside the code page and an invalid byte each become a single '?', not one per
  // byte.
  EXPECT_EQ(common::utf8_to_cp1252("\xE4\xB8\xAD"
                                   "a"),
            "?a");  // 中 not in the code page
  EXPECT_EQ(common::utf8_to_cp1252("\xFF"
                                   "a"),
            "?a");  // invalid UTF-8
}

TEST(Codepage, DecodeTextFileByByteOrderMark) {
  struct Case {
    std::string bytes;
    std::string utf8;
    common::TextEncoding enc;
  };
  // With no mark, the bytes are read as windows-1252, and an odd last byte of UTF-16 is dropped.
  // An invalid byte and a lone surrogate give the same three-byte replacement, and a surrogate
  // pair becomes one four-byte character. A file holding only a mark decodes to empty but still
  // reports its encoding.
  const Case cases[] = {
      {"a\xe9", "a\xC3\xA9", common::TextEncoding::Cp1252},
      {"\xEF\xBB\xBF"
       "a\xC3\xA9",
       "a\xC3\xA9", common::TextEncoding::Utf8Bom},
      {"\xEF\xBB\xBF"
       "a\xFF",
       "a\xEF\xBF\xBD", common::TextEncoding::Utf8Bom},
      {std::string("\xFF\xFE"
                   "a\0\xE9\0",
                   6),
       "a\xC3\xA9", common::TextEncoding::Utf16LE},
      {std::string("\xFE\xFF\0a\0\xE9", 6), "a\xC3\xA9", common::TextEncoding::Utf16BE},
      {std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "a", common::TextEncoding::Utf16LE},  // odd byte dropped
      {std::string("\xFF\xFE\x3D\xD8", 4), "\xEF\xBF\xBD",
       common::TextEncoding::Utf16LE},  // lone surrogate
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80",
       common::TextEncoding::Utf16LE},
      {"\xFF\xFE", "", common::TextEncoding::Utf16LE},
      {"\xEF\xBB\xBF", "", common::TextEncoding::Utf8Bom},
  };
  for (const auto& c : cases) {
    common::TextEncoding enc{};
    EXPECT_EQ(common::decode_text_file(c.bytes, &enc), c.utf8);
    EXPECT_EQ(enc, c.enc);
  }
}

TEST(ProjectXml, FirstTopLevelNodeIsTheRootWhateverItIs) {
  pugi::xml_document doc;
  ASSERT_TRUE(common::load_xml_text("<R><a>1</a></R><!--c-->", doc).ok());
  EXPECT_STREQ(common::first_top_node(doc).name(), "R");

  ASSERT_TRUE(common::load_xml_text("<?xml version=\"1.0\"?><R><a>1</a></R>", doc).ok());
  // With a declaration first, first_top_node returns the declaration, so looking up child a on it
  // finds nothing.
  EXPECT_EQ(common::first_top_node(doc).type(), pugi::node_declaration);
  EXPECT_FALSE(common::child_element(common::first_top_node(doc), "a"));

  ASSERT_TRUE(common::load_xml_text("<!-- note --><R><a>1</a></R>", doc).ok());
  EXPECT_EQ(common::first_top_node(doc).type(), pugi::node_comment);
}

TEST(ProjectXml, ChildLookupAndPlainText) {
  pugi::xml_document doc;
  ASSERT_TRUE(common::load_xml_text(
                  "<R><!--x--><a>first</a><a>second</a><b><c/></b><e></e><A>up</A></R>", doc)
                  .ok());
  pugi::xml_node r = common::first_top_node(doc);
  std::string v;
  // The first matching element wins. A child that holds an element gives false, and so does a name
  // met only in a comment. Names are case-sensitive, so a and A are separate.
  EXPECT_TRUE(common::read_text_child(r, "a", v));
  EXPECT_EQ(v, "first");
  EXPECT_FALSE(common::read_text_child(r, "b", v));  // holds an element
  EXPECT_TRUE(common::read_text_child(r, "e", v));
  EXPECT_EQ(v, "");
  EXPECT_FALSE(common::read_text_child(r, "x", v));  // the comment is not an element
  EXPECT_TRUE(common::read_text_child(r, "A", v));
  EXPECT_EQ(v, "up");
}

TEST(ProjectXml, TextOfBlanksOnlyIsKeptWhileIndentationIsNot) {
  pugi::xml_document doc;
  ASSERT_TRUE(common::load_xml_text(
                  "\n<R>\n  <a>   </a>\n  <b>\t</b>\n  <g>\n    <c>x</c>\n  </g>\n</R>\n", doc)
                  .ok());
  pugi::xml_node r = common::first_top_node(doc);
  EXPECT_STREQ(r.name(), "R");
  std::string v;
  EXPECT_TRUE(common::read_text_child(r, "a", v));
  // Blank-only text is kept as written, but the indentation between g's children is not stored, so
  // g's first child is the element c.
  EXPECT_EQ(v, "   ");
  EXPECT_TRUE(common::read_text_child(r, "b", v));
  EXPECT_EQ(v, "\t");
  pugi::xml_node g = common::child_element(r, "g");
  EXPECT_EQ(common::element_text(g), "");  // indentation between elements is no text
  EXPECT_STREQ(g.first_child().name(), "c");
}

TEST(ProjectXml, WriterLayout) {
  pugi::xml_document doc;
  pugi::xml_node root = common::start_project_document(doc, "Par_Gen", "SW_VERSION = 1.000");
  common::append_text_element(root, "A", "1");
  common::append_text_element(root, "B", "");
  common::append_text_element(root, "C", "a<b&c");
  // Expected layout: two-space indentation, an empty element written as an open-close pair,
  // escaped < and &, and the version comment on its own line after the root.
  EXPECT_EQ(common::serialize_project_xml(doc),
            "<Par_Gen>\n  <A>1</A>\n  <B></B>\n  <C>a&lt;b&amp;c</C>\n</Par_Gen>\n<!--SW_VERSION = "
            "1.000-->\n");
}

TEST(ProjectXml, MalformedFileIsItsOwnOutcomeWithPosition) {
  TempDir dir;
  testing_support::write_bytes(dir / "p.xml", "<R>\n  <a>1</a>\n  <b>2</c>\n</R>\n");
  pugi::xml_document doc;
  common::XmlLoad r = common::load_xml_file(dir / "p.xml", doc);
  // Malformed carries the 1-based line of the mismatched close tag, here 3.
  EXPECT_EQ(r.status, common::XmlLoad::Status::Malformed);
  EXPECT_EQ(r.line, 3);
  EXPECT_FALSE(r.reason.empty());
  EXPECT_NE(r.describe().find("p.xml (line 3, column"), std::string::npos) << r.describe();

  // A missing file maps to Missing, binary bytes to Malformed and a directory to Unreadable.
  EXPECT_EQ(common::load_xml_file(dir / "none.xml", doc).status, common::XmlLoad::Status::Missing);
  testing_support::write_bytes(dir / "bin.xml", std::string("\0\1\2\xff\xfe", 5));
  EXPECT_EQ(common::load_xml_file(dir / "bin.xml", doc).status, common::XmlLoad::Status::Malformed);
  std::filesystem::create_directory(dir / "d.xml");
  EXPECT_EQ(common::load_xml_file(dir / "d.xml", doc).status, common::XmlLoad::Status::Unreadable);
}

TEST(AtomicWrite, ReplacesAndReportsFailures) {
  TempDir dir;
  const auto file = dir / "f.xml";
  ASSERT_TRUE(common::write_file_atomic(file, "one").ok);
  ASSERT_TRUE(common::write_file_atomic(file, "two").ok);
  EXPECT_EQ(testing_support::read_bytes(file), "two");

  // A directory that does not exist.
  common::WriteResult r = common::write_file_atomic(dir / "missing" / "f.xml", "x");
  EXPECT_FALSE(r.ok);
  // The failure report names the target path that was asked for.
  EXPECT_EQ(r.file, (dir / "missing" / "f.xml").string());
  EXPECT_FALSE(r.reason.empty());

#ifdef _WIN32
  GTEST_SKIP() << "Windows has no file-size limit to make a write fail half way";
#else
  // A write that fails half way (file-size limit, which also binds root): the old file stays.
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // SIGXFSZ is ignored so that passing the limit makes the write fail with an error instead of
  // killing the test process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  r = common::write_file_atomic(file, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(testing_support::read_bytes(file), "two");
  // Only f.xml may remain in the folder; no temporary file may be left behind after the failure.
  int entries = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1) << "temporary file left behind";
#endif
}

TEST(ReadFile, RefusesHugeFiles) {
  TempDir dir;
  testing_support::write_bytes(dir / "big", std::string(5000, 'a'));
  EXPECT_EQ(common::read_file(dir / "big", 4096).status, common::ReadResult::Status::TooLarge);
  // A limit equal to the file size is accepted, so the bound is inclusive.
  EXPECT_EQ(common::read_file(dir / "big", 5000).data.size(), 5000u);
}

}  // namespace
