// The follower: a log written in random pieces gives, after every poll, the
// store (and the scan's marks) of a full pass over the file cut at its last
// line end; rotation, truncation, a missing file, bursts, and a reader
// thread on a snapshot while lines are appended.
#include "log/log_follower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "log/decode.h"
#include "shots/check_players.h"
#include "shots/shots_fixtures.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

using Strings = std::vector<std::string>;

Strings S(const std::vector<std::string_view>& v) {
  return Strings(v.begin(), v.end());
}
Strings S(const LineViews& v) { return Strings(v.begin(), v.end()); }

LoadRequest Request(const std::filesystem::path& path) {
  LoadRequest r;
  r.path = path;
  r.collation_locale = "ru_RU";
  r.edition.showgame = false;
  return r;
}

void AppendBytes(const std::filesystem::path& p, std::string_view bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const std::string kHash = "0123456789abcdef0123456789abcdef";

// Lines of every kind, with Cyrillic nicks, several kill dialects, texts
// that collate equal (a soft hyphen is ignorable) and a build line late.
const Strings kLines = {
    "Raven connected",
    "Мишка connected",
    "# srv: # - Raven killed by Wolf_77 from mp_wpn_abc HT=3 HIT=0.70 "
    "AP=0.10 HIM=50.00",
    "Wolf_77 [mp_wpn_abc] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10",
    "Чат: Raven: привет",
    "(name: Raven), (session id: 51) (hash: 0a1b), (ip: 10.0.0.7), (ping: 45)",
    "Wo\u00adlf_77 connected",
    "Мишка killed by Wolf_77 HIT=0.6 HIM=1.0 DST=3.0",
    "Client Raven blocked by admin",
    "Raven banned by admin",
    "Raven killed by Wolf_77 в голову",
    "'xrCore' build 3312, Dec 1 2008",
    "raven connected",
    "Ми\u00adшка connected",
    "Ёж connected",
    "# srv: # - Ёж killed by Мишка from mp_wpn_abc HT=1 HIT=0.90 AP=0.10 "
    "HIM=50.00",
    "",
    "Ёж killed by Raven HIT=0.6 HIM=1.0 DST=3.0",
};

std::string Join(const Strings& lines, std::string_view end) {
  std::string s;
  for (const auto& l : lines) s += l + std::string(end);
  return s;
}

std::string Utf16Le(std::string_view utf8) {
  std::string out = "\xFF\xFE";
  const std::u32string u = [&] {
    std::u32string r;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto c = static_cast<unsigned char>(utf8[i]);
      const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
      for (int k = 1; k < n; ++k) cp = cp << 6 | (utf8[i + k] & 0x3F);
      r.push_back(cp);
      i += n;
    }
    return r;
  }();
  for (char32_t cp : u) {
    out.push_back(static_cast<char>(cp & 0xFF));
    out.push_back(static_cast<char>(cp >> 8));
  }
  return out;
}

struct LogCase {
  const char* name;
  std::string bytes;
  bool utf16 = false;
};

std::vector<LogCase> Cases() {
  const std::string utf8 = Join(kLines, "\n");
  std::string mixed;
  const char* ends[] = {"\r\n", "\n", "\r"};
  for (std::size_t i = 0; i < kLines.size(); ++i) mixed += kLines[i] + ends[i % 3];
  Strings signed_lines = {"----- BEGIN STALKER LOG \\2024.05.01 12:30:45.123 -----"};
  signed_lines.insert(signed_lines.end(), kLines.begin(), kLines.end());
  signed_lines.push_back("b killed by Wolf [hash:" + kHash + "] HIT=0.5 HIM=1.0");
  Strings ascii_first(kLines.begin(), kLines.end());
  ascii_first.insert(ascii_first.begin(), {"Alpha connected", "Beta connected"});
  return {
      {"cp1251 CR LF", Utf8ToCp1251(Join(kLines, "\r\n"))},
      {"utf8 LF", utf8},
      {"utf8 with mark CR LF", "\xEF\xBB\xBF" + Join(kLines, "\r\n")},
      {"utf8 lone CR", Join(kLines, "\r")},
      {"mixed line ends", mixed},
      // ASCII lines, then UTF-8: the file turns UTF-8 later.
      {"ascii then utf8", Join(ascii_first, "\r\n")},
      // Valid UTF-8 for a while, then a byte that is not: the whole file
      // becomes Windows-1251.
      {"utf8 then invalid", utf8 + "Raven \xC0\xE1 connected\n" + utf8},
      {"utf8 with mark and invalid bytes", "\xEF\xBB\xBF" + utf8 + "x\xE0\ny\xFF\n"},
      {"utf16le", Utf16Le(Join(kLines, "\r\n")), true},
      {"signed", Join(signed_lines, "\r\n")},
  };
}

// The end of the last complete line of `bytes`, as the follower cuts it.
std::size_t Cut(std::string_view bytes, bool utf16) {
  if (!utf16) {
    const std::size_t at = bytes.find_last_of("\r\n");
    return at == std::string_view::npos ? 0 : at + 1;
  }
  for (std::size_t i = bytes.size() / 2 * 2; i >= 4; i -= 2) {
    if ((bytes[i - 2] == '\n' || bytes[i - 2] == '\r') && bytes[i - 1] == 0) return i;
  }
  return 0;
}

void ExpectSameStore(const ParsedLog& got, const ParsedLog& want, const std::string& where) {
  SCOPED_TRACE(where);
  ASSERT_NE(got.buffer, nullptr);
  ASSERT_NE(want.buffer, nullptr);
  EXPECT_EQ(got.buffer->utf8, want.buffer->utf8);
  EXPECT_TRUE(std::ranges::equal(got.buffer->line_ends, want.buffer->line_ends));
  EXPECT_EQ(got.buffer->line_wraps, want.buffer->line_wraps);
  EXPECT_EQ(S(got.kill_lines), S(want.kill_lines));
  EXPECT_EQ(S(got.session_lines), S(want.session_lines));
  EXPECT_EQ(S(got.chat_lines), S(want.chat_lines));
  EXPECT_EQ(S(got.ban_lines), S(want.ban_lines));
  EXPECT_EQ(S(got.special_kill_lines), S(want.special_kill_lines));
  EXPECT_EQ(S(got.player_names), S(want.player_names));
  EXPECT_EQ(got.kill_format, want.kill_format);
  EXPECT_EQ(got.game_build, want.game_build);
  EXPECT_EQ(got.signed_log, want.signed_log);
  EXPECT_EQ(got.signature_date, want.signature_date);
  EXPECT_EQ(got.encoding, want.encoding);
  EXPECT_EQ(got.source_bytes, want.source_bytes);
  EXPECT_EQ(got.identity_lines == nullptr, want.identity_lines == nullptr);
  if (got.identity_lines && want.identity_lines) {
    EXPECT_EQ(*got.identity_lines, *want.identity_lines);
  }
  // Every view is one into the store's own snapshot.
  const std::string_view text = got.buffer->utf8;
  for (std::string_view v : got.kill_lines) {
    EXPECT_TRUE(v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size());
  }
}

ScanResult ScanOf(const ParsedLog& log) {
  auto table = std::make_shared<testing::FakeTable>();
  table->Limits("mp_wpn_abc", "0.10", "0.5; 0.55", "100.00");
  const HitImpulseListSource list("50.00");
  return CheckPlayers(
      SnapshotForScan(log, 1),
      [table](Edition) { return std::shared_ptr<const WeaponTableFile>(table); }, list);
}

TEST(LogFollowerTest, RandomPiecesGiveTheFullPassOfTheCutFile) {
  for (const LogCase& c : Cases()) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      const std::string where = std::string(c.name) + " seed " + std::to_string(seed);
      SCOPED_TRACE(where);
      testing::TempDir dir;
      const auto path = dir.Write("server.log", "");
      std::mt19937 rng(seed);
      // Split points anywhere: inside characters, inside CR LF, inside lines.
      std::vector<std::size_t> points;
      const std::size_t pieces = 4 + rng() % 20;
      for (std::size_t i = 0; i < pieces; ++i) points.push_back(rng() % c.bytes.size());
      points.push_back(c.bytes.size());
      std::sort(points.begin(), points.end());

      // Odd seeds start from a store of the first piece (a torn last line
      // included), even ones from nothing.
      std::size_t written = points[0];
      AppendBytes(path, std::string_view(c.bytes).substr(0, written));
      std::unique_ptr<LogFollower> follower;
      if (seed % 2 == 1) {
        LoadResult first = OpenFileLog(Request(path));
        ASSERT_EQ(first.status, LoadStatus::kOk);
        follower = std::make_unique<LogFollower>(Request(path), std::move(first.log),
                                                 first.game_build_by_hand);
      } else {
        follower = std::make_unique<LogFollower>(Request(path));
      }
      std::size_t max_read = seed % 3 == 0 ? 7 : std::size_t{32} << 20;
      follower->set_max_read(max_read);
      for (std::size_t p : points) {
        AppendBytes(path, std::string_view(c.bytes).substr(written, p - written));
        written = p;
        FollowUpdate u;
        do {
          u = follower->Poll();
          ASSERT_NE(u.kind, FollowKind::kReadError) << u.message;
          ASSERT_NE(u.kind, FollowKind::kRestarted);
        } while (u.more);
        const std::size_t cut = Cut(std::string_view(c.bytes).substr(0, written), c.utf16);
        if (cut == 0 && !follower->log().buffer) continue;
        const auto cut_path = dir.Write("cut.log", std::string_view(c.bytes).substr(0, cut));
        const LoadResult want = OpenFileLog(Request(cut_path));
        ASSERT_EQ(want.status, LoadStatus::kOk);
        ExpectSameStore(follower->log(), want.log, "after " + std::to_string(written) + " bytes");
        EXPECT_EQ(follower->consumed_bytes(), cut);
        EXPECT_EQ(ScanOf(follower->log()).marks, ScanOf(want.log).marks);
        if (::testing::Test::HasFailure()) return;
      }
      EXPECT_FALSE(ScanOf(follower->log()).marks.empty());
    }
  }
}

// What one poll says is new is exactly what the store gained.
TEST(LogFollowerTest, UpdateNamesTheNewEntries) {
  testing::TempDir dir;
  const auto path = dir.Write("server.log", Utf8ToCp1251(Join({kLines[0], kLines[2]}, "\r\n")));
  LoadResult first = OpenFileLog(Request(path));
  LogFollower f(Request(path), std::move(first.log));
  FollowUpdate u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kNothingNew);
  EXPECT_EQ(u.first_new_kill, 1u);

  AppendBytes(path, Utf8ToCp1251("Ёж connected\r\n" + kLines[7] + "\r\nЧат: a: b\r\n'xrCore' build 3795\r\ntorn"));
  u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kAppended);
  EXPECT_EQ(u.first_new_line, 2u);
  EXPECT_EQ(u.first_new_kill, 1u);
  EXPECT_EQ(u.first_new_chat, 0u);
  EXPECT_EQ(f.log().buffer->LineCount(), 6u);
  EXPECT_EQ(S(f.log().chat_lines), Strings{"Чат: a: b"});
  EXPECT_TRUE(u.player_names_changed);
  // In the collation's order, as the full pass has them.
  const LoadResult full = OpenFileLog(Request(path));
  EXPECT_EQ(f.log().player_names.size(), 4u);
  EXPECT_EQ(S(f.log().player_names), S(full.log.player_names));
  EXPECT_TRUE(u.kill_format_changed);
  EXPECT_EQ(f.log().kill_format, 5);
  EXPECT_TRUE(u.game_build_changed);
  EXPECT_EQ(u.edition_text, "Чистое Небо (build 3795)");
  // The torn line waits for its end.
  AppendBytes(path, " line\r\n");
  u = f.Poll();
  EXPECT_EQ(u.first_new_line, 6u);
  EXPECT_EQ(f.log().buffer->Line(6), "torn line");
  EXPECT_FALSE(u.player_names_changed);
}

TEST(LogFollowerTest, RotationTruncationAndMissingFile) {
  testing::TempDir dir;
  const auto path = dir.Write("server.log", "Raven connected\nWolf connected\n");
  LogFollower f(Request(path));
  EXPECT_EQ(f.Poll().kind, FollowKind::kAppended);
  EXPECT_EQ(f.log().buffer->LineCount(), 2u);

  // Shrunk: read again from the start, with the notice.
  testing::WriteBytes(path, "Alpha connected\n");
  FollowUpdate u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kRestarted);
  EXPECT_EQ(u.message, "Лог начат заново");
  EXPECT_EQ(S(f.log().player_names), Strings{"Alpha"});

  // Rewritten from the start and grown past the old size (copy and
  // truncate): the bytes before the read position changed.
  AppendBytes(path, "Beta connected\n");
  EXPECT_EQ(f.Poll().kind, FollowKind::kAppended);
  testing::WriteBytes(path, "Gamma connected\nDelta connected\nOmega connected\n");
  EXPECT_EQ(f.Poll().kind, FollowKind::kRestarted);
  EXPECT_EQ(S(f.log().player_names), (Strings{"Delta", "Gamma", "Omega"}));

  // Renamed away and created anew: another file.
  std::filesystem::rename(path, dir.path() / "server.1.log");
  u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kFileMissing);
  EXPECT_EQ(f.log().buffer->LineCount(), 3u);  // the store stays
  testing::WriteBytes(path, "Zeta connected\n");
  u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kRestarted);
  EXPECT_EQ(S(f.log().player_names), Strings{"Zeta"});

  // Replaced by binary junk: read as what it is, no crash.
  std::string junk;
  std::mt19937 rng(7);
  for (int i = 0; i < 100000; ++i) junk.push_back(static_cast<char>(rng()));
  testing::WriteBytes(dir.path() / "junk.bin", junk);
  std::filesystem::rename(dir.path() / "junk.bin", path);
  u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kRestarted);
  EXPECT_EQ(f.consumed_bytes(), Cut(junk, false));

  // The folder removed: missing, the store stays, polling goes on.
  const std::size_t lines = f.log().buffer->LineCount();
  std::filesystem::remove_all(dir.path());
  EXPECT_EQ(f.Poll().kind, FollowKind::kFileMissing);
  EXPECT_EQ(f.log().buffer->LineCount(), lines);
}

// A log too large for memory is said to be so; while it stays the same file
// unchanged it is not read again, and a new one is.
TEST(LogFollowerTest, TooLargeWaitsForAnotherFile) {
  testing::TempDir dir;
  std::string big;
  for (int i = 0; i < 2000000; ++i) big += "Nick" + std::to_string(i % 90) + " connected\r\n";
  const auto path = dir.Write("server.log", big);
  LoadRequest r = Request(path);
  // A pass has a fixed cost of some tens of megabytes besides the log's.
  r.available_memory = std::uint64_t{100} << 20;
  LogFollower f(r);
  for (int i = 0; i < 2; ++i) {
    const FollowUpdate u = f.Poll();
    EXPECT_EQ(u.kind, FollowKind::kReadError);
    EXPECT_TRUE(u.too_large);
    EXPECT_FALSE(u.more);
    EXPECT_NE(u.message.find("слишком велик"), std::string::npos);
  }
  testing::WriteBytes(dir.path() / "small.log", "Raven connected\r\n");
  std::filesystem::rename(dir.path() / "small.log", path);
  const FollowUpdate u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kAppended) << u.message;
  EXPECT_EQ(f.log().player_names.size(), 1u);
}

// A burst bigger than one read arrives over several polls, every line kept.
TEST(LogFollowerTest, BurstInPieces) {
  testing::TempDir dir;
  const auto path = dir.Write("server.log", "Raven connected\n");
  LoadResult first = OpenFileLog(Request(path));
  LogFollower f(Request(path), std::move(first.log));
  f.set_max_read(1000);
  std::string burst;
  for (int i = 0; i < 5000; ++i) burst += "Nick" + std::to_string(i % 50) + " connected\n";
  AppendBytes(path, burst);
  int polls = 0;
  FollowUpdate u;
  bool moved = false;
  do {
    u = f.Poll();
    moved = moved || u.moved;
    ++polls;
  } while (u.more);
  EXPECT_GT(polls, 10);
  EXPECT_TRUE(moved);  // the text outgrew its room at least once
  EXPECT_EQ(f.log().buffer->LineCount(), 5001u);
  EXPECT_EQ(f.log().player_names.size(), 51u);
}

// Readers of a snapshot on another thread while the follower appends and
// moves the text: run under ThreadSanitizer (scripts/sanitize.sh tsan).
TEST(LogFollowerTest, SnapshotReadersWhileAppending) {
  testing::TempDir dir;
  const auto path = dir.Write("server.log", "Raven connected\r\n");
  LoadResult first = OpenFileLog(Request(path));
  LogFollower f(Request(path), std::move(first.log));
  std::atomic<bool> done{false};
  std::mutex mutex;
  std::shared_ptr<const LogText> published = f.log().buffer;
  std::thread reader([&] {
    std::size_t checked = 0;
    while (!done.load()) {
      std::shared_ptr<const LogText> t;
      {
        const std::lock_guard lock(mutex);
        t = published;
      }
      // Every line of the snapshot reads the same each time.
      for (std::size_t i = 0; i < t->LineCount(); ++i) {
        const std::string_view line = t->Line(i);
        if (line.empty() || line.back() != 'd') ADD_FAILURE() << line;
      }
      checked += t->LineCount();
    }
    EXPECT_GT(checked, 0u);
  });
  for (int round = 0; round < 200; ++round) {
    std::string more;
    for (int i = 0; i < 20; ++i) more += "Nick" + std::to_string(round * 20 + i) + " connected\r\n";
    AppendBytes(path, more);
    f.Poll();
    const std::lock_guard lock(mutex);
    published = f.log().buffer;
  }
  done = true;
  reader.join();
  EXPECT_EQ(f.log().buffer->LineCount(), 4001u);
}

}  // namespace
}  // namespace vigilog

namespace vigilog {
namespace {

// A clock the test moves on by hand.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  SessionTracker::Clock Get() {
    return [this] { return now; };
  }
};

// Kill lines of two players, some of them over the limits of ScanOf's table.
std::string ServerLine(std::mt19937& rng, int i) {
  switch (rng() % 5) {
    case 0:
      return "Nick" + std::to_string(rng() % 7) + " connected";
    case 1:
      return "Чат: Nick" + std::to_string(rng() % 7) + ": строка " + std::to_string(i);
    default:
      return "# srv: # - Nick" + std::to_string(rng() % 7) + " killed by Nick" +
             std::to_string(rng() % 7) + " from mp_wpn_abc HT=3 HIT=0." +
             std::to_string(50 + rng() % 20) + " AP=0.10 HIM=" + (rng() % 3 ? "50.00" : "150.00");
  }
}

// The server writes, flushes, clears and restarts at random moments; the
// follower polls at every moment a reader could. After every quiet moment
// its store is the full pass over the file, and "Лог начат заново" was said
// once per new session, never for a flush.
TEST(LogFollowerTest, FakeServerFlushesClearsAndRestarts) {
  for (bool retail : {true, false}) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(std::string(retail ? "retail" : "line by line") + " seed " + std::to_string(seed));
      testing::TempDir dir;
      const auto path = dir / "xray_admin.log";
      testing::FakeServer server(path, seed, retail);
      FakeClock clock;
      LogFollower follower(Request(path));
      follower.set_clock(clock.Get());
      follower.set_max_read(seed % 2 ? 300 : std::size_t{32} << 20);
      int restarts = 0;
      int rereads = 0;
      auto poll = [&] {
        FollowUpdate u;
        do {
          u = follower.Poll();
          ASSERT_NE(u.kind, FollowKind::kReadError) << u.message;
          if (u.kind == FollowKind::kRestarted) ++restarts;
          if (u.kind == FollowKind::kReread) ++rereads;
        } while (u.more);
      };
      server.set_moment([&](bool still) {
        clock.now += std::chrono::milliseconds(100);
        poll();
        if (!still) return;
        clock.now += std::chrono::milliseconds(2500);
        poll();
        const std::string file = server.File();
        const auto cut_path = dir.Write("cut.log", std::string_view(file).substr(0, Cut(file, false)));
        const LoadResult want = OpenFileLog(Request(cut_path));
        ASSERT_EQ(want.status, LoadStatus::kOk);
        if (!follower.log().buffer || !want.log.buffer) {
          EXPECT_TRUE(file.empty());
          return;
        }
        ExpectSameStore(follower.log(), want.log, "at a quiet moment");
        EXPECT_EQ(ScanOf(follower.log()).marks, ScanOf(want.log).marks);
        EXPECT_EQ(restarts, server.new_sessions());
      });
      std::mt19937& rng = server.rng();
      int line = 0;
      for (int step = 0; step < 40 && !::testing::Test::HasFailure(); ++step) {
        const unsigned what = rng() % 20;
        if (what < 14) {
          server.Log(ServerLine(rng, line++));
        } else if (what < 17) {
          server.Flush();
        } else if (what == 17) {
          server.Idle();
        } else if (what == 18) {
          server.Flush();
          server.ClearLog();
          server.Flush();
        } else {
          for (int i = 0; i < 3; ++i) server.Log(ServerLine(rng, line++));
          server.Restart(1 + rng() % 2);
          server.Flush();
        }
      }
      server.Flush();
      server.Idle();
      EXPECT_EQ(restarts, server.new_sessions());
      EXPECT_EQ(rereads, 0);
    }
  }
}

// A flush of a big session is read as an append: the bytes before the read
// position are checked, not read into the store again, and the update says
// where the new lines came from.
TEST(LogFollowerTest, FlushAddsOnlyTheNewTail) {
  testing::TempDir dir;
  std::string session;
  for (int i = 0; i < 20000; ++i) session += "Nick" + std::to_string(i % 90) + " connected\r\n";
  const auto path = dir.Write("xray_admin.log", session);
  LoadResult first = OpenFileLog(Request(path));
  LogFollower f(Request(path), std::move(first.log));
  FakeClock clock;
  f.set_clock(clock.Get());
  EXPECT_EQ(f.Poll().kind, FollowKind::kNothingNew);
  const auto* text_before = f.log().buffer->utf8.data();

  testing::WriteBytes(path, std::string_view(session).substr(0, 100000));  // half written
  EXPECT_EQ(f.Poll().kind, FollowKind::kNothingNew);
  clock.now += std::chrono::milliseconds(1900);
  EXPECT_EQ(f.Poll().kind, FollowKind::kNothingNew);
  testing::WriteBytes(path, session + "Late connected\r\nTorn");
  FollowUpdate u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kAppended);
  EXPECT_TRUE(u.rewritten);
  EXPECT_EQ(u.first_new_line, 20000u);
  EXPECT_EQ(f.log().buffer->LineCount(), 20001u);
  EXPECT_EQ(f.log().buffer->utf8.data(), text_before);  // appended in place

  // Shorter and still past the settling time: a new session.
  testing::WriteBytes(path, std::string_view(session).substr(0, 1000));
  EXPECT_EQ(f.Poll().kind, FollowKind::kNothingNew);
  clock.now += kSessionSettle;
  u = f.Poll();
  EXPECT_EQ(u.kind, FollowKind::kRestarted);
  EXPECT_EQ(u.message, "Лог начат заново");
  EXPECT_EQ(f.consumed_bytes(), Cut(session.substr(0, 1000), false));

  // Shorter with other bytes than were read: a new session at once.
  testing::WriteBytes(path, session.substr(0, 50000));
  EXPECT_EQ(f.Poll().kind, FollowKind::kAppended);
  std::string other = session.substr(0, 30000);
  other[20000] = 'X';
  testing::WriteBytes(path, other);
  EXPECT_EQ(f.Poll().kind, FollowKind::kRestarted);
}

}  // namespace
}  // namespace vigilog
