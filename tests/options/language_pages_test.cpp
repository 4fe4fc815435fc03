/*
 * Tests options::LanguagePages and its helpers. It lists the writable regular .lng files in a
 * directory, sorts them ignoring letter case, and shows them six slots to a page with previous and
 * next buttons. Each test creates files in a TempDir, calls rebuild on it and checks view(): page
 * number and count, button visibility and the per-slot entries. The ChooseLanguage fixture covers
 * confirming and loading a language through a RecordingMessenger, which answers with queued
 * replies and logs the questions asked.
 */
#include "options/language_pages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"
#include "support/recording_messenger.h"

using testing_support::TempDir;
using testing_support::write_bytes;
namespace fs = std::filesystem;

namespace {

// Collects only visible slots. A short page still has slots past its last file, and they are
// hidden.
std::vector<std::string> visible_names(const options::LanguagePageView& v) {
  std::vector<std::string> out;
  for (const auto& s : v.entries)
    if (s.visible) out.push_back(s.name);
  return out;
}

TEST(LanguagePages, SevenFilesMakeTwoPages) {
  TempDir dir;
  // Seven names in mixed case and order. Sorted ignoring case they run a b C D e F G, so six fill
  // page 1 and G alone makes page 2.
  for (const char* n : {"G", "b", "C", "a", "F", "e", "D"})
    write_bytes(dir / (std::string(n) + ".lng"), "");
  options::LanguagePages pages;
  pages.rebuild(dir.path());
  lang::LangTable t;

  auto v = pages.view();
  EXPECT_EQ(v.page, 1);
  EXPECT_EQ(v.page_count, 2);
  EXPECT_EQ(options::page_label(t, v.page, v.page_count), "Page 1 / 2");
  EXPECT_FALSE(v.prev_visible);
  EXPECT_TRUE(v.next_visible);
  EXPECT_EQ(visible_names(v), (std::vector<std::string>{"a", "b", "C", "D", "e", "F"}));

  pages.next();
  v = pages.view();
  EXPECT_EQ(v.page, 2);
  EXPECT_TRUE(v.prev_visible);
  EXPECT_FALSE(v.next_visible);
  EXPECT_EQ(visible_names(v), (std::vector<std::string>{"G"}));
  EXPECT_TRUE(v.entries[0].visible);
  EXPECT_FALSE(v.entries[1].visible);
  // language_at counts slots from 1 within the shown page. Slot 1 on page 2 is G; slot 2 is empty
  // and gives an empty name.
  EXPECT_EQ(pages.language_at(1), "G");
  EXPECT_EQ(pages.language_at(2), "");

  // next and previous stay within the page range and do not wrap.
  pages.next();  // no third page
  EXPECT_EQ(pages.Show_Page(), 2);
  pages.previous();
  pages.previous();  // not below page 1
  EXPECT_EQ(pages.Show_Page(), 1);

  pages.next();
  pages.rebuild(dir.path());  // showing the dialog again starts at page 1
  EXPECT_EQ(pages.Show_Page(), 1);
}

TEST(LanguagePages, NoLanguageFiles) {
  TempDir dir;
  // An empty directory and a missing one behave alike. There are zero pages, yet the label reads
  // page 1 of 0, the next button is visible, and next() stays on page 1.
  for (const fs::path& p : {dir.path(), dir / "missing"}) {
    options::LanguagePages pages;
    pages.rebuild(p);
    auto v = pages.view();
    EXPECT_EQ(options::page_label(lang::LangTable{}, v.page, v.page_count), "Page 1 / 0");
    EXPECT_FALSE(v.prev_visible);
    EXPECT_TRUE(v.next_visible);
    EXPECT_TRUE(visible_names(v).empty());
    pages.next();
    EXPECT_EQ(pages.Show_Page(), 1);
  }
}

TEST(LanguagePages, SortIgnoresLetterCaseOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "file names differing only in case are one file on Windows, and a path made "
                  "from a UTF-8 std::string is not decoded as UTF-8 with mingw's C runtime "
                  "(non-ASCII names: open problem)";
#endif
  TempDir dir;
  // Names equal apart from case come out upper-case first. '_' sorts after Z, as if letters were
  // compared in upper case, and the name starting with a non-ASCII byte sorts last.
  for (const char* n : {"beta.lng", "Alpha.lng", "gamma.lng", "Delta.lng", "alpha.lng", "_x.lng",
                        "Zeta.lng", "\xC3\x89toile.lng"})
    write_bytes(dir / n, "");
  EXPECT_EQ(options::list_language_files(dir.path()),
            (std::vector<std::string>{"Alpha.lng", "alpha.lng", "beta.lng", "Delta.lng",
                                      "gamma.lng", "Zeta.lng", "_x.lng", "\xC3\x89toile.lng"}));
}

TEST(LanguagePages, OnlyWritableRegularLngFiles) {
  TempDir dir;
  write_bytes(dir / "English.lng", "");
  write_bytes(dir / ".Hidden.lng", "");  // hidden files count
  // Read-only for everyone makes the file unwritable, so it is left out.
  write_bytes(dir / "Locked.lng", "");
  fs::permissions(dir / "Locked.lng",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // A directory named like a language file is not listed.
  fs::create_directory(dir / "Folder.lng");
  write_bytes(dir / "notes.txt", "");
  write_bytes(dir / "Old.lng.bak", "");
  write_bytes(dir / "Upper.LNG", "");  // the loader opens "<name>.lng"
  write_bytes(dir / "target.dat", "");
#ifdef _WIN32
  // No symbolic links without privileges (and none under Wine).
  EXPECT_EQ(options::list_language_files(dir.path()),
            (std::vector<std::string>{".Hidden.lng", "English.lng"}));
#else
  // A link to a regular file is listed under the link's own name; a dangling link is not.
  fs::create_symlink(dir / "target.dat", dir / "Linked.lng");
  fs::create_symlink(dir / "nowhere", dir / "Dangling.lng");
  EXPECT_EQ(options::list_language_files(dir.path()),
            (std::vector<std::string>{".Hidden.lng", "English.lng", "Linked.lng"}));
#endif
}

TEST(LanguagePages, FlagPicture) {
  TempDir dir;
  write_bytes(dir / "Italiano.lng", "");
  write_bytes(dir / "Deutsch.lng", "");
  write_bytes(dir / "Italiano.bmp", "BM");
  options::LanguagePages pages;
  pages.rebuild(dir.path());

  auto v = pages.view();  // Deutsch, Italiano
  ASSERT_EQ(visible_names(v), (std::vector<std::string>{"Deutsch", "Italiano"}));
  // A language's picture is the .bmp of the same name next to its .lng file.
  EXPECT_EQ(v.entries[1].picture, dir / "Italiano.bmp");
  EXPECT_TRUE(v.entries[0].picture.empty());  // hidden: no picture and no default

  // Once DefaultFlag.bmp exists, a language without its own picture falls back to it. view() picks
  // the new file up without a rebuild.
  write_bytes(dir / "DefaultFlag.bmp", "BM");
  v = pages.view();
  EXPECT_EQ(v.entries[0].picture, dir / "DefaultFlag.bmp");
  EXPECT_EQ(v.entries[1].picture, dir / "Italiano.bmp");

  // A directory with the picture's name does not count, so the default is used.
  fs::create_directory(dir / "Deutsch.bmp");  // a directory is no picture
  EXPECT_EQ(options::language_picture(dir.path(), "Deutsch"), dir / "DefaultFlag.bmp");
}

TEST(LanguagePages, Labels) {
  lang::LangTable t;
  EXPECT_EQ(options::selected_language_label(t, "English"), "Selected Language : English");
  EXPECT_EQ(options::language_change_question(t, "English", "Italiano"),
            "Do you want to change the Language from English to Italiano?");
}

class ChooseLanguage : public ::testing::Test {
 protected:
  // Italiano.lng defines string 304 and English.lng is empty. After the sort, Italiano is slot 2
  // on page 1.
  void SetUp() override {
    write_bytes(dir / "English.lng", "");
    write_bytes(dir / "Italiano.lng", "STR304 =Lingua selezionata : \r\n");
    pages.rebuild(dir.path());
  }
  TempDir dir;
  options::LanguagePages pages;
  lang::LangTable table;
  common::RecordingMessenger messenger;
  // Updated through choose_language only when the change is confirmed.
  std::string in_use = "English";
};

TEST_F(ChooseLanguage, YesLoadsTheLanguage) {
  messenger.answers.push_back(common::Messenger::Answer::Yes);
  auto c = options::choose_language(pages, 2, in_use, messenger, table, dir.path());
  EXPECT_TRUE(c.changed);
  EXPECT_TRUE(c.load.applied);
  EXPECT_EQ(in_use, "Italiano");
  // The loaded value loses its trailing space and line end: "... : \r\n" becomes "...:".
  EXPECT_EQ(table.text(304), "Lingua selezionata :");
  EXPECT_EQ(
      messenger.texts(),
      (std::vector<std::string>{"Do you want to change the Language from English to Italiano?"}));
}

TEST_F(ChooseLanguage, NoChangesNothing) {
  messenger.answers.push_back(common::Messenger::Answer::No);
  auto c = options::choose_language(pages, 2, in_use, messenger, table, dir.path());
  EXPECT_FALSE(c.changed);
  EXPECT_EQ(in_use, "English");
  EXPECT_EQ(table.text(304), "Selected Language : ");
}

// Slot 3 holds no language, so nothing is asked and nothing changes.
TEST_F(ChooseLanguage, EmptySlotAsksNothing) {
  auto c = options::choose_language(pages, 3, in_use, messenger, table, dir.path());
  EXPECT_FALSE(c.changed);
  EXPECT_TRUE(messenger.log.empty());
}

// The file is removed after rebuild, so the load falls back to English.lng and the table keeps the
// built-in text. in_use still becomes Italiano.
TEST_F(ChooseLanguage, FileGoneMeanwhileKeepsTheChosenName) {
  fs::remove(dir / "Italiano.lng");
  messenger.answers.push_back(common::Messenger::Answer::Yes);
  auto c = options::choose_language(pages, 2, in_use, messenger, table, dir.path());
  EXPECT_TRUE(c.changed);
  EXPECT_EQ(in_use, "Italiano");  // the loader's fallback does not leak out
  EXPECT_EQ(c.load.file, dir / "English.lng");
  EXPECT_EQ(table.text(304), "Selected Language : ");
}

}  // namespace
