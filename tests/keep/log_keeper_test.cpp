// The keeper against a fake server that writes line by line or rewrites the
// whole file, clears it and restarts: every session's archive holds exactly
// that session's bytes, whatever moment the keeper was killed and started
// again at; a second keeper is refused; an archive folder that cannot be
// written is said once and caught up with later.
#include "keep/log_keeper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "keep/archive_names.h"
#include "support/fake_server.h"
#include "support/temp_dir.h"

namespace vigilog {
namespace {

struct Harness {
  std::filesystem::path log;
  std::filesystem::path dir;
  std::chrono::steady_clock::time_point now{};
  std::time_t wall = 1800000000;
  std::vector<std::filesystem::path> closed;
  std::vector<KeepEvent> events;

  std::unique_ptr<LogKeeper> Make(std::uint64_t max_copy = std::uint64_t{32} << 20) {
    KeepRequest r;
    r.log = log;
    r.archive_dir = dir;
    r.max_copy = max_copy;
    r.wall_clock = [this] { return wall += 1; };
    r.on_closed = [this](const std::filesystem::path& a) {
      closed.push_back(a);
      return std::vector<std::string>{};
    };
    auto k = std::make_unique<LogKeeper>(std::move(r));
    k->set_clock([this] { return now; });
    return k;
  }

  void Poll(LogKeeper& k) {
    bool more = false;
    do {
      for (KeepEvent& e : k.Poll(more)) events.push_back(std::move(e));
    } while (more);
  }
};

// The archives of the log in the folder, oldest first.
std::vector<std::string> Archives(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".log") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(testing::ReadBytes(p));
  return out;
}

std::string Line(std::mt19937& rng, int i) {
  return "- Nick" + std::to_string(rng() % 5) + " killed by Nick" + std::to_string(rng() % 5) +
         " from mp_wpn_abc HT=3 HIT=0.5 AP=0.1 HIM=50.00 #" + std::to_string(i) +
         (rng() % 3 ? "" : " \xC0\xE1\xE2");  // Windows-1251 bytes too
}

TEST(LogKeeperTest, EverySessionArchivedExactlyThroughKills) {
  for (bool retail : {true, false}) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(std::string(retail ? "retail" : "line by line") + " seed " + std::to_string(seed));
      testing::TempDir temp;
      Harness h;
      h.log = temp / "xray_admin.log";
      h.dir = temp / "archive";
      testing::FakeServer server(h.log, seed, retail);
      std::unique_ptr<LogKeeper> keeper = h.Make(seed % 2 ? 200 : std::uint64_t{32} << 20);
      std::mt19937 kills(seed * 31);
      server.set_moment([&](bool still) {
        h.now += std::chrono::milliseconds(100);
        // Killed and started again at a random moment.
        if (kills() % 9 == 0) keeper = h.Make();
        h.Poll(*keeper);
        if (!still) return;
        h.now += std::chrono::milliseconds(2500);
        h.Poll(*keeper);
      });
      std::mt19937& rng = server.rng();
      int line = 0;
      for (int step = 0; step < 50; ++step) {
        const unsigned what = rng() % 20;
        if (what < 14) {
          server.Log(Line(rng, line++));
        } else if (what < 17) {
          server.Flush();
        } else if (what == 17) {
          server.Idle();
        } else if (what == 18) {
          server.Flush();
          server.ClearLog();
          server.Flush();
        } else {
          for (int i = 0; i < 3; ++i) server.Log(Line(rng, line++));
          server.Restart(1 + rng() % 2);
          server.Flush();
        }
      }
      server.Flush();
      server.Idle();
      std::vector<std::string> want;
      for (const std::string& s : server.finished_sessions())
        if (!s.empty()) want.push_back(s);
      if (!server.File().empty()) want.push_back(server.File());
      EXPECT_EQ(Archives(h.dir), want);
      // Each finished session was closed (a killed keeper closes it when it
      // comes back and finds another session).
      std::vector<std::filesystem::path> closed = h.closed;
      std::sort(closed.begin(), closed.end());
      closed.erase(std::unique(closed.begin(), closed.end()), closed.end());
      EXPECT_GE(closed.size() + 1, want.size());
      for (const KeepEvent& e : h.events) EXPECT_NE(e.kind, KeepEventKind::kError) << e.message;
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(LogKeeperTest, SecondKeeperRefused) {
  testing::TempDir temp;
  Harness h;
  h.log = temp.Write("xray_admin.log", "a\r\n");
  h.dir = temp / "archive";
  auto first = h.Make();
  h.Poll(*first);
  auto second = h.Make();
  bool more = false;
  const std::vector<KeepEvent> events = second->Poll(more);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, KeepEventKind::kRefused);
  EXPECT_NE(events[0].message.find("другой программой"), std::string::npos);
  // The first one's archive is untouched by the refusal, and once it is
  // gone another keeper may go on with it.
  first.reset();
  auto third = h.Make();
  std::ofstream(h.log, std::ios::binary | std::ios::app) << "b\r\n";
  h.Poll(*third);
  EXPECT_EQ(Archives(h.dir), std::vector<std::string>{"a\r\nb\r\n"});
}

// The folder cannot be made (a file stands in its place), then it can; the
// archive file is replaced by a folder, then removed: one message each time,
// the bytes caught up from the log, nothing lost.
TEST(LogKeeperTest, UnwritableArchiveIsCaughtUp) {
  testing::TempDir temp;
  Harness h;
  h.log = temp.Write("xray_admin.log", "one\r\n");
  h.dir = temp / "archive";
  testing::WriteBytes(h.dir, "in the way");
  auto keeper = h.Make();
  h.Poll(*keeper);
  h.Poll(*keeper);
  ASSERT_EQ(h.events.size(), 1u);
  EXPECT_EQ(h.events[0].kind, KeepEventKind::kError);
  EXPECT_NE(h.events[0].message.find("папка архива недоступна"), std::string::npos);
  std::filesystem::remove(h.dir);
  std::ofstream(h.log, std::ios::binary | std::ios::app) << "two\r\n";
  h.Poll(*keeper);
  EXPECT_EQ(Archives(h.dir), std::vector<std::string>{"one\r\ntwo\r\n"});

  const std::filesystem::path archive = keeper->archive();
  std::filesystem::remove(archive);
  std::filesystem::create_directory(archive);
  std::ofstream(h.log, std::ios::binary | std::ios::app) << "three\r\n";
  h.events.clear();
  h.Poll(*keeper);
  h.Poll(*keeper);
  ASSERT_EQ(h.events.size(), 1u);
  EXPECT_EQ(h.events[0].kind, KeepEventKind::kError);
  std::filesystem::remove(archive);
  h.Poll(*keeper);
  EXPECT_EQ(testing::ReadBytes(archive), "one\r\ntwo\r\nthree\r\n");
}

}  // namespace
}  // namespace vigilog
