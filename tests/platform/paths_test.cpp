// Where the settings and tables live: override, portable folder, user folder.
#include "platform/paths.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/env.h"
#include "support/temp_dir.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::ScopedEnv;
using testing::SetEnvVar;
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

#ifdef _WIN32
TEST(Paths, UserConfigDirIsUnderAppData) {
  // %APPDATA%\vigilog, the roaming folder of the user's settings.
  const fs::path dir = UserConfigDir();
  EXPECT_EQ(dir.filename(), fs::path("vigilog"));
  const char* appdata = std::getenv("APPDATA");
  ASSERT_NE(appdata, nullptr);
  EXPECT_EQ(fs::weakly_canonical(dir.parent_path()), fs::weakly_canonical(fs::path(appdata)));
}
#else
TEST(Paths, UserConfigDirFollowsXdg) {
  ScopedEnv xdg("XDG_CONFIG_HOME", "/tmp/xdg-test");
  EXPECT_EQ(UserConfigDir(), fs::path("/tmp/xdg-test/vigilog"));
  SetEnvVar("XDG_CONFIG_HOME", "relative/dir");  // not absolute: ignored
  EXPECT_NE(UserConfigDir(), fs::path("relative/dir/vigilog"));
}
#endif

// An installed program (<prefix>/bin with <prefix>/share/vigilog) keeps its
// settings in the user's folder, seeded from the installed tables, even when
// it could write beside itself (root running /usr/bin/vigilog); a folder
// named bin without installed tables stays a portable one.
TEST(Paths, AnInstalledProgramUsesTheUsersFolderSeededFromItsShare) {
  TempDir prefix, home;
  const fs::path bin = prefix / "bin";
  const fs::path share = prefix / "share" / "vigilog";
  fs::create_directories(bin);
  EXPECT_EQ(InstalledDataDir(bin), fs::path());
  EXPECT_EQ(ConfigDirFor(bin), bin);
  fs::create_directories(share);
  EXPECT_EQ(InstalledDataDir(bin), fs::path());  // no table: not an install
  WriteBytes(share / "SCSu.su", "installed cs");
  EXPECT_EQ(InstalledDataDir(bin), share);
  EXPECT_EQ(InstalledDataDir(prefix / "share"), fs::path());
#ifndef _WIN32
  // (Windows finds the user's folder through the shell, not the environment.)
  ScopedEnv xdg("XDG_CONFIG_HOME", (home / "config").string());
  const fs::path config = ConfigDirFor(bin);
  EXPECT_EQ(config, home / "config" / "vigilog");
  EXPECT_EQ(ReadBytes(config / "SCSu.su"), "installed cs");
  EXPECT_FALSE(fs::exists(bin / "SCSu.su"));
#endif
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

TEST(Paths, SeedingRepairsATableCutShortAndKeepsEveryOtherText) {
  const std::string shipped =
      "[wpn_CS]\r\n1=mp_wpn_abc\r\n[op_AP]\r\n1=0.10\r\n";
  struct Case {
    std::string present;
    std::string after;
  };
  const Case cases[] = {
      {"", shipped},                     // killed right after creating it
      {shipped.substr(0, 17), shipped},  // killed while copying
      {shipped, shipped},                // complete
      {"[wpn_CS]\r\n1=mp_wpn_xyz\r\n",
       "[wpn_CS]\r\n1=mp_wpn_xyz\r\n"},                    // edited
      {shipped + "[extra]\r\n", shipped + "[extra]\r\n"},  // edited
  };
  for (const Case& c : cases) {
    TempDir from, to;
    WriteBytes(from / "SCSu.su", shipped);
    WriteBytes(to / "SCSu.su", c.present);
    SeedShippedTables(from.path(), to.path());
    EXPECT_EQ(ReadBytes(to / "SCSu.su"), c.after) << c.present;
    // Nothing beside the tables: no temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(to.path()))
      EXPECT_EQ(entry.path().filename(), "SCSu.su");
  }
}

TEST(Paths, SeededTableIsTheUsersToSaveEvenFromAReadOnlyInstall) {
  TempDir from, to;
  WriteBytes(from / "SCoPu.su", "[wpn_CoP]\r\n");
  fs::permissions(from / "SCoPu.su", fs::perms::owner_read |
                                         fs::perms::group_read |
                                         fs::perms::others_read);
  SeedShippedTables(from.path(), to.path());
  EXPECT_EQ(ReadBytes(to / "SCoPu.su"), "[wpn_CoP]\r\n");
  EXPECT_NE(fs::status(to / "SCoPu.su").permissions() & fs::perms::owner_write,
            fs::perms::none);
}

TEST(Paths, IsWritableDir) {
  TempDir dir;
  EXPECT_TRUE(IsWritableDir(dir.path()));
  EXPECT_FALSE(IsWritableDir(dir / "missing"));
}

}  // namespace
}  // namespace vigilog
