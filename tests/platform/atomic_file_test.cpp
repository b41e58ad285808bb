// Atomic replacement: content, permissions, links, refusals, and the stamps
// that tell a replaced file from the one a reader cached.
#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/file_stamp.h"
#include "support/temp_dir.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(ReplaceFileAtomically, CreatesAndReplacesWithoutLeavingTemporaries) {
  TempDir dir;
  const fs::path file = dir / "options.ini";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(file, "first", &error)) << error;
  EXPECT_EQ(ReadBytes(file), "first");
  ASSERT_TRUE(ReplaceFileAtomically(file, std::string("a\0b", 3), &error)) << error;
  EXPECT_EQ(ReadBytes(file), std::string("a\0b", 3));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, KeepsPermissionBits) {
  TempDir dir;
  const fs::path file = dir / "t.su";
  WriteBytes(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(ReplaceFileAtomically(file, "new", nullptr));
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ReplaceFileAtomically, FollowsASymbolicLink) {
  TempDir dir;
  WriteBytes(dir / "real.ini", "old");
  fs::create_symlink("real.ini", dir / "link.ini");
  ASSERT_TRUE(ReplaceFileAtomically(dir / "link.ini", "new", nullptr));
  EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadBytes(dir / "real.ini"), "new");
}

TEST(ReplaceFileAtomically, RefusesAReadOnlyFileAndLeavesItAsItWas) {
  TempDir dir;
  const fs::path file = dir / "ro.ini";
  WriteBytes(file, "keep me");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
  std::string error;
  EXPECT_FALSE(ReplaceFileAtomically(file, "changed", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadBytes(file), "keep me");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, FailsWhereNoFolderExists) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(ReplaceFileAtomically(dir / "missing" / "x.ini", "x", &error));
  EXPECT_FALSE(error.empty());
}

TEST(ReadWholeFile, TellsMissingFromUnreadable) {
  TempDir dir;
  bool missing = false;
  EXPECT_FALSE(ReadWholeFile(dir / "none", &missing));
  EXPECT_TRUE(missing);
  fs::create_directory(dir / "folder");
  EXPECT_FALSE(ReadWholeFile(dir / "folder", &missing));
  EXPECT_FALSE(missing);
  WriteBytes(dir / "f", "abc");
  EXPECT_EQ(ReadWholeFile(dir / "f"), "abc");
}

TEST(StampFile, ChangesWhenTheFileIsReplacedEvenWithTheSameSize) {
  TempDir dir;
  const fs::path file = dir / "t.su";
  EXPECT_FALSE(StampFile(file).exists);
  ASSERT_TRUE(ReplaceFileAtomically(file, "aaaa", nullptr));
  const FileStamp before = StampFile(file);
  EXPECT_TRUE(before.exists);
  EXPECT_EQ(before.size, 4u);
  EXPECT_EQ(StampFile(file), before);
  ASSERT_TRUE(ReplaceFileAtomically(file, "bbbb", nullptr));
  EXPECT_NE(StampFile(file), before);
}

}  // namespace
}  // namespace vigilog
