// vigilog-cli watch end to end: the program runs beside a log that the test
// writes, and its output is read as it grows. Waits are generous and only
// ever wait for output; nothing here measures time.
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "platform/paths.h"
#include "shots/cli_fixture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace vigilog::testing {
namespace {

using Json = nlohmann::ordered_json;

const std::string kBuild = "'xrCore' build 3795, Sep 16 2008\r\n";
const std::string kShot =
    "Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=50.00\r\n";
const std::string kProbe =
    "Probe killed by Sync from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=1.00\r\n";

// One running `vigilog-cli watch`, its standard output and error in files.
class Watcher {
 public:
  Watcher(const std::filesystem::path& dir, const std::vector<std::string>& args)
      : out_(dir / "watch.out"), err_(dir / "watch.err") {
    std::vector<std::string> argv = {std::string(VIGILOG_BIN_DIR) + "/vigilog-cli",
                                     "--config-dir", PathToUtf8(dir / "config")};
    argv.insert(argv.end(), args.begin(), args.end());
#ifdef _WIN32
    SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
    HANDLE o = CreateFileW(out_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE e = CreateFileW(err_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string line;
    for (const auto& a : argv) line += (line.empty() ? "" : " ") + QuoteWindowsArgument(a);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = o;
    si.hStdError = e;
    std::wstring wide = PathFromUtf8(line).wstring();
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, wide.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                       &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
    }
    CloseHandle(o);
    CloseHandle(e);
#else
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    if (posix_spawn(&pid_, raw[0], &actions, nullptr, raw.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
#endif
  }

  ~Watcher() {
#ifdef _WIN32
    if (process_) {
      TerminateProcess(process_, 1);
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
    }
#else
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
#endif
  }

  bool started() const {
#ifdef _WIN32
    return process_ != nullptr;
#else
    return pid_ > 0;
#endif
  }

  std::string Out() const { return ReadBytes(out_); }
  std::string Err() const { return ReadBytes(err_); }

  // Waits (for a minute at most) until `done` holds for the output.
  bool WaitFor(const std::function<bool(const std::string& out, const std::string& err)>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
      if (done(Out(), Err())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done(Out(), Err());
  }
  bool WaitForOut(const std::string& text) {
    return WaitFor([&](const std::string& out, const std::string&) {
      return out.find(text) != std::string::npos;
    });
  }
  bool WaitForErr(const std::string& text) {
    return WaitFor([&](const std::string&, const std::string& err) {
      return err.find(text) != std::string::npos;
    });
  }

#ifndef _WIN32
  // Sends `signal` and waits for the end; the exit status, -1 for another end.
  int Stop(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
#endif

 private:
  std::filesystem::path out_, err_;
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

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
