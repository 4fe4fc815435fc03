/*
 * Tests the settings file Zozevoride.xml. It covers the exact default file written when none
 * exists, round trips and the reading rules of parse_settings. It also checks that start-up
 * restores the stored configuration only from under PROJECTS, that a write failure is reported,
 * and that unparsable, FIFO or device files read as defaults without blocking. Each case works in
 * its own TempDir, and the POSIX-only cases are guarded by _WIN32.
 */
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/settings.h"
#include "support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

using app::ConfSettings;
using testing_support::TempDir;

namespace {

// The byte-exact file for ConfSettings{}: two-space indentation, the groups in this order, flags
// as 0, no XML declaration and a trailing newline.
const char* kExpectedDefaultFile =
    "<Conf_Settings>\n"
    "  <lastproj>\n    <projectname></projectname>\n  </lastproj>\n"
    "  <lastipadd>\n    <ipaddress>192.168.2.205</ipaddress>\n  </lastipadd>\n"
    "  <lastlang>\n    <language>English</language>\n  </lastlang>\n"
    "  <lastinternet>\n"
    "    <enable_internet>0</enable_internet>\n"
    "    <enable_update>0</enable_update>\n"
    "    <enable_jump_field_tables>0</enable_jump_field_tables>\n"
    "    <Double_Click_Auto_Size>0</Double_Click_Auto_Size>\n"
    "  </lastinternet>\n"
    "</Conf_Settings>\n";

TEST(Settings, MissingFileGivesDefaultsAndTheirExactFile) {
  TempDir dir;
  ConfSettings s = app::read_settings(dir.path());
  // A missing file yields exactly the default-constructed settings; the next two checks pin the
  // non-empty defaults.
  EXPECT_EQ(s, ConfSettings{});
  EXPECT_EQ(s.ipaddress, "192.168.2.205");
  EXPECT_EQ(s.language, "English");
  ASSERT_TRUE(app::write_settings(dir.path(), s).ok);
  // Comparing bytes rather than parsed values fixes the layout the file is written with.
  EXPECT_EQ(testing_support::read_bytes(dir / "Zozevoride.xml"), kExpectedDefaultFile);
}

TEST(Settings, RoundTrip) {
  TempDir dir;
  ConfSettings s;
  // The ampersand checks that values are escaped on write and restored on read.
  s.Active_Project = "Plant A & B";
  s.ipaddress = "10.0.0.7";
  s.language = "Deutsch";
  s.enable_internet = true;
  s.Double_Click_Auto_Size = true;
  ASSERT_TRUE(app::write_settings(dir.path(), s).ok);
  EXPECT_EQ(app::read_settings(dir.path()), s);
  // A configuration named with blanks only survives the next start.
  s.Active_Project = "   ";
  ASSERT_TRUE(app::write_settings(dir.path(), s).ok);
  EXPECT_EQ(app::read_settings(dir.path()).Active_Project, "   ");
}

struct ParseCase {
  const char* name;
  const char* xml;
  ConfSettings expected;
};

// Expected settings are the defaults plus only what the lambda changes, so each case lists just
// its differences.
ConfSettings with(std::function<void(ConfSettings&)> f) {
  ConfSettings s;
  f(s);
  return s;
}

TEST(Settings, ReadingRules) {
  // A field a case does not set must stay at its default. The first case shows that a flag is true
  // only for the text exactly 1: true, yes and a 1 after a blank all leave it false.
  const ParseCase cases[] = {
      {"flags need exactly 1",
       "<C><lastinternet><enable_internet>true</enable_internet><enable_update>yes</enable_update>"
       "<enable_jump_field_tables> "
       "1</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size>"
       "</lastinternet></C>",
       with([](ConfSettings& s) { s.Double_Click_Auto_Size = true; })},
      {"only lastlang", "<C><lastlang><language>Italiano</language></lastlang></C>",
       with([](ConfSettings& s) { s.language = "Italiano"; })},
      {"empty but present values",
       "<C><lastipadd><ipaddress></ipaddress></lastipadd><lastlang><language/></lastlang></C>",
       with([](ConfSettings& s) {
         // A present but empty element overrides the default with an empty string, unlike a
         // missing element.
         s.ipaddress = "";
         s.language = "";
       })},
      {"group order does not matter",
       "<X><lastinternet><enable_update>1</enable_update></lastinternet><lastlang><language>L</"
       "language></lastlang>"
       "<lastproj><projectname>P</projectname></lastproj><lastipadd><ipaddress>1.2.3.4</"
       "ipaddress></lastipadd></X>",
       with([](ConfSettings& s) {
         s.enable_update = true;
         s.language = "L";
         s.Active_Project = "P";
         s.ipaddress = "1.2.3.4";
       })},
      {"names are case-sensitive", "<C><LastLang><language>L</language></LastLang></C>",
       ConfSettings{}},
      {"values are not trimmed", "<C><lastproj><projectname> Demo </projectname></lastproj></C>",
       with([](ConfSettings& s) { s.Active_Project = " Demo "; })},
      {"a value of blanks only is kept",
       "<C>\n  <lastproj>\n    <projectname>   </projectname>\n  </lastproj>\n</C>\n",
       with([](ConfSettings& s) { s.Active_Project = "   "; })},
      {"first of two groups",
       "<C><lastlang><language>A</language></lastlang><lastlang><language>B</language></lastlang></"
       "C>",
       with([](ConfSettings& s) { s.language = "A"; })},
      {"declaration is the first top-level node",
       "<?xml version=\"1.0\"?><C><lastlang><language>L</language></lastlang></C>", ConfSettings{}},
      {"unparsable file", "<C><lastlang><language>L</language></lastlang>", ConfSettings{}},
      {"binary junk", "\x01\x02\xff\xfe\x00", ConfSettings{}},
  };
  // The root's name (C, X) is not checked, but group and element names are, case by case. The
  // first of repeated groups wins, and the defaults come back when the text does not parse or a
  // declaration is the first top-level node.
  for (const auto& c : cases) EXPECT_EQ(app::parse_settings(c.xml), c.expected) << c.name;
}

TEST(StartUp, RestoresTheStoredConfigurationOnlyBelowProjects) {
  struct Case {
    const char* name;
    std::string stored;  // Active_Project in the settings file
    bool restored;
  };
  // outside is an existing directory outside PROJECTS, so its absolute path exists yet must not be
  // restored.
  TempDir outside;
  const Case cases[] = {
      {"plain name", "Plant", true},
#ifndef _WIN32
      {"name of blanks only", "   ", true},  // Windows drops trailing blanks from names
#endif
      {"absolute path of an existing directory", outside.path().string(), false},
      {"deleted configuration", "Gone", false},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh program folder holding PROJECTS/Plant and, off Windows, a folder
    // named by three blanks.
    TempDir dir;
    std::filesystem::create_directories(dir / "PROJECTS" / "Plant");
#ifndef _WIN32
    std::filesystem::create_directories(dir / "PROJECTS" / "   ");
#endif
    ConfSettings stored;
    stored.Active_Project = c.stored;
    ASSERT_TRUE(app::write_settings(dir.path(), stored).ok);
    app::AppState s;
    // start_up reads the settings written just above; the stored name counts only when it names a
    // directory under PROJECTS.
    app::start_up(s, dir.path());
    EXPECT_EQ(s.has_project(), c.restored) << c.name;
    if (c.restored) {
      EXPECT_EQ(s.Active_Project, c.stored) << c.name;
      // equivalent compares the filesystem entries, so the check holds however the directory path
      // is spelled.
      EXPECT_TRUE(std::filesystem::equivalent(s.Active_Project_Dir, dir / "PROJECTS" / c.stored))
          << c.name;
    } else {
      // A name that is not restored leaves both the name and the directory empty.
      EXPECT_EQ(s.Active_Project, "") << c.name;
      EXPECT_TRUE(s.Active_Project_Dir.empty()) << c.name;
    }
  }
}

TEST(Settings, WriteFailureIsReturnedWithTheFileName) {
  TempDir dir;
  // A regular file named notadir takes the program folder's place, so the settings file under it
  // cannot be created.
  testing_support::write_bytes(dir / "notadir", "x");
  common::WriteResult r = app::write_settings(dir / "notadir", ConfSettings{});
  EXPECT_FALSE(r.ok);
  // The failure result names the settings file.
  EXPECT_NE(r.file.find("Zozevoride.xml"), std::string::npos);
}

}  // namespace

namespace {

TEST(Settings, UnparsableOrNonRegularFileReadsAsMissingWithoutBlocking) {
  // Each text is malformed XML in a different way, and each must read as if the file were missing.
  const std::vector<std::pair<const char*, std::string>> unparsable = {
      {"two roots", "<Conf_Settings/><Conf_Settings/>"},
      {"bare &", "<Conf_Settings><lastlang><language>A & B</language></lastlang></Conf_Settings>"},
      {"repeated attribute",
       "<Conf_Settings a=\"1\" "
       "a=\"2\"><lastlang><language>Deutsch</language></lastlang></Conf_Settings>"},
  };
  for (const auto& [what, text] : unparsable) {
    SCOPED_TRACE(what);
    TempDir dir;
    testing_support::write_bytes(dir / "Zozevoride.xml", text);
    EXPECT_EQ(app::read_settings(dir.path()), ConfSettings{});
  }
#ifndef _WIN32  // FIFOs and device links: POSIX
  TempDir fifo_dir, zero_dir;
  // A FIFO with no writer would block a plain read, and /dev/zero never reaches end of file, so
  // read_settings has to turn both away.
  ASSERT_EQ(::mkfifo((fifo_dir / "Zozevoride.xml").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", zero_dir / "Zozevoride.xml");
  ::alarm(30);  // a blocking read ends the program instead of hanging it
  EXPECT_EQ(app::read_settings(fifo_dir.path()), ConfSettings{});
  EXPECT_EQ(app::read_settings(zero_dir.path()), ConfSettings{});
  ::alarm(0);
#endif
}

}  // namespace

namespace {

#ifndef _WIN32  // FIFOs: POSIX
TEST(StartUp, NeverBlocksOnASettingsOrLanguageFileThatIsNoRegularFile) {
  TempDir dir;
  std::filesystem::create_directories(dir / "LANGUAGE");
  // Both the settings file and the English language file are FIFOs, so start-up must get past each
  // without reading it.
  ASSERT_EQ(::mkfifo((dir / "Zozevoride.xml").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir / "LANGUAGE" / "English.lng").c_str(), 0644), 0);
  ::alarm(30);  // a blocking read ends the program instead of hanging it
  app::AppState s;
  app::start_up(s, dir.path());
  ::alarm(0);
  // The FIFO settings file reads as the defaults.
  EXPECT_EQ(s.Conf_Settings, ConfSettings{});
  // The language table still answers entry 15 with its English text, although English.lng is a
  // FIFO.
  EXPECT_EQ(s.Lang_Table.text(15), "New Configuration");
  EXPECT_FALSE(s.has_project());
}
#endif  // _WIN32

}  // namespace
