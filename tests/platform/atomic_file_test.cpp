// Atomic replacement: content, permissions, links, refusals, and the stamps
// that tell a replaced file from the one a reader cached.
#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <set>

#ifdef _WIN32
#include <windows.h>

#include <fstream>
#include <iterator>

#include "platform/paths.h"
#else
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

// Creating and then replacing must each leave exactly one entry in the folder, so no temporary
// file from either write stays behind.
TEST(ReplaceFileAtomically, CreatesAndReplacesWithoutLeavingTemporaries) {
  TempDir dir;
  const fs::path file = dir / "options.ini";
  std::string error;
  ASSERT_TRUE(ReplaceFileAtomically(file, "first", &error)) << error;
  EXPECT_EQ(ReadBytes(file), "first");
  // The explicit length 3 keeps the bytes after the NUL; built from the plain literal, the string
  // would stop at the NUL and hold only "a". This checks that the content is written by length,
  // not as a C string.
  ASSERT_TRUE(ReplaceFileAtomically(file, std::string("a\0b", 3), &error)) << error;
  EXPECT_EQ(ReadBytes(file), std::string("a\0b", 3));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

#ifdef _WIN32
// A file that another program holds open without sharing it (an editor, a
// virus scanner) cannot be replaced: the save fails and the file stays.
TEST(ReplaceFileAtomically, ALockedFileStaysAsItWas) {
  TempDir dir;
  const fs::path file = dir / "options.ini";
  WriteBytes(file, "keep me");
  // A share mode of 0 refuses every other open of the file while this handle lives, so the
  // replacement can neither open nor swap it.
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::string error;
  EXPECT_FALSE(ReplaceFileAtomically(file, "changed", &error));
  EXPECT_FALSE(error.empty());
  // The handle is closed before reading back, because ReadBytes needs to open the file, which the
  // share mode of 0 would refuse.
  CloseHandle(held);
  EXPECT_EQ(ReadBytes(file), "keep me");
  // Once the other program lets go, the next save works and leaves no
  // temporary file of the failed one behind.
  ASSERT_TRUE(ReplaceFileAtomically(file, "changed", &error)) << error;
  EXPECT_EQ(ReadBytes(file), "changed");
  std::string names;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    names += PathToUtf8(entry.path().filename()) + " ";
  // The loop adds a blank after each name, so this string means exactly one entry, the target
  // itself.
  EXPECT_EQ(names, "options.ini ");
}

// Cyrillic folder names (outside many ANSI code pages) and folders deeper
// than MAX_PATH: every name goes through the wide API.
TEST(ReplaceFileAtomically, CyrillicAndDeepFolders) {
  TempDir dir;
  fs::path deep = dir.path() / PathFromUtf8("Логи сервера");
  const fs::path cyrillic = deep;
  while (deep.native().size() < 300) deep /= PathFromUtf8("папка_с_длинным_именем");
  for (const fs::path& folder : {cyrillic, deep}) {
    std::error_code ec;
    // The folders are created through WindowsApiPath, which adds the long-path prefix only when
    // the path is too long (see the next test), so the deep folder can be made.
    fs::create_directories(WindowsApiPath(folder), ec);
    ASSERT_FALSE(ec) << ec.message();
    const fs::path file = folder / "options.ini";
    std::string error;
    // Two calls run in each folder: the first creates the file, the second replaces an existing
    // one.
    ASSERT_TRUE(ReplaceFileAtomically(file, "[options]\r\n", &error)) << error;
    ASSERT_TRUE(ReplaceFileAtomically(file, "[options]\r\nrecent=1\r\n", &error)) << error;
    std::ifstream in(fs::path(WindowsApiPath(file)), std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, "[options]\r\nrecent=1\r\n");
    EXPECT_TRUE(StampFile(file).exists);
  }
  std::error_code ec;
  // Removal also goes through the prefixed path so the folders past MAX_PATH are reached. Errors
  // land in ec instead of being thrown.
  fs::remove_all(fs::path(WindowsApiPath(dir.path())), ec);
}

TEST(WindowsApiPath, PrefixesOnlyWhatIsTooLong) {
  EXPECT_EQ(WindowsApiPath("C:/logs/server.log"), L"C:\\logs\\server.log");
  const std::wstring long_name(300, L'x');
  EXPECT_EQ(WindowsApiPath(L"C:\\logs\\" + long_name), L"\\\\?\\C:\\logs\\" + long_name);
  EXPECT_EQ(WindowsApiPath(L"\\\\server\\share\\" + long_name),
            L"\\\\?\\UNC\\server\\share\\" + long_name);
  EXPECT_EQ(WindowsApiPath(L"\\\\server\\share\\logs\\server.log"),
            L"\\\\server\\share\\logs\\server.log");
}
#else
// The replacement must carry over the old file's mode 0640 instead of the mode of a freshly
// created file.
TEST(ReplaceFileAtomically, KeepsPermissionBits) {
  TempDir dir;
  const fs::path file = dir / "t.su";
  WriteBytes(file, "old");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // A null error pointer is accepted when the caller wants no message.
  ASSERT_TRUE(ReplaceFileAtomically(file, "new", nullptr));
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The link is relative. Afterwards link.ini must still be a link and real.ini must hold the new
// bytes, so the write reaches the target and leaves the link in place.
TEST(ReplaceFileAtomically, FollowsASymbolicLink) {
  TempDir dir;
  WriteBytes(dir / "real.ini", "old");
  fs::create_symlink("real.ini", dir / "link.ini");
  ASSERT_TRUE(ReplaceFileAtomically(dir / "link.ini", "new", nullptr));
  EXPECT_TRUE(fs::is_symlink(dir / "link.ini"));
  EXPECT_EQ(ReadBytes(dir / "real.ini"), "new");
}

#endif

// With only read bits set, the save fails with a reason, keeps the old bytes and leaves one entry,
// so no temporary file remains after the refusal.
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

// A missing parent folder makes the call fail with a non-empty reason.
TEST(ReplaceFileAtomically, FailsWhereNoFolderExists) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(ReplaceFileAtomically(dir / "missing" / "x.ini", "x", &error));
  EXPECT_FALSE(error.empty());
}

// A temporary name is a dot, the exact file name (case counts, see .Options), a dot and exactly
// six letters or digits. Five or seven characters, a hyphen or dot inside the suffix, no leading
// dot, another base name or a word such as tmp all fail.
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
  // "..AbC019" has the shape of dot, empty name, dot, six characters, yet an empty file name
  // matches nothing.
  EXPECT_FALSE(detail::IsTemporaryNameFor("..AbC019", ""));
}

#ifndef _WIN32
// The two stale names are removed. A name that does not match stays. A symbolic link and a file
// under an exclusive flock stay even though their names match the pattern.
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
  // The survivors are the four kept names, the target and the link.
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert("options.ini");
  expected.insert(".options.ini.Link00");
  EXPECT_EQ(left, expected);
}
#endif

// The flag separates "absent" (true) from "present but unreadable", such as a folder (false). The
// last call shows that the flag argument can be left out.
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

// Both contents are 4 bytes, so the stamp must change on more than the size. Stamping twice with
// no write in between must give equal stamps.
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
