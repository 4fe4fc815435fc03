#include <algorithm>
#include <gtest/gtest.h>

#include "project/project_store.h"
#include "support/temp_dir.h"

using project::CreateResult;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(ProjectStore, CreateChecksInOrder) {
  TempDir dir;
  fs::create_directory(dir / "Demo");
  fs::create_directories(dir / "Demo" / "bin");
  testing_support::write_bytes(dir / "notes.txt", "x");
  struct Case {
    std::string name;
    CreateResult expected;
  };
  const Case cases[] = {
      {"", CreateResult::EmptyName},
      {"Demo", CreateResult::Exists},
      {"notes.txt", CreateResult::Failed},  // a file, not a directory: the creation fails
      {"..", CreateResult::Exists},         // existing directories, refused before any creation
      {".", CreateResult::Exists},
      {"Demo/bin", CreateResult::Exists},
      {"a/b", CreateResult::Failed},
      {"Demo/sub", CreateResult::Failed},
      {"a\\b", CreateResult::Failed},
      {"/tmp", CreateResult::Failed},
      {"   ", CreateResult::EmptyName},  // blanks only: no name to show
      {"\t", CreateResult::EmptyName},
      {"DEMO", CreateResult::Exists},  // one folder where letter case is ignored
      {"a\x01b", CreateResult::Failed},
#ifdef _WIN32
      {"Line 7: Press", CreateResult::Failed},  // ":" is no file-name character on Windows
#else
      {"Line 7: Press", CreateResult::Ok},
#endif
      {std::string(300, 'x'), CreateResult::Failed},  // the file system refuses it
  };
  for (const auto& c : cases)
    EXPECT_EQ(project::create_project(dir.path(), c.name), c.expected) << '"' << c.name << '"';
  EXPECT_FALSE(fs::exists(dir / "Demo" / "sub"));
  EXPECT_FALSE(fs::exists(dir / "a"));
}

TEST(ProjectStore, RefusalsSayWhy) {
  using Reason = project::CreateRefusal::Reason;
  TempDir dir;
  fs::create_directory(dir / "Line7_Press");
  struct Case {
    std::string name;
    CreateResult result;
    Reason reason;
    std::string detail;
    int limit;
  };
  const Case cases[] = {
      {"", CreateResult::EmptyName, Reason::Empty, "", 0},
      {" \t ", CreateResult::EmptyName, Reason::Empty, "", 0},
      {"Line7_Press", CreateResult::Exists, Reason::Taken, "Line7_Press", 0},
      {"line7_press", CreateResult::Exists, Reason::Taken, "Line7_Press", 0},
      {"a/b", CreateResult::Failed, Reason::Character, "/", 0},
      {"a\\b", CreateResult::Failed, Reason::Character, "\\", 0},
      {"a\nb", CreateResult::Failed, Reason::Character, "0x0A", 0},
      {std::string(256, 'x'), CreateResult::Failed, Reason::TooLong, "", 255},
      {"Line8_Press", CreateResult::Ok, Reason::None, "", 0},
  };
  for (const auto& c : cases) {
    project::CreateRefusal why;
    why.reason = Reason::System;  // overwritten by every call
    EXPECT_EQ(project::create_project(dir.path(), c.name, &why), c.result) << c.name;
    EXPECT_EQ(why.reason, c.reason) << c.name;
    EXPECT_EQ(why.detail, c.detail) << c.name;
    EXPECT_EQ(why.limit, c.limit) << c.name;
  }
  // A refusal by the file system carries the system's own words.
  testing_support::write_bytes(dir / "notes.txt", "x");
  project::CreateRefusal why;
  EXPECT_EQ(project::create_project(dir.path(), "notes.txt", &why), CreateResult::Failed);
  EXPECT_EQ(why.reason, Reason::System);
  EXPECT_FALSE(why.detail.empty());
  // The longest name the file system takes is accepted.
  EXPECT_EQ(project::create_project(dir.path(), std::string(255, 'y')), CreateResult::Ok);
  // No second folder in other letter case (where case counts, it would be one).
  const auto names = project::list_projects(dir.path());
  EXPECT_EQ(std::count(names.begin(), names.end(), "line7_press"), 0);
}

TEST(ProjectStore, NewConfigurationHoldsOnlyAnEmptyBin) {
  TempDir dir;
  ASSERT_EQ(project::create_project(dir.path(), "Plant"), CreateResult::Ok);
  std::vector<fs::path> entries;
  for (auto& e : fs::recursive_directory_iterator(dir / "Plant")) entries.push_back(e.path());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0], dir / "Plant" / "bin");
  EXPECT_TRUE(fs::is_directory(entries[0]));
  // One level only: a missing PROJECTS directory is a failed creation.
  EXPECT_EQ(project::create_project(dir / "missing", "x"), CreateResult::Failed);
}

TEST(ProjectStore, ListAndPreselect) {
  TempDir dir;
  EXPECT_TRUE(project::list_projects(dir / "missing").empty());
  for (const char* n : {"demo", "Beta", ".hidden"}) fs::create_directory(dir / n);
  testing_support::write_bytes(dir / "file.xml", "x");
  auto list = project::list_projects(dir.path());
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"Beta", "demo"}));

  const std::vector<std::string> l = {"Beta", "demo", "Demo"};
  EXPECT_EQ(project::preselect_project(l, "Demo"), 2);  // the exact name first
  EXPECT_EQ(project::preselect_project(l, "demo"), 1);
  EXPECT_EQ(project::preselect_project(l, "DEMO"), 1);  // else the first match, a-z folded
  EXPECT_EQ(project::preselect_project(l, "BETA"), 0);
  EXPECT_EQ(project::preselect_project(l, "other"), 0);
  EXPECT_EQ(project::preselect_project(l, ""), 0);
  EXPECT_EQ(project::preselect_project({}, "Demo"), -1);
  EXPECT_EQ(project::preselect_project({"\xC3\xA9t\xC3\xA9"}, "\xC3\x89T\xC3\x89"),
            0);  // no match: first line
  EXPECT_EQ(project::preselect_project({"x", "\xC3\xA9t\xC3\xA9"}, "\xC3\x89T\xC3\x89"), 0);
}

TEST(ProjectStore, FileSet) {
  auto f = project::make_files("/p/Demo");
  EXPECT_EQ(f.ParGen, fs::path("/p/Demo/ParGen.xml"));
  EXPECT_EQ(f.EtherNetIP_Master_Rules, fs::path("/p/Demo/EtherNetIP_Master_Rules.xml"));
  EXPECT_EQ(f.Bank2, fs::path("/p/Demo/bin/bank2.bin"));
}

}  // namespace
