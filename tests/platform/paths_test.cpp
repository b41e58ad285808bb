// Where the settings and tables live: override, portable folder, user folder.
#include "platform/paths.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(Paths, ExecutableDirIsTheFolderOfThisTest) {
  const fs::path dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(fs::canonical(dir), fs::canonical(fs::path(VIGILOG_BIN_DIR)));
}

TEST(Paths, AnOverrideIsUsedAsIs) {
  EXPECT_EQ(ConfigDir("/some/where"), fs::path("/some/where"));
}

TEST(Paths, TheWritableExecutableFolderIsThePortableChoice) {
  // The build folder is writable: both programs keep their files there.
  EXPECT_EQ(fs::canonical(ConfigDir({})), fs::canonical(ExecutableDir()));
}

TEST(Paths, UserConfigDirFollowsXdg) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(UserConfigDir(), fs::path("/tmp/xdg-test/vigilog"));
  setenv("XDG_CONFIG_HOME", "relative/dir", 1);  // not absolute: ignored
  EXPECT_NE(UserConfigDir(), fs::path("relative/dir/vigilog"));
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

TEST(Paths, SeedingCopiesMissingTablesOnlyAndNeverOverwrites) {
  TempDir from, to;
  WriteBytes(from / "SSoCu.su", "shipped soc");
  std::filesystem::create_directory(from / "data");
  WriteBytes(from / "data" / "SCSu.su", "shipped cs");
  WriteBytes(to / "SSoCu.su", "user soc");
  SeedShippedTables(from.path(), to.path());
  EXPECT_EQ(ReadBytes(to / "SSoCu.su"), "user soc");
  EXPECT_EQ(ReadBytes(to / "SCSu.su"), "shipped cs");
  EXPECT_FALSE(fs::exists(to / "SCoPu.su"));
}

TEST(Paths, IsWritableDir) {
  TempDir dir;
  EXPECT_TRUE(IsWritableDir(dir.path()));
  EXPECT_FALSE(IsWritableDir(dir / "missing"));
}

}  // namespace
}  // namespace vigilog
