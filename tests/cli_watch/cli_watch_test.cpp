// vigilog-cli watch end to end: the program runs beside a log that the test
// writes, and its output is read as it grows. Waits are generous and only
// ever wait for output; nothing here measures time.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/paths.h"
#include "shots/cli_fixture.h"
#include "support/cli_process.h"

namespace vigilog::testing {
namespace {

using Json = nlohmann::ordered_json;
using Watcher = CliProcess;

const std::string kBuild = "'xrCore' build 3795, Sep 16 2008\r\n";
const std::string kShot =
    "Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=50.00\r\n";
const std::string kProbe =
    "Probe killed by Sync from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=1.00\r\n";

void Append(const std::filesystem::path& p, const std::string& utf8) {
  std::ofstream out(p, std::ios::binary | std::ios::app);
  const std::string bytes = Utf8ToCp1251(utf8);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Windows refuses to rename a file that someone (the watcher, for a
// moment) holds open without delete sharing: try again for a while, as a
// rotating server would.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (int i = 0;; ++i) {
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (!ec) return;
    if (i == 500) throw std::filesystem::filesystem_error("rename", from, to, ec);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Every line of `out`, in order.
std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(out.substr(start, nl - start));
  return lines;
}

class CliWatch : public ShotsCliTest {
 protected:
  void SetUp() override {
    ShotsCliTest::SetUp();
    ClearSkyTable(kClearSkyTable);
  }
};

// Only new lines are judged by default; a torn write waits for its end; the
// marks come as JSON lines with the kill line and the time of reading.
TEST_F(CliWatch, NewLinesOnlyTornWriteAndJson) {
  const auto log = Write("server.log", kBuild + kShot);
  Watcher w(dir_, {"--json", "watch", log.string()});
  ASSERT_TRUE(w.started());
  // Probe lines until one is judged: the watcher has then read the log as
  // it was, and what comes next is new to it.
  bool live = false;
  for (int i = 0; i < 200 && !live; ++i) {
    Append(log, kProbe);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!live && std::chrono::steady_clock::now() < until) {
      live = w.Out().find("killed=Probe") != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ASSERT_TRUE(live) << w.Err();
  // Nothing from before the start: the shot of the first line gave no mark.
  EXPECT_EQ(w.Out().find("Wolf_77"), std::string::npos) << w.Out();
  const std::size_t seen = Lines(w.Out()).size();
  // The new shot comes in two writes, the first one ends mid-line.
  const std::string shot = "Мишка killed by Raven from mp_wpn_abc HT=1 HIT=0.90 AP=0.10 HIM=1.00\r\n";
  Append(log, shot.substr(0, 30));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  Append(log, shot.substr(30));
  ASSERT_TRUE(w.WaitFor([&](const std::string& out, const std::string&) {
    return Lines(out).size() >= seen + 2;
  })) << w.Out() << w.Err();
  std::vector<std::string> lines = Lines(w.Out());
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(seen));
  ASSERT_EQ(lines.size(), 2u) << w.Out();
  const Json first = Json::parse(lines[0]);
  EXPECT_EQ(first["mark"], "killer=Raven");
  EXPECT_EQ(first["line"], "Мишка killed by Raven from mp_wpn_abc HT=1 HIT=0.90 AP=0.10 HIM=1.00");
  ASSERT_TRUE(first["time"].is_string());
  EXPECT_EQ(first["time"].get<std::string>().size(), 23u);  // 2026-12-17T03:20:05.123
  EXPECT_EQ(Json::parse(lines[1])["mark"], "killed=Мишка");
}

// --from-start judges what is there; text output escapes control
// characters of nicks; a rotated log is read from its start with the notice.
TEST_F(CliWatch, FromStartRotationAndEscapes) {
  const auto log = Write("server.log", kBuild + kShot);
  Watcher w(dir_, {"watch", "--from-start", log.string()});
  ASSERT_TRUE(w.started());
  ASSERT_TRUE(w.WaitForOut("killed=Raven\n")) << w.Out() << w.Err();
  EXPECT_EQ(w.Out(), "hims=Wolf_77\nkiller=Wolf_77\nkilled=Raven\n");

  Append(log, "Raven killed by W\x1b[2Jolf from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=1.00\r\n");
  ASSERT_TRUE(w.WaitForOut("killed=Raven\nkiller=W\\x1b[2Jolf\n")) << w.Out() << w.Err();

  // Renamed away and written anew: read from its start.
  Rename(log, dir_ / "server.1.log");
  ASSERT_TRUE(w.WaitForErr("файла нет")) << w.Err();
  Write("server.log", kBuild + "Ёж killed by Raven from mp_wpn_abc HT=1 HIT=0.90 AP=0.10 HIM=1.00\r\n");
  ASSERT_TRUE(w.WaitForOut("killed=Ёж\n")) << w.Out() << w.Err();
  EXPECT_NE(w.Err().find("Лог начат заново"), std::string::npos) << w.Err();

  // Replaced by binary junk: no crash, the watcher goes on.
  std::string junk;
  std::mt19937 rng(3);
  for (int i = 0; i < 300000; ++i) junk.push_back(static_cast<char>(rng()));
  CliTest::Write("junk.bin", junk);
  Rename(dir_ / "junk.bin", log);
  Write("other.log", kBuild + kShot);
  Rename(dir_ / "other.log", log);
  ASSERT_TRUE(w.WaitFor([](const std::string& out, const std::string&) {
    return out.find("killed=Ёж\nhims=Wolf_77\nkiller=Wolf_77\nkilled=Raven\n") != std::string::npos;
  })) << w.Out() << w.Err();
}

// A server that rewrites the whole log on every flush: each mark is printed
// once, and no restart is said.
TEST_F(CliWatch, FlushesPrintEachMarkOnce) {
  std::string content = kBuild + kShot;
  const auto log = Write("server.log", content);
  Watcher w(dir_, {"watch", "--from-start", log.string()});
  ASSERT_TRUE(w.started());
  ASSERT_TRUE(w.WaitForOut("killed=Raven\n")) << w.Out() << w.Err();
  std::mt19937 rng(11);
  for (int flush = 0; flush < 8; ++flush) {
    content += "Ёж" + std::to_string(flush) +
               " killed by Raven from mp_wpn_abc HT=1 HIT=0.90 AP=0.10 HIM=1.00\r\n";
    const std::string bytes = Utf8ToCp1251(content);
    std::ofstream out(log, std::ios::binary | std::ios::trunc);
    out.flush();
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + rng() % 60);
      out.write(bytes.data() + at, static_cast<std::streamsize>(piece));
      out.flush();
      at += piece;
      if (rng() % 8 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  Append(log, kProbe);
  ASSERT_TRUE(w.WaitForOut("killed=Probe\n")) << w.Out() << w.Err();
  const CliRun scan = Cli({"--json", "scan", log.string()});
  ASSERT_EQ(scan.status, 0) << scan.err;
  const Json doc = Json::parse(scan.out);
  std::string want;
  for (const auto& m : doc["marks"]) want += m.get<std::string>() + "\n";
  EXPECT_EQ(w.Out(), want);
  EXPECT_EQ(w.Err().find("Лог начат заново"), std::string::npos) << w.Err();
}

// The kill-line dialect of the log changes while it is followed: the lines
// judged before are judged again, so every mark of a scan of the final file
// is printed.
TEST_F(CliWatch, DialectChangeJudgesTheEarlierLinesAgain) {
  const auto log = Write("server.log", kBuild + "Wolf_77 [mp_wpn_abc] Raven HT 1 HP 0.90 BT 1 HIM 50.00 K_AP 0.10\r\n");
  Watcher w(dir_, {"watch", "--from-start", log.string()});
  ASSERT_TRUE(w.started());
  ASSERT_TRUE(w.WaitForOut("\n")) << w.Out() << w.Err();
  Append(log, kShot);
  Append(log, kProbe);
  ASSERT_TRUE(w.WaitForOut("killed=Probe\n")) << w.Out() << w.Err();
  const CliRun scan = Cli({"--json", "scan", log.string()});
  ASSERT_EQ(scan.status, 0) << scan.err;
  std::vector<std::string> printed = Lines(w.Out());
  const Json doc = Json::parse(scan.out);
  ASSERT_FALSE(doc["marks"].empty());
  for (const auto& m : doc["marks"]) {
    const auto at = std::find(printed.begin(), printed.end(), m.get<std::string>());
    ASSERT_NE(at, printed.end()) << m << "\n" << w.Out();
    printed.erase(at);
  }
  EXPECT_NE(w.Err().find("формат строк убийств сменился"), std::string::npos) << w.Err();
}

// A log too large for this computer's memory: said once, and the command
// ends (status 1) instead of reading it again and again.
TEST_F(CliWatch, TooLargeForMemoryEnds) {
  const auto log = Write("server.log", kBuild + kShot);
  // A sparse file far larger than the memory, with a line at its end (Wine
  // refuses a terabyte; a smaller size still exceeds a test machine's memory).
  bool made = false;
  for (int bits : {40, 38, 36}) {
    std::error_code ec;
    std::filesystem::resize_file(log, std::uint64_t{1} << bits, ec);
    if ((made = !ec)) break;
  }
  if (!made) GTEST_SKIP() << "no sparse file of 64 GiB or more can be made here";
  Append(log, kShot);
  Watcher w(dir_, {"watch", log.string()});
  ASSERT_TRUE(w.started());
  EXPECT_EQ(w.WaitExit(), 1) << w.Err();
  EXPECT_NE(w.Err().find("слишком велик"), std::string::npos) << w.Err();
}

// A log that is not there yet is waited for; its lines all count as new.
TEST_F(CliWatch, MissingLogIsWaitedFor) {
  const auto log = dir_ / "later.log";
  Watcher w(dir_, {"watch", log.string()});
  ASSERT_TRUE(w.started());
  ASSERT_TRUE(w.WaitForErr("файла нет")) << w.Err();
  Write("later.log", kBuild + kShot);
  ASSERT_TRUE(w.WaitForOut("killed=Raven\n")) << w.Out() << w.Err();
}

TEST_F(CliWatch, RefusedExtension) {
  const CliRun r = Cli({"watch", Write("server.bak", "x\r\n").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Неверный файл"), std::string::npos) << r.err;
}

#ifndef _WIN32
// Ctrl+C and a termination request end it with status 0.
TEST_F(CliWatch, InterruptEndsCleanly) {
  const auto log = Write("server.log", kBuild);
  for (int signal : {SIGINT, SIGTERM}) {
    Watcher w(dir_, {"watch", "--from-start", log.string()});
    ASSERT_TRUE(w.started());
    Append(log, kShot);
    ASSERT_TRUE(w.WaitForOut("killed=Raven\n")) << w.Out() << w.Err();
    EXPECT_EQ(w.Stop(signal), 0) << signal;
  }
}
#endif

}  // namespace
}  // namespace vigilog::testing
