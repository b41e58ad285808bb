// Archive names: the time of the session in the name, a number when taken,
// and the newest found by time and number, other files passed by.
#include "keep/archive_names.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vigilog {
namespace {

TEST(ArchiveNamesTest, NewestByTimeThenNumber) {
  testing::TempDir dir;
  const std::filesystem::path log = "C:/games/logs/xray_admin.log";
  const std::string first = ArchiveName(log, 1000000000, 1);
  EXPECT_EQ(first.size(), std::string("xray_admin_2001-09-09_01-46-40.log").size());
  EXPECT_EQ(first.substr(0, 11), "xray_admin_");
  EXPECT_EQ(ArchiveName(log, 1000000000, 2).substr(first.size() - 4), "_2.log");
  EXPECT_FALSE(NewestArchive(dir.path(), log));
  for (const std::string name :
       {"xray_admin_2026-12-18_01-20-33.log", "xray_admin_2026-12-18_01-20-33_2.log",
        "xray_admin_2026-12-18_01-20-33_10.log", "xray_admin_2026-12-17_23-59-59_40.log",
        "xray_admin_2027-01-01_00-00-00.txt", "xray_admin_2027-01-01_00-00-0x.log",
        "xray_other_2027-01-01_00-00-00.log", "xray_admin.keep-lock"})
    dir.Write(name, "x");
  const auto newest = NewestArchive(dir.path(), log);
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->filename(), "xray_admin_2026-12-18_01-20-33_10.log");
}

}  // namespace
}  // namespace vigilog
