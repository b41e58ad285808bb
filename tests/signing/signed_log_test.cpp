// The processor's guarantees: an untouched signed log verifies; any change
// of a line, a byte, the order, the stamp, the key or the trailer does not;
// a signed copy for one player verifies with the public key alone.
#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "file_replace.h"
#include "nick_roster.h"
#include "operations.h"
#include "test_util.h"
#include "text/cp1251.h"

namespace logproc {
namespace {

using vigilog::testing::ReadBytes;
using vigilog::testing::SigningDir;
using vigilog::testing::WriteBytes;

// Stamp with milliseconds. A stamp without them is refused further down.
const std::string kStamp = "2011-05-06 07:08:09.123";

// Each instance makes a new random signing pair, so a second KeyPair gives a different key.
// sodium_init must succeed before any other libsodium call.
struct KeyPair {
  PublicKey pk;
  SecretKey sk;
  KeyPair() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk.data(), sk.data());
  }
};

// Eight lines, numbered 1 to 8 in the signed file, where index 0 is the header. They mix connect,
// kill and chat lines, one kill line with a hash field, and Cyrillic text.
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

  // Writes the text to in.log and signs it into name. A failed signing marks the test failed with
  // the error but still returns the path.
  std::filesystem::path Sign(const std::string& text,
                             const std::string& name = "s.log") {
    WriteBytes(dir_ / "in.log", text);
    std::string error;
    EXPECT_TRUE(SignLog(dir_ / "in.log", dir_ / name, key_.sk, kStamp, &error))
        << error;
    return dir_ / name;
  }
  // Writes the bytes to check.log, overwriting earlier ones, and verifies them with the fixture's
  // key unless another key is given. The failure details are dropped.
  bool Verifies(const std::string& bytes, const PublicKey* key = nullptr) {
    WriteBytes(dir_ / "check.log", bytes);
    Failure failure;
    return VerifyLog(dir_ / "check.log", key ? *key : key_.pk, failure);
  }
};

TEST_F(SignedLog, HeaderLinesAndTrailerLayout) {
  const std::string signed_text = ReadBytes(Sign(kLog));
  // Layout: the header marker, a backslash, the stamp and CR LF. Then come the log's bytes
  // unchanged, then a final line of exactly FinalLineSize bytes.
  const std::string header = "----- BEGIN STALKER LOG \\" + kStamp + "\r\n";
  ASSERT_TRUE(signed_text.starts_with(header + kLog));
  const std::string trailer = signed_text.substr(header.size() + kLog.size());
  EXPECT_EQ(trailer.size(), FinalLineSize());
  // The first non-hex byte is at size minus 2, the CR of the closing CR LF, so the whole trailer
  // before it is lowercase hex.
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
  // The last line of kLog starts with "Dog killed". The proof lines begin just past its LF.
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
  // More than one line: the proof lines as well as the final line.
  EXPECT_GT(lines, 1u);
}

TEST_F(SignedLog, EveryChangeBreaksTheSignature) {
  const std::string good = ReadBytes(Sign(kLog));
  // Offset of the second log line, the first after the build line. Most edits below work there.
  const std::size_t body = good.find("Raven connected");
  // Offset where the final line starts; the trailer edits index from it.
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
         // size minus 3 is the last hex digit before the closing CR LF.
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
         // Only the trailer is upper-cased, so hex letters become A to F while the content is
         // unchanged.
         for (std::size_t i = final_at; i < s.size(); ++i)
           s[i] = static_cast<char>(std::toupper(s[i]));
       }},
  };
  for (const auto& [what, edit] : edits) {
    std::string bad = good;
    edit(bad);
    // Guards against an edit that leaves the text as it was and would pass as a detected change.
    ASSERT_NE(bad, good) << what;
    EXPECT_FALSE(Verifies(bad)) << what;
  }
  // The untouched text still verifies, so the rejections above are not Verifies failing on
  // everything.
  EXPECT_TRUE(Verifies(good));
}

TEST_F(SignedLog, AnotherKeyFailsWithItsOwnReason) {
  const std::filesystem::path signed_path = Sign(kLog);
  KeyPair other;
  Failure failure;
  // A valid signature under a different key gets its own reason, distinct from tampering.
  EXPECT_FALSE(VerifyLog(signed_path, other.pk, failure));
  EXPECT_EQ(failure.reason, "signed with another key");
}

// The file name contains the success text, and the reason must not echo it.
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
  // A byte-order mark stays first, and the header is placed after it.
  const std::string bom = ReadBytes(Sign("\xEF\xBB\xBFRaven connected\r\n"));
  EXPECT_TRUE(bom.starts_with("\xEF\xBB\xBF----- BEGIN STALKER LOG \\"));
  // A last line without an end gets CR LF. The header takes the log's own line-end style: LF for a
  // log that uses LF.
  EXPECT_TRUE(ReadBytes(Sign("x")).find("\\" + kStamp + "\r\nx\r\n") !=
              std::string::npos);
  EXPECT_TRUE(ReadBytes(Sign("x\n")).find("\\" + kStamp + "\nx\n") !=
              std::string::npos);
}

TEST_F(SignedLog, LinesAcrossReadBlocksKeepTheirEnds) {
  // Lines of many lengths put CR, LF and CR LF on every side of the 1 MiB
  // read blocks; the copy rebuilds the tree from the same lines the signing
  // saw, and a change deep inside still shows in both checks.
  std::string log = "Dog connected\r\n";
  // Lengths cycle from 0 to 976 and the ends cycle through CR LF, LF and CR until the log passes 5
  // MiB. One line in every 1000, from index 7, begins with the kept nick.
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
  // Offsets at and beside 1 MiB boundaries. The byte is flipped to CR, or to LF if it was CR, so
  // line boundaries move.
  for (std::size_t at : {mib, mib - 1, 3 * mib + 1}) {
    std::string bad = good;
    bad[at] = bad[at] == '\r' ? '\n' : '\r';
    EXPECT_FALSE(Verifies(bad)) << at;
    // check.log holds the bad text, because Verifies just wrote it there; the copy must refuse it
    // too.
    EXPECT_FALSE(SaveSignedCopy(dir_ / "check.log", "Dog",
                                dir_ / "bad copy.txt", key_.pk, failure))
        << at;
  }
}

TEST_F(SignedLog, RefusesWhatItCannotSignFaithfully) {
  std::string error;
  // The FF FE mark announces UTF-16, which the signer refuses.
  WriteBytes(dir_ / "u16.log", std::string("\xFF\xFE"
                                           "a\0\r\0\n\0",
                                           8));
  EXPECT_FALSE(
      SignLog(dir_ / "u16.log", dir_ / "o.log", key_.sk, kStamp, &error));
  const std::filesystem::path once = Sign(kLog);
  // An already signed file is refused, so no second header is stacked on the first.
  EXPECT_FALSE(SignLog(once, dir_ / "twice.log", key_.sk, kStamp, &error));
  // A stamp without milliseconds is refused. in.log is still the plain log left by the last Sign
  // call.
  EXPECT_FALSE(SignLog(dir_ / "in.log", dir_ / "o.log", key_.sk,
                       "2011-05-06 07:08:09", &error));
  // None of the three refusals leaves an output file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "o.log"));
}

class SignedCopy : public SignedLog {
 protected:
  // Saves a copy for nick into name, marks the test failed on error and returns the copy's bytes.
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
  // The copy keeps the header and build line, then only the lines naming the nick, in their
  // original order.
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
  for (const std::string nick : {"Raven", "Wolf_77", "Dog"}) {
    EXPECT_TRUE(Verifies(Copy(original, nick))) << nick;
  }
  // A long log with sparse kept lines exercises blocks of several heights.
  std::string big = "Dog connected\r\n";
  for (int i = 0; i < 5000; ++i)
    big += (i % 397 == 5 ? "Dog line " : "other line ") + std::to_string(i) +
           "\r\n";
  const std::string copy = Copy(Sign(big, "big.log"), "Dog");
  EXPECT_TRUE(Verifies(copy));
  // The copy stays small because the dropped lines are carried as gap proofs rather than as text.
  EXPECT_LT(copy.size(), 16000u);  // the original is about 80 KB
}

TEST_F(SignedCopy, CopyOfACopyOnlyForItsOwnPlayer) {
  const std::filesystem::path original = Sign(kLog);
  const std::string raven = Copy(original, "Raven", "raven.txt");
  // A copy of a copy for the same nick is byte-identical.
  EXPECT_EQ(Copy(dir_ / "raven.txt", "Raven", "again.txt"), raven);
  // Raven's copy lacks "Dog connected": a Dog copy made of it would be cut
  // down.
  Failure failure;
  EXPECT_FALSE(SaveSignedCopy(dir_ / "raven.txt", "Dog", dir_ / "dog.txt",
                              key_.pk, failure));
  // The copy lacks lines of another nick, so it cannot prove their set complete and is refused as
  // having no such player.
  EXPECT_EQ(failure.reason, kNoSuchPlayer);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "dog.txt"));
}

TEST_F(SignedCopy, ChangesToACopyBreakIt) {
  const std::string good = Copy(Sign(kLog), "Dog");
  const std::size_t kept = good.find("Dog connected");
  // Start of the proof lines, just past the last kept line.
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
         // Flips one hex digit inside the first proof line.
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
  // An existing target must survive a failed copy unchanged, with no temporary file left behind.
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
  // Without a nick only the build line is kept, and a nick equal to a line-end byte does not
  // match.
  EXPECT_TRUE(KeepInCopy("x\r\n", std::string("x")));
  EXPECT_FALSE(KeepInCopy("x\r\n", std::nullopt));
  EXPECT_TRUE(KeepInCopy("'xrCore' build 3312\r\n", std::nullopt));
  EXPECT_FALSE(
      KeepInCopy("Raven\r\n", std::string("\r")));  // never by its line end
}

// A copy must prove that it holds every line of its player. Each forgery
// below is what anyone can write without the secret key: any set of the
// original's lines with correct gap proofs, with or without the player
// proof line of a genuine copy.
class CompleteCopy : public SignedCopy {
 protected:
  using Keep = std::function<bool(std::uint64_t index, std::string_view line)>;

  // Reads the signed original piece by piece. It keeps the header and every line keep accepts, and
  // before each kept line it emits a proof of the gap since the previous one. The gap is fed the
  // height and hash of every skipped piece. Then come the gap up to the leaf count and the given
  // player line. The final line is the original's, marked as a copy with the new proof length, so
  // its signature needs no secret key.
  std::string Forge(const std::filesystem::path& original, const Keep& keep,
                    const std::string& player_line) {
    SignedLogReader reader;
    Failure failure;
    EXPECT_TRUE(reader.Open(original, key_.pk, failure)) << failure.detail;
    std::string lines, proofs;
    // The first gap starts at index 1, right after the header.
    TreeBuilder gap(1);
    SignedLogReader::Piece piece;
    while (reader.Next(piece)) {
      if (piece.is_line &&
          (piece.index == 0 || keep(piece.index, piece.line))) {
        if (piece.index != 0) proofs += EncodeProofLine(piece.index, gap);
        lines += piece.line;
        // The next gap starts just after the kept line.
        gap.Reset(piece.index + 1);
      } else {
        gap.Push(piece.height, piece.hash);
      }
    }
    proofs += EncodeProofLine(reader.Final().leaf_count, gap);
    proofs += player_line;
    FinalLine final_line = reader.Final();
    final_line.kind = SignedKind::kCopy;
    final_line.proof_bytes = proofs.size();
    return lines + proofs + EncodeFinalLine(final_line);
  }

  // The player proof line of a genuine copy: the one before the final line.
  static std::string PlayerLine(const std::string& copy) {
    const std::size_t end = copy.size() - FinalLineSize();
    // Searching back from end minus 3 skips the CR LF that ends the player line itself and finds
    // the end of the line before it.
    const std::size_t start = copy.rfind("\r\n", end - 3) + 2;
    return copy.substr(start, end - start);
  }

  static Keep Containing(std::vector<std::string> texts) {
    // Keeps a line if it contains any of the texts.
    return [texts](std::uint64_t, std::string_view line) {
      for (const std::string& t : texts)
        if (line.find(t) != std::string_view::npos) return true;
      return false;
    };
  }
};

TEST_F(CompleteCopy, CopiesThatLeaveLinesOutOrAddSomeAreRejected) {
  const std::filesystem::path original = Sign(kLog);
  const std::string dog = Copy(original, "Dog", "dog.txt");
  const std::string raven = Copy(original, "Raven", "raven.txt");
  ASSERT_TRUE(Verifies(dog));
  const std::string dog_line = PlayerLine(dog);
  const std::string raven_line = PlayerLine(raven);
  // The genuine kept set, rebuilt: the forging itself is sound.
  ASSERT_EQ(Forge(original, Containing({"Dog", "'xrCore' build"}), dog_line),
            dog);
  const std::uint64_t dog_connected = 7;  // its line number in the original
  const struct {
    const char* what;
    Keep keep;
    std::string player_line;
  } forgeries[] = {
      {"one line dropped",
       [&](std::uint64_t i, std::string_view l) {
         // The genuine set minus one line.
         return i != dog_connected && Containing({"Dog", "'xrCore'"})(i, l);
       },
       dog_line},
      {"header only", [](std::uint64_t, std::string_view) { return false; },
       dog_line},
      {"header only, no player line",
       [](std::uint64_t, std::string_view) { return false; }, ""},
      {"two copies merged, as Dog's", Containing({"Dog", "Raven", "'xrCore'"}),
       dog_line},
      {"two copies merged, as Raven's",
       Containing({"Dog", "Raven", "'xrCore'"}), raven_line},
      {"cherry-picked by a substring", Containing({"killed by Dog"}), dog_line},
      {"cherry-picked, no player line", Containing({"killed by Raven"}), ""},
      {"Dog's lines as Raven's", Containing({"Dog", "'xrCore'"}), raven_line},
      {"the genuine lines without the player line",
       Containing({"Dog", "'xrCore'"}), ""},
      {"a line added", Containing({"Dog", "'xrCore'", "Wolf_77 connected"}),
       dog_line},
  };
  for (const auto& f : forgeries) {
    const std::string forged = Forge(original, f.keep, f.player_line);
    EXPECT_FALSE(Verifies(forged)) << f.what;
  }
}

TEST_F(CompleteCopy, AChangedPlayerLineIsRejected) {
  const std::string dog = Copy(Sign(kLog), "Dog");
  const std::size_t line =
      dog.size() - FinalLineSize() - PlayerLine(dog).size();
  // The nick's bytes sit after the tag and the length; the proof hashes end
  // the line.
  for (const std::size_t at :
       {line + 2 * 16 + 1, dog.size() - FinalLineSize() - 5}) {
    std::string bad = dog;
    bad[at] = bad[at] == '0' ? '1' : '0';
    EXPECT_FALSE(Verifies(bad)) << at;
  }
  std::string doubled = dog;
  // The same player line twice before the final line.
  doubled.insert(dog.size() - FinalLineSize(), PlayerLine(dog));
  EXPECT_FALSE(Verifies(doubled));
}

TEST_F(CompleteCopy, VerificationNamesThePlayerAndTheCounts) {
  const std::filesystem::path original = Sign(kLog);
  Verified verified;
  Failure failure;
  ASSERT_TRUE(VerifyLog(original, key_.pk, failure, &verified));
  EXPECT_FALSE(verified.copy.is_copy);
  EXPECT_EQ(verified.stamp, kStamp);
  // A first copy is saved and then overwritten by the call that also returns the facts.
  Copy(original, "Wolf_77");
  CopyFacts made;
  ASSERT_TRUE(SaveSignedCopy(original, "Wolf_77", dir_ / "copy.txt", key_.pk,
                             failure, &made));
  ASSERT_TRUE(VerifyLog(dir_ / "copy.txt", key_.pk, failure, &verified));
  EXPECT_TRUE(verified.copy.is_copy);
  EXPECT_TRUE(verified.copy.complete);
  EXPECT_EQ(verified.copy.nick, "Wolf_77");
  // Four of kLog's eight lines, the same eight verified.copy.of reports.
  EXPECT_EQ(verified.copy.lines, 4u);  // build, connect and two kills
  EXPECT_EQ(verified.copy.of, 8u);
  EXPECT_TRUE(made.complete);
  EXPECT_EQ(made.nick, "Wolf_77");
  EXPECT_EQ(made.lines, 4u);
  EXPECT_EQ(made.of, 8u);
}

TEST_F(CompleteCopy, TextsThatAreNoNickAreRefused) {
  const std::filesystem::path original = Sign(kLog);
  // Substrings of lines and of nicks, a line kind, chat, nothing.
  for (const std::string text :
       {"killed by Dog", "Do", "Raven ", "connected", "Чат", "", "nobody"}) {
    Failure failure;
    EXPECT_FALSE(
        SaveSignedCopy(original, text, dir_ / "copy.txt", key_.pk, failure))
        << text;
    EXPECT_EQ(failure.reason, kNoSuchPlayer) << text;
    EXPECT_FALSE(std::filesystem::exists(dir_ / "copy.txt")) << text;
  }
}

// Nicks are the loading pass's, whatever the line kind that names them, and
// read in the encoding the loading pass gives the file.
TEST_F(CompleteCopy, NicksOfEveryKindAndEncoding) {
  const std::string kills =
      "'xrCore' build 3967, Jan 5 2010\r\n"
      "(name: Ghost), (session id: 12), ip: 10.0.0.1, ping: 40\r\n"
      "Волк killed by Лис from mp_wpn_ak74 HT=1 HIT=0.40 AP=0.20 HIM=80.00\r\n"
      "Лис connected\r\n";
  const struct {
    const char* what;
    std::string log;
    std::string nick;
    std::uint64_t lines;
  } cases[] = {
      {"UTF-8 without a mark", kills, "Лис", 3},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + kills, "Волк", 2},
      {"Windows-1251", vigilog::Utf8ToCp1251(kills), "Лис", 3},
      {"a session line", kills, "Ghost", 2},
  };
  for (const auto& c : cases) {
    const std::filesystem::path original = Sign(c.log, "enc.log");
    CopyFacts made;
    Failure failure;
    ASSERT_TRUE(SaveSignedCopy(original, c.nick, dir_ / "copy.txt", key_.pk,
                               failure, &made))
        << c.what << ": " << failure.detail;
    EXPECT_EQ(made.lines, c.lines) << c.what;
    Verified verified;
    EXPECT_TRUE(VerifyLog(dir_ / "copy.txt", key_.pk, failure, &verified))
        << c.what;
    EXPECT_TRUE(verified.copy.complete) << c.what;
    EXPECT_EQ(verified.copy.nick, c.nick) << c.what;
  }
}

TEST_F(CompleteCopy, ReportNicksCannotPassForMarkers) {
  // Letters, digits and underscore stay as they are. Colon, blank, bang, CR, LF and each non-ASCII
  // byte become %XX, so a nick printed in a report cannot form a marker line such as the success
  // text.
  EXPECT_EQ(PercentEncode("Wolf_77"), "Wolf_77");
  EXPECT_EQ(PercentEncode("Verification: Ok!\r\n"),
            "Verification%3A%20Ok%21%0D%0A");
  EXPECT_EQ(PercentEncode("Лис"), "%D0%9B%D0%B8%D1%81");
}

// What the processor writes must never destroy what it reads, nor loosen a
// file's permissions, nor replace a file the user made read-only.
class FileSafety : public SignedCopy {
 protected:
  // Permission bits only, without file type.
  static std::filesystem::perms Mode(const std::filesystem::path& p) {
    return std::filesystem::status(p).permissions() &
           std::filesystem::perms::mask;
  }
  // True when no .tmp file is left in the test folder.
  bool NoTemporaryFiles() const {
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.path().extension() == ".tmp") return false;
    return true;
  }
};

TEST_F(FileSafety, ACopyOntoItsOwnLogIsRefused) {
  namespace fs = std::filesystem;
  const fs::path original = Sign(kLog);
  const std::string signed_text = ReadBytes(original);
  fs::create_hard_link(original, dir_ / "hard.log");
  fs::create_symlink(original, dir_ / "soft.log");
  // The same path, the path through ".", a hard link and a symbolic link all reach the original,
  // and each must be refused with the original unchanged.
  for (const fs::path& target :
       {original, dir_ / "." / "s.log", dir_ / "hard.log", dir_ / "soft.log"}) {
    Failure failure;
    EXPECT_FALSE(SaveSignedCopy(original, "Dog", target, key_.pk, failure))
        << target;
    EXPECT_EQ(ReadBytes(original), signed_text) << target;
  }
  EXPECT_TRUE(NoTemporaryFiles());
}

TEST_F(FileSafety, ReplacingKeepsPermissionsAndRefusesReadOnlyFiles) {
  namespace fs = std::filesystem;
  using fs::perms;
  std::string error;
  for (const perms mode :
       {perms::owner_read | perms::owner_write,
        perms::owner_read | perms::owner_write | perms::group_read}) {
    WriteBytes(dir_ / "in place.log", kLog);
    fs::permissions(dir_ / "in place.log", mode);
    // Signing onto its own input replaces the file and must keep its mode, for both modes tried.
    ASSERT_TRUE(SignLog(dir_ / "in place.log", dir_ / "in place.log", key_.sk,
                        kStamp, &error))
        << error;
    EXPECT_EQ(Mode(dir_ / "in place.log"), mode);
    EXPECT_TRUE(Verifies(ReadBytes(dir_ / "in place.log")));

    WriteBytes(dir_ / "copy.txt", "an older copy");
    fs::permissions(dir_ / "copy.txt", mode);
    Failure failure;
    // Replacing an older copy keeps that copy's mode.
    ASSERT_TRUE(SaveSignedCopy(dir_ / "in place.log", "Dog", dir_ / "copy.txt",
                               key_.pk, failure));
    EXPECT_EQ(Mode(dir_ / "copy.txt"), mode);
  }

  WriteBytes(dir_ / "read-only.log", kLog);
  fs::permissions(dir_ / "read-only.log",
                  perms::owner_read | perms::group_read);
  // A file without write permission is refused, and the error says read-only.
  EXPECT_FALSE(SignLog(dir_ / "read-only.log", dir_ / "read-only.log", key_.sk,
                       kStamp, &error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(dir_ / "read-only.log"), kLog);

  const fs::path original = Sign(kLog);
  WriteBytes(dir_ / "kept.txt", "keep me");
  // A read-only copy target is left as it was.
  fs::permissions(dir_ / "kept.txt", perms::owner_read);
  Failure failure;
  EXPECT_FALSE(
      SaveSignedCopy(original, "Dog", dir_ / "kept.txt", key_.pk, failure));
  EXPECT_EQ(ReadBytes(dir_ / "kept.txt"), "keep me");
  EXPECT_TRUE(NoTemporaryFiles());
}

// Runs that were killed leave their temporary files; the next run that
// writes the same file removes them, but never one that a run still writes.
TEST_F(FileSafety, TheNextRunRemovesStaleTemporariesButNotHeldOnes) {
  // Names of the form dot, target name, digits, .tmp for the two targets written below. The others
  // break that form or name another target.
  const std::string stale[] = {".s.log.12345.tmp", ".copy.txt.4242.tmp"};
  const std::string others[] = {".s.log.abc.tmp", "s.log.123.tmp",
                                ".s.log.123.tmp.keep", ".other.log.1.tmp"};
  for (const std::string& name : stale) WriteBytes(dir_ / name, "left over");
  for (const std::string& name : others) WriteBytes(dir_ / name, "not ours");
  WriteBytes(dir_ / ".s.log.777.tmp", "still written");
  InUseMark held;
  // Marked as in use, so it must survive as a file still being written.
  ASSERT_TRUE(held.Mark(dir_ / ".s.log.777.tmp"));

  // Signing writes s.log and the copy writes copy.txt, so both targets' stale names are in scope.
  Copy(Sign(kLog), "Dog");
  for (const std::string& name : stale)
    EXPECT_FALSE(std::filesystem::exists(dir_ / name)) << name;
  for (const std::string& name : others)
    EXPECT_TRUE(std::filesystem::exists(dir_ / name)) << name;
  EXPECT_TRUE(std::filesystem::exists(dir_ / ".s.log.777.tmp"));
  held.Release();

  const struct {
    const char* name;
    bool ours;
  } names[] = {{".s.log.1.tmp", true},   {".s.log.1234567890.tmp", true},
               {".s.log..tmp", false},   {".s.log.1x.tmp", false},
               {"s.log.1.tmp", false},   {".s.log.1.tmp~", false},
               {".s.logg.1.tmp", false}, {".s.log", false}};
  // At least one digit is needed, only digits, and the target name must match exactly with nothing
  // after .tmp.
  for (const auto& n : names)
    EXPECT_EQ(IsTemporaryNameFor(n.name, "s.log"), n.ours) << n.name;
}

// The header check reads no further into line 1 than a header can reach: a
// file of 64 GiB without a line end (a sparse file, no disk used) is judged
// at once, with or without a signature line at its end.
TEST_F(FileSafety, TheHeaderCheckReadsOnlyTheStartOfLine1) {
  const std::string signed_text = ReadBytes(Sign(kLog));
  const std::string final_line =
      signed_text.substr(signed_text.size() - FinalLineSize());
  // 64 GiB of length after a one-byte start, with no line end anywhere.
  const std::uintmax_t huge = std::uintmax_t{64} << 30;
  for (const bool with_trailer : {false, true}) {
    const std::filesystem::path p = dir_ / "huge.log";
    WriteBytes(p, "x");
    // Linux makes this a sparse file on any free space; Wine refuses a file
    // longer than the free space of its disk.
    std::error_code ec;
    std::filesystem::resize_file(p, huge, ec);
    if (ec) GTEST_SKIP() << "no room for a sparse 64 GiB file: " << ec.message();
    if (with_trailer) {
      // The genuine final line is appended after the sparse range, so only the header check can
      // reject the file.
      std::ofstream out(p, std::ios::binary | std::ios::app);
      out << final_line;
    }
    Failure failure;
    EXPECT_FALSE(VerifyLog(p, key_.pk, failure));
    EXPECT_EQ(failure.reason, "not a signed log") << with_trailer;
    std::filesystem::remove(p);
  }
}

}  // namespace
}  // namespace logproc
