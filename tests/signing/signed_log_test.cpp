// The processor's guarantees: an untouched signed log verifies; any change
// of a line, a byte, the order, the stamp, the key or the trailer does not;
// a signed copy for one player verifies with the public key alone.
#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "operations.h"
#include "test_util.h"
#include "text/cp1251.h"

namespace logproc {
namespace {

using vigilog::testing::ReadBytes;
using vigilog::testing::SigningDir;
using vigilog::testing::WriteBytes;

const std::string kStamp = "2011-05-06 07:08:09.123";

struct KeyPair {
  PublicKey pk;
  SecretKey sk;
  KeyPair() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk.data(), sk.data());
  }
};

const std::string kLog =
    "'xrCore' build 3795, Apr 2 2010\r\n"
    "Raven connected\r\n"
    "Wolf_77 connected\r\n"
    "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
    "HIM=120.00 "
    "[hash:0123456789abcdef0123456789abcdef]\r\n"
    "~ Чат: Raven: привет\r\n"
    "Wolf_77 killed by Raven from mp_wpn_ak74 HT=1 HIT=0.40 AP=0.20 "
    "HIM=80.00\r\n"
    "Dog connected\r\n"
    "Dog killed by Raven from mp_wpn_ak74 HT=1 HIT=0.40 AP=0.20 HIM=80.00\r\n";

class SignedLog : public ::testing::Test {
 protected:
  SigningDir dir_;
  KeyPair key_;

  std::filesystem::path Sign(const std::string& text,
                             const std::string& name = "s.log") {
    WriteBytes(dir_ / "in.log", text);
    std::string error;
    EXPECT_TRUE(SignLog(dir_ / "in.log", dir_ / name, key_.sk, kStamp, &error))
        << error;
    return dir_ / name;
  }
  bool Verifies(const std::string& bytes, const PublicKey* key = nullptr) {
    WriteBytes(dir_ / "check.log", bytes);
    Failure failure;
    return VerifyLog(dir_ / "check.log", key ? *key : key_.pk, failure);
  }
};

TEST_F(SignedLog, HeaderLinesAndTrailerLayout) {
  const std::string signed_text = ReadBytes(Sign(kLog));
  const std::string header = "----- BEGIN STALKER LOG \\" + kStamp + "\r\n";
  ASSERT_TRUE(signed_text.starts_with(header + kLog));
  const std::string trailer = signed_text.substr(header.size() + kLog.size());
  EXPECT_EQ(trailer.size(), FinalLineSize());
  EXPECT_EQ(trailer.find_first_not_of("0123456789abcdef"), trailer.size() - 2);
  EXPECT_TRUE(Verifies(signed_text));
}

// Every trailer line is lower-case hex, so no line kind of the grammar (all
// of which need a blank, an upper-case letter or a letter past "f") matches.
TEST_F(SignedLog, TrailerLinesHoldOnlyLowerCaseHex) {
  Failure failure;
  ASSERT_TRUE(
      SaveSignedCopy(Sign(kLog), "Dog", dir_ / "copy.txt", key_.pk, failure));
  const std::string copy = ReadBytes(dir_ / "copy.txt");
  const std::size_t trailer_start =
      copy.find("Dog killed") +
      copy.substr(copy.find("Dog killed")).find('\n') + 1;
  std::string_view trailer(copy);
  trailer.remove_prefix(trailer_start);
  std::size_t lines = 0;
  while (!trailer.empty()) {
    const std::size_t end = trailer.find("\r\n");
    ASSERT_NE(end, std::string_view::npos);
    EXPECT_EQ(trailer.substr(0, end).find_first_not_of("0123456789abcdef"),
              std::string_view::npos);
    trailer.remove_prefix(end + 2);
    ++lines;
  }
  EXPECT_GT(lines, 1u);
}

TEST_F(SignedLog, EveryChangeBreaksTheSignature) {
  const std::string good = ReadBytes(Sign(kLog));
  const std::size_t body = good.find("Raven connected");
  const std::size_t final_at = good.size() - FinalLineSize();
  using Edit = std::function<void(std::string&)>;
  const std::pair<const char*, Edit> edits[] = {
      {"one byte of a line", [&](std::string& s) { s[body] = 'r'; }},
      {"a line end CR LF to LF",
       [&](std::string& s) { s.erase(s.find("\r\n", body), 1); }},
      {"a line inserted",
       [&](std::string& s) { s.insert(body, "Ghost connected\r\n"); }},
      {"a line removed",
       [&](std::string& s) {
         s.erase(body, std::string("Raven connected\r\n").size());
       }},
      {"two lines swapped",
       [&](std::string& s) {
         const std::string pair = "Raven connected\r\nWolf_77 connected\r\n";
         s.replace(body, pair.size(),
                   "Wolf_77 connected\r\nRaven connected\r\n");
       }},
      {"a line appended before the trailer",
       [&](std::string& s) { s.insert(final_at, "x\r\n"); }},
      {"a line appended after the trailer",
       [&](std::string& s) { s += "Raven connected\r\n"; }},
      {"the stamp", [&](std::string& s) { s[s.find("07:08")] = '1'; }},
      {"the header's line end",
       [&](std::string& s) { s.erase(s.find("\r\n"), 1); }},
      {"a byte-order mark added",
       [&](std::string& s) { s.insert(0, "\xEF\xBB\xBF"); }},
      {"the trailer truncated by one byte",
       [&](std::string& s) { s.pop_back(); }},
      {"the trailer truncated by a line end",
       [&](std::string& s) { s.resize(s.size() - 2); }},
      {"the trailer cut in half",
       [&](std::string& s) { s.resize(final_at + FinalLineSize() / 2); }},
      {"the trailer removed", [&](std::string& s) { s.resize(final_at); }},
      {"a signature digit",
       [&](std::string& s) {
         s[s.size() - 3] = s[s.size() - 3] == '0' ? '1' : '0';
       }},
      {"the line count",
       [&](std::string& s) {
         s[final_at + 18] = s[final_at + 18] == '0' ? '1' : '0';
       }},
      {"the content hash",
       [&](std::string& s) {
         s[final_at + 66] = s[final_at + 66] == '0' ? '1' : '0';
       }},
      {"the tree root",
       [&](std::string& s) {
         s[final_at + 130] = s[final_at + 130] == '0' ? '1' : '0';
       }},
      {"upper-case trailer",
       [&](std::string& s) {
         for (std::size_t i = final_at; i < s.size(); ++i)
           s[i] = static_cast<char>(std::toupper(s[i]));
       }},
  };
  for (const auto& [what, edit] : edits) {
    std::string bad = good;
    edit(bad);
    ASSERT_NE(bad, good) << what;
    EXPECT_FALSE(Verifies(bad)) << what;
  }
  EXPECT_TRUE(Verifies(good));
}

TEST_F(SignedLog, AnotherKeyFailsWithItsOwnReason) {
  const std::filesystem::path signed_path = Sign(kLog);
  KeyPair other;
  Failure failure;
  EXPECT_FALSE(VerifyLog(signed_path, other.pk, failure));
  EXPECT_EQ(failure.reason, "signed with another key");
}

TEST_F(SignedLog, FailureReasonsNeverSayOk) {
  WriteBytes(dir_ / "plain Ok!.log", kLog);
  Failure failure;
  EXPECT_FALSE(VerifyLog(dir_ / "plain Ok!.log", key_.pk, failure));
  EXPECT_EQ(failure.reason, "not a signed log");
  EXPECT_EQ(failure.reason.find("Ok!"), std::string::npos);
}

TEST_F(SignedLog, OddLogsSignAndVerify) {
  const std::string logs[] = {
      "",                                 // empty
      "no line end at the end",           // gets one
      "a\rb\nc\r\nd",                     // all three line ends
      "\xEF\xBB\xBFRaven connected\r\n",  // UTF-8 with byte-order mark
      std::string(3 << 20, 'x') +
          "\r\nshort\r\n",  // a line longer than a read block
  };
  for (const std::string& log : logs) {
    const std::string signed_text = ReadBytes(Sign(log));
    EXPECT_TRUE(Verifies(signed_text)) << log.substr(0, 30);
  }
  const std::string bom = ReadBytes(Sign("\xEF\xBB\xBFRaven connected\r\n"));
  EXPECT_TRUE(bom.starts_with("\xEF\xBB\xBF----- BEGIN STALKER LOG \\"));
  EXPECT_TRUE(ReadBytes(Sign("x")).find("\\" + kStamp + "\r\nx\r\n") !=
              std::string::npos);
  EXPECT_TRUE(ReadBytes(Sign("x\n")).find("\\" + kStamp + "\nx\n") !=
              std::string::npos);
}

TEST_F(SignedLog, LinesAcrossReadBlocksKeepTheirEnds) {
  // Lines of many lengths put CR, LF and CR LF on every side of the 1 MiB
  // read blocks; the copy rebuilds the tree from the same lines the signing
  // saw, and a change deep inside still shows in both checks.
  std::string log;
  for (int i = 0; log.size() < (5u << 20); ++i) {
    log += (i % 1000 == 7 ? "Dog " : "") +
           std::string(static_cast<std::size_t>(i % 977), 'a' + i % 26);
    log += (i % 3 == 0) ? "\r\n" : (i % 3 == 1) ? "\n" : "\r";
  }
  const std::string good = ReadBytes(Sign(log));
  EXPECT_TRUE(Verifies(good));
  Failure failure;
  ASSERT_TRUE(SaveSignedCopy(dir_ / "s.log", "Dog", dir_ / "copy.txt", key_.pk,
                             failure))
      << failure.detail;
  EXPECT_TRUE(Verifies(ReadBytes(dir_ / "copy.txt")));
  const std::size_t mib = std::size_t{1} << 20;
  for (std::size_t at : {mib, mib - 1, 3 * mib + 1}) {
    std::string bad = good;
    bad[at] = bad[at] == '\r' ? '\n' : '\r';
    EXPECT_FALSE(Verifies(bad)) << at;
    EXPECT_FALSE(SaveSignedCopy(dir_ / "check.log", "Dog",
                                dir_ / "bad copy.txt", key_.pk, failure))
        << at;
  }
}

TEST_F(SignedLog, RefusesWhatItCannotSignFaithfully) {
  std::string error;
  WriteBytes(dir_ / "u16.log", std::string("\xFF\xFE"
                                          "a\0\r\0\n\0",
                                          8));
  EXPECT_FALSE(
      SignLog(dir_ / "u16.log", dir_ / "o.log", key_.sk, kStamp, &error));
  const std::filesystem::path once = Sign(kLog);
  EXPECT_FALSE(SignLog(once, dir_ / "twice.log", key_.sk, kStamp, &error));
  EXPECT_FALSE(SignLog(dir_ / "in.log", dir_ / "o.log", key_.sk,
                       "2011-05-06 07:08:09", &error));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "o.log"));
}

class SignedCopy : public SignedLog {
 protected:
  std::string Copy(const std::filesystem::path& from, const std::string& nick,
                   const std::string& name = "copy.txt") {
    Failure failure;
    EXPECT_TRUE(SaveSignedCopy(from, nick, dir_ / name, key_.pk, failure))
        << failure.detail;
    return ReadBytes(dir_ / name);
  }
};

TEST_F(SignedCopy, KeepsHeaderBuildLinesAndTheNicksLinesAndVerifies) {
  const std::filesystem::path original = Sign(kLog);
  const std::string copy = Copy(original, "Dog");
  EXPECT_TRUE(copy.starts_with("----- BEGIN STALKER LOG \\" + kStamp +
                               "\r\n"
                               "'xrCore' build 3795, Apr 2 2010\r\n"
                               "Dog connected\r\n"
                               "Dog killed by Raven from mp_wpn_ak74 HT=1 "
                               "HIT=0.40 AP=0.20 HIM=80.00\r\n"));
  EXPECT_EQ(copy.find("Wolf_77"), std::string::npos);
  EXPECT_TRUE(Verifies(copy));
}

TEST_F(SignedCopy, EveryKeepPatternVerifies) {
  const std::filesystem::path original = Sign(kLog);
  for (const std::string nick :
       {"Raven", "Wolf_77", "Dog", "nobody", "", "connected", "Чат"}) {
    EXPECT_TRUE(Verifies(Copy(original, nick))) << nick;
  }
  // A long log with sparse kept lines exercises blocks of several heights.
  std::string big;
  for (int i = 0; i < 5000; ++i)
    big += (i % 397 == 5 ? "Dog line " : "other line ") + std::to_string(i) +
           "\r\n";
  const std::string copy = Copy(Sign(big, "big.log"), "Dog");
  EXPECT_TRUE(Verifies(copy));
  EXPECT_LT(copy.size(), 16000u);  // the original is about 80 KB
}

TEST_F(SignedCopy, CopyOfACopyVerifies) {
  const std::filesystem::path original = Sign(kLog);
  Copy(original, "Raven", "raven.txt");
  const std::string dog = Copy(dir_ / "raven.txt", "Dog", "dog.txt");
  EXPECT_TRUE(Verifies(dog));
  EXPECT_NE(dog.find("Dog killed by Raven"), std::string::npos);
  EXPECT_EQ(dog.find("Dog connected"),
            std::string::npos);  // not in the Raven copy
}

TEST_F(SignedCopy, ChangesToACopyBreakIt) {
  const std::string good = Copy(Sign(kLog), "Dog");
  const std::size_t kept = good.find("Dog connected");
  const std::size_t proofs =
      good.find("\r\n", good.find("HIM=80.00", good.find("Dog killed"))) + 2;
  using Edit = std::function<void(std::string&)>;
  const std::pair<const char*, Edit> edits[] = {
      {"a kept line changed", [&](std::string& s) { s[kept] = 'F'; }},
      {"a kept line removed",
       [&](std::string& s) {
         s.erase(kept, std::string("Dog connected\r\n").size());
       }},
      {"a line added",
       [&](std::string& s) { s.insert(kept, "Raven connected\r\n"); }},
      {"a proof hash changed",
       [&](std::string& s) {
         s[proofs + 20] = s[proofs + 20] == 'a' ? 'b' : 'a';
       }},
      {"a proof line dropped",
       [&](std::string& s) {
         s.erase(proofs, s.find("\r\n", proofs) + 2 - proofs);
       }},
      {"the tree root",
       [&](std::string& s) {
         const std::size_t at = s.size() - FinalLineSize() + 130;
         s[at] = s[at] == '0' ? '1' : '0';
       }},
      {"the content hash",
       [&](std::string& s) {
         const std::size_t at = s.size() - FinalLineSize() + 66;
         s[at] = s[at] == '0' ? '1' : '0';
       }},
  };
  for (const auto& [what, edit] : edits) {
    std::string bad = good;
    edit(bad);
    EXPECT_FALSE(Verifies(bad)) << what;
  }
}

TEST_F(SignedCopy, TamperedOriginalGivesNoCopy) {
  const std::filesystem::path original = Sign(kLog);
  std::string bad = ReadBytes(original);
  bad[bad.find("Dog connected")] = 'F';
  WriteBytes(dir_ / "bad.log", bad);
  WriteBytes(dir_ / "copy.txt", "previous content");
  Failure failure;
  EXPECT_FALSE(SaveSignedCopy(dir_ / "bad.log", "Dog", dir_ / "copy.txt",
                              key_.pk, failure));
  EXPECT_EQ(ReadBytes(dir_ / "copy.txt"), "previous content");
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_FALSE(entry.path().extension() == ".tmp") << entry.path();
}

TEST_F(SignedCopy, NickIsMatchedInTheLogsOwnEncoding) {
  const std::string cp1251_log =
      vigilog::Utf8ToCp1251("Волк connected\r\nRaven connected\r\n");
  const std::string copy = Copy(Sign(cp1251_log), "Волк");
  EXPECT_NE(copy.find(vigilog::Utf8ToCp1251("Волк connected")),
            std::string::npos);
  EXPECT_EQ(copy.find("Raven"), std::string::npos);
  EXPECT_TRUE(KeepInCopy("x\r\n", std::string("x")));
  EXPECT_FALSE(KeepInCopy("x\r\n", std::nullopt));
  EXPECT_TRUE(KeepInCopy("'xrCore' build 3312\r\n", std::nullopt));
  EXPECT_FALSE(
      KeepInCopy("Raven\r\n", std::string("\r")));  // never by its line end
}

}  // namespace
}  // namespace logproc
