/*
 * Exercises lang::LangTable, which holds 2400 entry texts that start from built-in defaults and
 * are overlaid from language-file text. The tests cover the parsing of single STR lines, the
 * decoding of whole files by their byte-order mark and line ends, the size limits, loading by
 * language name with a fallback to English, and the round trip through make_language_file. Each
 * case starts from a fresh table so that earlier overlays cannot leak into it. load_language is
 * shown to rebuild the table before it applies a file and to rewrite the language name it is given
 * when it falls back.
 */
#include <gtest/gtest.h>

#include "lang/lang_table.h"

#include <sys/stat.h>
#include <unistd.h>
#include "support/temp_dir.h"

using lang::LangTable;
using testing_support::TempDir;

namespace {

// Marks where an entry's text begins or ends, so blanks at either end survive trimming.
const std::string kP = "\xC2\xB6";  // pilcrow in UTF-8

TEST(LangTable, BuiltinShape) {
  LangTable t;
  // Indices outside 0..2399 and entries without a text both read as a single blank.
  ASSERT_EQ(t.entries().size(), 2400u);
  EXPECT_EQ(t.text(0), "Begin");
  EXPECT_EQ(t.text(9), "None Configuration Opened ");
  EXPECT_EQ(t.text(2399), " ");
  EXPECT_EQ(t.text(-1), " ");
  EXPECT_EQ(t.text(2400), " ");
}

struct LineCase {
  const char* name;
  std::string line;
  int index;
  std::string expected;  // the entry's text afterwards
};

TEST(LangTable, EntryLines) {
  // Every case applies one line to a built-in table and reads one entry, and an ignored line
  // leaves the built-in text. The cases show that the character before '=' counts as the separator
  // even when it is a digit, so "STR12=Open" sets entry 1. With "STR5= x" nothing is left for the
  // index, and with "STR$0F" the index is read in hex as 15.
  const LineCase cases[] = {
      {"pilcrow keeps the trailing blank", "STR0009 = None Configuration Opened " + kP, 9,
       "None Configuration Opened "},
      {"without pilcrow the blank is trimmed", "STR0009 = None Configuration Opened ", 9,
       "None Configuration Opened"},
      {"comment cut", "STR0012 = Info /#/ old text", 12, "Info"},
      {"only a comment changes nothing", "STR0012 = /#/ Info", 12, "Information"},
      {"separator drops the last digit", "STR12=Open", 1, "Open"},
      {"lower-case str ignored", "str0015 = x", 15, "New Configuration"},
      {"mixed-case Str ignored", "Str0015 = x", 15, "New Configuration"},
      {"leading blanks before STR allowed", "   \tSTR0015 = New", 15, "New"},
      {"last index", "STR2399 = last", 2399, "last"},
      {"negative index ignored", "STR-001 = x", 0, "Begin"},
      {"2400 ignored", "STR2400 = x", 2399, " "},
      {"huge index ignored", "STR99999999999999999999 = x", 0, "Begin"},
      {"blanks around the index", "STR  0015   = New", 15, "New"},
      {"any separator character", "STR0015x= New", 15, "New"},
      {"multi-byte separator character", "STR0015\xC3\xA9= New", 15, "New"},
      {"no separator: index too short", "STR5= x", 5, "Step 5"},
      {"hex index", "STR$0F = Hex", 15, "Hex"},
      {"empty text ignored", "STR0015 =    ", 15, "New Configuration"},
      {"pilcrow blank pilcrow is one blank", "STR0015 = " + kP + " " + kP, 15, " "},
      {"two pilcrows give the empty text", "STR0015 = " + kP + kP, 15, ""},
      {"text ends before the second pilcrow", "STR0015 = " + kP + " a " + kP + " ignored", 15,
       " a "},
      {"inner pilcrow cuts", "STR0015 = ab" + kP + "cd", 15, "ab"},
      {"second equals sign belongs to the text", "STR0015 = a=b", 15, "a=b"},
      {"no equals sign", "STR0015 x", 15, "New Configuration"},
      {"pilcrow before a comment gives the empty text", "STR0015 = " + kP + "/#/", 15, ""},
  };
  for (const auto& c : cases) {
    // A fresh table per case, so every expectation is measured against the built-in texts alone.
    LangTable t;
    t.apply_text(c.line);
    EXPECT_EQ(t.text(c.index), c.expected) << c.name;
  }
}

TEST(LangTable, FileEncodingsLineEndsAndNul) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each file sets entry 15 to "Neu é" and entry 16 to "Öffnen".
  const std::string utf8 =
      "STR0015 = Neu \xC3\xA9\r\nSTR0016 = \xC3\x96"
      "ffnen\n";
  // Widens each byte to two bytes with a zero high byte, after the matching byte-order mark, so
  // each Latin-1 character keeps its code point in UTF-16.
  auto utf16 = [](const std::string& ascii_and_latin1, bool be) {
    std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
    for (unsigned char c : ascii_and_latin1) {
      if (be) out.push_back('\0');
      out.push_back(static_cast<char>(c));
      if (!be) out.push_back('\0');
    }
    return out;
  };
  // Uses CR-only line ends and single-byte letters, yet it must decode to the same UTF-8 texts as
  // the utf8 string above.
  const std::string latin1 =
      "STR0015 = Neu \xE9\rSTR0016 = \xD6"
      "ffnen\r";
  const Case cases[] = {
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
      {"Windows-1252 with CR", latin1},
      {"UTF-16 LE", utf16(latin1, false)},
      {"UTF-16 BE", utf16(latin1, true)},
      {"UTF-16 LE odd length", utf16(latin1, false) + "S"},
  };
  for (const auto& c : cases) {
    LangTable t;
    t.apply(c.bytes);
    EXPECT_EQ(t.text(15), "Neu \xC3\xA9") << c.name;
    EXPECT_EQ(t.text(16),
              "\xC3\x96"
              "ffnen")
        << c.name;
  }
  LangTable t;
  // The explicit length keeps the embedded NUL in the string; conversion from a plain literal
  // would stop at it.
  t.apply(std::string("STR0015 = A\nSTR0016 = B\0\nSTR0017 = C\n", 36));
  EXPECT_EQ(t.text(15), "A");
  EXPECT_EQ(t.text(16), "B");
  // Entry 17 keeps its built-in text although a well-formed line follows the NUL.
  EXPECT_EQ(t.text(17), "Update Device UDP") << "text after the NUL must be ignored";
}

TEST(LangTable, LaterLineWinsAndBadFilesAreHarmless) {
  LangTable t;
  // The same index twice: the later line's text is the one kept.
  t.apply_text("STR0015 = A\nSTR0015 = B\n");
  EXPECT_EQ(t.text(15), "B");

  LangTable builtin;
  // Oversized input, an index with millions of digits, byte-order marks with nothing after them,
  // an odd UTF-16 byte and binary bytes must all leave every entry at its built-in text.
  const std::string junk[] = {
      std::string(10 * 1024 * 1024, 'S'),
      "STR" + std::string(5 * 1024 * 1024, '9') + " = x",
      "\xEF\xBB\xBF",
      "\xFF\xFE",
      "\xFE\xFF",
      "\xFF\xFE"
      "S",
      std::string("\x00\x01\x02\xff\x80STR", 8),
  };
  for (const auto& j : junk) {
    LangTable u;
    u.apply(j);
    EXPECT_EQ(u.entries(), builtin.entries());
  }
}

TEST(LangTable, LoadFallsBackToEnglish) {
  TempDir dir;
  std::string language = "Klingon";
  LangTable t;
  t.apply_text("STR0015 = stale");
  // No Klingon.lng and no English.lng: the name becomes English, nothing is applied, and the stale
  // entry is reset to its built-in text.
  lang::LoadOutcome o = lang::load_language(t, dir.path(), language);
  EXPECT_EQ(language, "English");
  EXPECT_FALSE(o.applied);
  EXPECT_EQ(t.text(15), "New Configuration");

  // English itself missing: the built-in texts, nothing to report.
  t.apply_text("STR0015 = stale");
  o = lang::load_language(t, dir.path(), language);
  EXPECT_EQ(language, "English");
  EXPECT_FALSE(o.applied);
  EXPECT_TRUE(o.error.empty());
  EXPECT_EQ(t.text(15), "New Configuration");

  // Once English.lng exists, the fallback applies it and reports applied.
  testing_support::write_bytes(dir / "English.lng", "STR0015 = New (en)\n");
  language = "Klingon";
  o = lang::load_language(t, dir.path(), language);
  EXPECT_EQ(language, "English");
  EXPECT_TRUE(o.applied);
  EXPECT_EQ(t.text(15), "New (en)");

  testing_support::write_bytes(dir / "Deutsch.lng", "STR0016 = Offnen\n");
  language = "Deutsch";
  o = lang::load_language(t, dir.path(), language);
  EXPECT_EQ(language, "Deutsch");
  // Entry 15 loses the English file's "New (en)" because the table is reset before Deutsch.lng is
  // applied.
  EXPECT_EQ(t.text(15), "New Configuration") << "the table is rebuilt before a file is applied";
  EXPECT_EQ(t.text(16), "Offnen");
}

TEST(LangTable, TemplateReproducesTheTable) {
  LangTable original;
  original.apply_text("STR0015 = " + kP + kP + "\nSTR0016 = " + kP + "  two  " + kP +
                      "\nSTR0017 = \xC3\xA9t\xC3\xA9\n");
  // The generated file must start with the UTF-8 byte-order mark.
  const std::string file = lang::make_language_file(original, "test");
  ASSERT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
  LangTable copy;
  // Both end entries are changed first, so equality proves the file itself sets entries 0 and 2399
  // back.
  copy.apply_text("STR0000 = changed\nSTR2399 = changed");
  copy.apply(file);
  EXPECT_EQ(copy.entries(), original.entries());

  // Every built-in text survives the template as well.
  LangTable builtin, scrambled;
  // Every entry is overwritten with "x", so the built-in table is restored only if the template
  // writes every entry, blank ones included.
  for (int i = 0; i < lang::kEntryCount; ++i)
    scrambled.apply_text("STR" + std::to_string(i) + " = x");
  scrambled.apply(lang::make_language_file(builtin));
  EXPECT_EQ(scrambled.entries(), builtin.entries());
}

}  // namespace

namespace {

TEST(LangTable, OverlongEntryKeepsItsBuiltinTextAndHugeFilesAreRefused) {
  LangTable t;
  // Exactly kMaxEntryBytes is accepted; one byte more makes the line ignored, and entry 16 keeps
  // its built-in text.
  t.apply_text("STR0015 = " + std::string(lang::kMaxEntryBytes, 'x') +
               "\nSTR0016 = " + std::string(lang::kMaxEntryBytes + 1, 'y') + "\n");
  EXPECT_EQ(t.text(15), std::string(lang::kMaxEntryBytes, 'x'));
  EXPECT_EQ(t.text(16), LangTable().text(16));

  TempDir dir;
  // The 14-byte first line pushes the file past kMaxLanguageFileSize, so the whole file is refused
  // instead of read in part.
  testing_support::write_bytes(dir / "Big.lng",
                               "STR0015 = big\n" + std::string(lang::kMaxLanguageFileSize, ' '));
  std::string language = "Big";
  const lang::LoadOutcome o = lang::load_language(t, dir.path(), language);
  EXPECT_FALSE(o.applied);
  EXPECT_EQ(language, "Big") << "an existing file is no missing file";
  EXPECT_NE(o.error.find("larger than 8 MB"), std::string::npos) << o.error;
  // Entry 15 was a long run of x before the load, so the table is reset even though the file is
  // refused.
  EXPECT_EQ(t.text(15), "New Configuration");
}

// FIFOs, device links and link loops: POSIX (file_io_win_test covers the
// Windows devices and pipes).
#ifndef _WIN32
TEST(LangTable, LanguageFileThatIsNoRegularFileIsReportedWithoutBlocking) {
  TempDir dir;
  // A FIFO with no writer would block an open or a read.
  ASSERT_EQ(::mkfifo((dir / "Deutsch.lng").c_str(), 0644), 0);
  // Zero.lng leads to an endless stream of bytes, and Loop.lng points at itself, so resolving it
  // fails.
  std::filesystem::create_symlink("/dev/zero", dir / "Zero.lng");
  std::filesystem::create_symlink("Loop.lng", dir / "Loop.lng");
  ::alarm(30);  // a blocking read ends the program instead of hanging it
  // Each case must end with an error naming the file, with no fallback to English and no change to
  // the language name.
  for (const std::string name : {"Deutsch", "Zero", "Loop"}) {
    SCOPED_TRACE(name);
    LangTable t;
    std::string language = name;
    const lang::LoadOutcome o = lang::load_language(t, dir.path(), language);
    EXPECT_FALSE(o.applied);
    EXPECT_EQ(language, name);
    EXPECT_EQ(o.file, dir / (name + ".lng"));
    EXPECT_FALSE(o.error.empty());
  }
  ::alarm(0);
}
#endif  // _WIN32

}  // namespace
