// Atomic replacement: content, permissions, links, refusals, and the stamps
// that tell a replaced file from the one a reader cached.
#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <set>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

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

TEST(TemporaryNames, OnlyOurNamingForTheSameFile) {
  struct Case {
    const char* name;
    bool ours;
  };
  const Case cases[] = {
      {".options.ini.AbC019", true},   {".options.ini.zzzzzz", true},
      {".options.ini.AbC01", false},   {".options.ini.AbC0199", false},
      {".options.ini.Ab-019", false},  {".options.ini.Ab.019", false},
      {"options.ini.AbC019", false},   {".SCSu.su.AbC019", false},
      {".options.inix.AbC01", false},  {".Options.ini.AbC019", false},
      {".options.ini.tmp", false},     {"vgl1A2B.tmp", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::IsTemporaryNameFor(c.name, "options.ini"), c.ours) << c.name;
  }
  EXPECT_FALSE(detail::IsTemporaryNameFor("..AbC019", ""));
}

#ifndef _WIN32
TEST(ReplaceFileAtomically, RemovesStaleTemporariesOfTheSameFileButNoneInUse) {
  TempDir dir;
  const fs::path file = dir / "options.ini";
  WriteBytes(file, "old");
  for (const char* stale : {".options.ini.AbC019", ".options.ini.x8Yz2Q"}) {
    WriteBytes(dir / stale, "half a sa");
  }
  const char* kept[] = {".options.ini.backup.txt", ".SCSu.su.AbC019", "options.ini.AbC019",
                        ".options.ini.In4Use"};
  for (const char* name : kept) WriteBytes(dir / name, "not ours to remove");
  fs::create_symlink("options.ini", dir / ".options.ini.Link00");
  // A save of another process that is still writing holds its file locked.
  const int in_use = ::open((dir / ".options.ini.In4Use").c_str(), O_RDONLY);
  ASSERT_GE(in_use, 0);
  ASSERT_EQ(::flock(in_use, LOCK_EX), 0);

  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(file, "new", &error)) << error;
  ::close(in_use);
  EXPECT_EQ(ReadBytes(file), "new");
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.insert(entry.path().filename().string());
  }
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert("options.ini");
  expected.insert(".options.ini.Link00");
  EXPECT_EQ(left, expected);
}
#endif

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
