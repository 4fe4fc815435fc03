// The language files that ship in the program folder's LANGUAGE directory,
// read with the program's own loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "lang/lang_table.h"
#include "options/language_pages.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using lang::LangTable;

namespace {

const fs::path kShipped = fs::path(CF_PACKAGING_DIR) / "LANGUAGE";
const std::vector<std::string> kLanguages = {"Deutsch", "Espanol", "Francais", "Italiano"};
const std::string kUnset = "@unset@";

bool blank_only(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

std::string leading_blanks(const std::string& s) {
  std::size_t n = 0;
  while (n < s.size() && static_cast<unsigned char>(s[n]) <= 32) ++n;
  return s.substr(0, n);
}

std::string trailing_blanks(const std::string& s) {
  std::size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= 32) --n;
  return s.substr(n);
}

// The pieces a translation must carry over unchanged: numbers, quoted values
// and the protocol and file-format names.
std::vector<std::string> fixed_pieces(const std::string& s) {
  static const std::regex piece(
      R"re([0-9]+|"[^"]*"|EtherNet/IP|Modbus|PROFINET|PROFIBUS|GSDML|GSD|EDS|EDE|MIB|SNMP|KNX|MQTT|CANopen|BACnet|PDO|SDO|COB-ID|CobID|APCI|QoS|XML|UDP|TCP|USB|ICMP|RS232|RS485)re");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), piece); it != std::sregex_iterator();
       ++it)
    out.push_back(it->str());
  std::sort(out.begin(), out.end());
  return out;
}

// Checks one shipped file against the built-in English table. `markers` sets
// every entry to a marker, so a file overlaid on it shows which entries it sets.
void check_language(const std::string& language, const std::string& markers) {
  const LangTable english;
  const std::string bytes = testing_support::read_bytes(kShipped / (language + ".lng"));
  ASSERT_FALSE(bytes.empty());
  // UTF-8 with a byte-order mark, every line ended by CR LF.
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  for (std::size_t p = bytes.find_first_of("\r\n"); p != std::string::npos;
       p = bytes.find_first_of("\r\n", p + 2)) {
    ASSERT_TRUE(bytes[p] == '\r' && p + 1 < bytes.size() && bytes[p + 1] == '\n')
        << "bad line end at byte " << p;
  }

  std::string name = language;
  LangTable loaded;
  const lang::LoadOutcome outcome = lang::load_language(loaded, kShipped, name);
  ASSERT_TRUE(outcome.applied) << outcome.error;
  ASSERT_EQ(name, language);

  LangTable set;
  set.apply_text(markers);
  set.apply(bytes);

  int translated = 0, english_entries = 0;
  for (int i = 0; i < lang::kEntryCount; ++i) {
    const std::string& en = english.text(i);
    const std::string& tr = loaded.text(i);
    if (blank_only(en)) {
      // A free slot stays free, so a message added there later keeps its English text.
      EXPECT_EQ(set.text(i), kUnset) << "entry " << i << " sets a free slot";
      continue;
    }
    ++english_entries;
    EXPECT_NE(set.text(i), kUnset) << "entry " << i << " (" << en << ") is not in the file";
    EXPECT_FALSE(blank_only(tr)) << "entry " << i << " is empty";
    EXPECT_EQ(leading_blanks(tr), leading_blanks(en)) << "entry " << i << ": [" << tr << "]";
    EXPECT_EQ(trailing_blanks(tr), trailing_blanks(en)) << "entry " << i << ": [" << tr << "]";
    // A validation message follows "Error row N" directly and keeps its "!!".
    EXPECT_EQ(tr.rfind("!!", 0) == 0, en.rfind("!!", 0) == 0)
        << "entry " << i << ": [" << tr << "]";
    EXPECT_EQ(fixed_pieces(tr), fixed_pieces(en))
        << "entry " << i << ": [" << en << "] -> [" << tr << "]";
    if (tr != en) ++translated;
  }
  EXPECT_GT(english_entries, 900);
  // Names such as "OK", "CAN" or "Firmware" stay as they are; nearly all else is translated.
  EXPECT_GT(translated, english_entries * 85 / 100) << translated << " of " << english_entries;
}

}  // namespace

TEST(ShippedLanguages, TheOptionsDialogListsTheFour) {
  std::vector<std::string> expected;
  for (const std::string& l : kLanguages) expected.push_back(l + ".lng");
  EXPECT_EQ(options::list_language_files(kShipped), expected);
}

TEST(ShippedLanguages, EveryFileTranslatesEveryEntry) {
  std::string markers;
  char line[48];
  for (int i = 0; i < lang::kEntryCount; ++i) {
    std::snprintf(line, sizeof line, "STR%04d = %s\r\n", i, kUnset.c_str());
    markers += line;
  }
  for (const std::string& language : kLanguages) {
    SCOPED_TRACE(language);
    check_language(language, markers);
  }
}
