// Logs and copies signed before the per-player line lists existed: the files
// in data/old_format were written by the processor of that time (the public
// key beside them; the secret key was thrown away) and must keep verifying.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>

#include "operations.h"
#include "support/temp_dir.h"

namespace logproc {
namespace {

std::filesystem::path Fixture(const char* name) {
  return std::filesystem::path(VIGILOG_SOURCE_DIR) / "tests" / "signing" /
         "data" / "old_format" / name;
}

PublicKey FixtureKey() {
  if (sodium_init() < 0) std::abort();
  std::string error;
  const auto key = LoadPublicKey(Fixture("operator.pub"), &error);
  EXPECT_TRUE(key) << error;
  return key.value_or(PublicKey{});
}

TEST(OldFormat, OriginalAndCopyStillVerify) {
  const PublicKey key = FixtureKey();
  for (const char* name : {"original.log", "copy_dog.txt"}) {
    Failure failure;
    EXPECT_TRUE(VerifyLog(Fixture(name), key, failure))
        << name << ": " << failure.reason << " " << failure.detail;
  }
}

// Their copies cannot prove that they hold all of a player's lines: they
// verify, but never as complete.
TEST(OldFormat, CopiesVerifyWithoutClaimingCompleteness) {
  const PublicKey key = FixtureKey();
  Failure failure;
  Verified verified;
  ASSERT_TRUE(VerifyLog(Fixture("original.log"), key, failure, &verified));
  EXPECT_FALSE(verified.copy.is_copy);
  EXPECT_EQ(verified.stamp, "2011-05-06 07:08:09.123");
  ASSERT_TRUE(VerifyLog(Fixture("copy_dog.txt"), key, failure, &verified));
  EXPECT_TRUE(verified.copy.is_copy);
  EXPECT_FALSE(verified.copy.complete);
  EXPECT_EQ(verified.copy.lines, 4u);
  EXPECT_EQ(verified.copy.of, 9u);
}

// A copy of the old original is still written, for a nick of the log only,
// and is as unproven as its original allows.
TEST(OldFormat, NewCopyOfAnOldOriginal) {
  const PublicKey key = FixtureKey();
  vigilog::testing::TempDir dir("vigilog old format");
  Failure failure;
  CopyFacts made;
  ASSERT_TRUE(SaveSignedCopy(Fixture("original.log"), "Dog", dir / "dog.txt",
                             key, failure, &made))
      << failure.detail;
  EXPECT_FALSE(made.complete);
  EXPECT_EQ(made.lines, 4u);
  Verified verified;
  ASSERT_TRUE(VerifyLog(dir / "dog.txt", key, failure, &verified));
  EXPECT_FALSE(verified.copy.complete);
  EXPECT_FALSE(SaveSignedCopy(Fixture("original.log"), "killed by Dog",
                              dir / "picked.txt", key, failure));
  EXPECT_EQ(failure.reason, kNoSuchPlayer);
}

}  // namespace
}  // namespace logproc
