#include "shell/program_folder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

TEST(ProgramFolder, WritableFolderIsSeenAndLeftClean) {
  testing_support::TempDir dir;
  EXPECT_TRUE(shell::is_writable_folder(dir.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // the probe is gone again
}

TEST(ProgramFolder, FoldersThatTakeNoFiles) {
  testing_support::TempDir dir;
  const std::filesystem::path file = dir / "plain";
  { std::ofstream(file) << "x"; }
  // /proc takes no new files, not even from the super-user.
  for (const std::filesystem::path& p : {dir / "missing", file, std::filesystem::path("/proc")})
    EXPECT_FALSE(shell::is_writable_folder(p)) << p;
}

}  // namespace
