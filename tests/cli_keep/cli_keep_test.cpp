// vigilog-cli keep end to end: the program mirrors a log that the test
// writes as a server would (lines, whole-file rewrites, a restart) and is
// killed and started again; each session's archive holds exactly its bytes.
// Waits only ever wait for output.
#include <nlohmann/json.hpp>

#include <fstream>
#include <random>

#include "shots/cli_fixture.h"
#include "support/cli_process.h"

namespace vigilog::testing {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> ArchiveBytes(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> paths;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".log") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  std::vector<std::string> out;
  for (const auto& p : paths) out.push_back(ReadBytes(p));
  return out;
}

// Waits until an archive of the folder holds `bytes` exactly.
bool WaitForArchive(CliProcess& keeper, const std::filesystem::path& dir, const std::string& bytes) {
  return keeper.WaitFor([&](const std::string&, const std::string&) {
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return false;
    for (const std::string& a : ArchiveBytes(dir))
      if (a == bytes) return true;
    return false;
  });
}

void Rewrite(const std::filesystem::path& log, const std::string& bytes, std::mt19937& rng) {
  std::ofstream out(log, std::ios::binary | std::ios::trunc);
  out.flush();
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1 + rng() % 4000);
    out.write(bytes.data() + at, static_cast<std::streamsize>(piece));
    out.flush();
    at += piece;
  }
}

std::string Lines(int from, int count) {
  std::string s;
  for (int i = from; i < from + count; ++i)
    s += "Nick" + std::to_string(i % 13) + " killed by Raven from mp_wpn_abc HT=1 HIT=0.50 AP=0.10 #" +
         std::to_string(i) + " \xC0\xE1\r\n";
  return s;
}

class CliKeep : public ShotsCliTest {};

TEST_F(CliKeep, SessionsArchivedExactlyThroughFlushesRestartsAndKills) {
  std::mt19937 rng(5);
  const auto log = CliTest::Write("xray_admin.log", Lines(0, 50));
  const auto archive = dir_ / "archive";
  const std::vector<std::string> args = {"--json", "keep", log.string(), "--archive", archive.string()};
  auto keeper = std::make_unique<CliProcess>(dir_, args);
  ASSERT_TRUE(keeper->started());
  std::string session = Lines(0, 50);
  ASSERT_TRUE(WaitForArchive(*keeper, archive, session)) << keeper->Err();
  int next = 50;
  for (int round = 0; round < 6; ++round) {
    // A flush with new lines, or lines appended one by one.
    const std::string more = Lines(next, 1 + static_cast<int>(rng() % 400));
    next += 400;
    session += more;
    if (round % 2 == 0) {
      Rewrite(log, session, rng);
    } else {
      std::ofstream(log, std::ios::binary | std::ios::app) << more;
    }
    if (round == 3) {
      // Killed while it may be copying, and started again.
      keeper.reset();
      keeper = std::make_unique<CliProcess>(dir_, args);
    }
    ASSERT_TRUE(WaitForArchive(*keeper, archive, session)) << keeper->Err();
  }
  EXPECT_EQ(keeper->Err().find("Лог начат заново"), std::string::npos);
  // A restart: the new session starts with the same first line, then differs.
  const std::string old_session = session;
  session = Lines(0, 1) + "restarted\r\n";
  Rewrite(log, session, rng);
  ASSERT_TRUE(WaitForArchive(*keeper, archive, session)) << keeper->Err();
  EXPECT_EQ(ArchiveBytes(archive), (std::vector<std::string>{old_session, session}));
  ASSERT_TRUE(keeper->WaitForOut("\"session-closed\"")) << keeper->Out();

  // A second keeper of the same log and folder is refused.
  CliProcess second(dir_, args);
  EXPECT_EQ(second.WaitExit(), 1);
  EXPECT_NE(second.Err().find("другой программой"), std::string::npos) << second.Err();
#ifndef _WIN32
  EXPECT_EQ(keeper->Stop(SIGINT), 0);
#endif
}

TEST_F(CliKeep, SignNeedsTheKey) {
  const CliRun r = Cli({"keep", Write("xray_admin.log", "a\r\n").string(), "--archive",
                        (dir_ / "a").string(), "--sign"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--secret-key"), std::string::npos) << r.err;
}

// With --sign a closed session's archive is signed by the log processor.
TEST_F(CliKeep, ClosedSessionIsSigned) {
  const std::string processor = std::string(VIGILOG_BIN_DIR) + "/" + ExecutableFileName("stalker_logproc");
  const auto key = dir_ / "operator.key";
  ProcessSpec spec;
  spec.program = PathFromUtf8(processor);
  spec.arguments = {"keygen", "--secret-key", PathToUtf8(key), "--public-key",
                    PathToUtf8(dir_ / "operator.pub")};
  spec.working_directory = dir_;
  spec.stdout_file = CliTest::Write("keygen.out", "");
  ASSERT_EQ(RunProcess(spec, {}).exit_code, 0);
  const auto log = CliTest::Write("xray_admin.log", Lines(0, 20));
  const auto archive = dir_ / "archive";
  CliProcess keeper(dir_, {"--json", "keep", log.string(), "--archive", archive.string(), "--sign",
                           "--secret-key", key.string()});
  ASSERT_TRUE(WaitForArchive(keeper, archive, Lines(0, 20))) << keeper.Err();
  CliTest::Write("xray_admin.log", "another session\r\n");
  ASSERT_TRUE(WaitForArchive(keeper, archive, "another session\r\n")) << keeper.Err();
  ASSERT_TRUE(keeper.WaitForOut("\"session-closed\"")) << keeper.Out();
  ASSERT_TRUE(keeper.WaitFor([&](const std::string&, const std::string&) {
    for (const std::string& a : ArchiveBytes(archive))
      if (a.rfind("----- BEGIN STALKER LOG \\", 0) == 0) return a.find(Lines(0, 20)) != std::string::npos;
    return false;
  })) << keeper.Err();
}

}  // namespace
}  // namespace vigilog::testing
