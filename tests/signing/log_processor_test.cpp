// The log processor run: marker rule, report decoding, working directory and
// arguments as the child sees them, start failures, stops, private reports.
#include "signing/log_processor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>

#include <sstream>

#include "platform/process.h"
#include "test_util.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vigilog {
namespace {

using testing::FakeProcessor;
using testing::ReadBytes;
using testing::SigningDir;
using testing::WriteBytes;

// The last line that contains the marker decides, and it says yes if it holds "Ok!" anywhere, in
// exactly that case, even as "Not Ok!" or before the marker. For example, in {"Verification:
// failed", "Verification: Ok!"} the second line decides, so the result is true. A line with "Ok!"
// but no marker never counts.
TEST(MarkerLineSaysOk, LastMarkerLineDecidesAndOkIsCaseSensitive) {
  struct Case {
    std::vector<std::string> lines;
    bool ok;
  };
  const Case cases[] = {
      {{"Verification: Ok!"}, true},
      {{"Verification: Not Ok!"}, true},
      {{"Ok! Verification:"}, true},
      {{"Verification: Ok!", "Verification: failed"}, false},
      {{"Verification: failed", "Verification: Ok!"}, true},
      {{"Verification: ok!"}, false},
      {{"Verification: OK!"}, false},
      {{"verification: Ok!"}, false},
      {{"Verification: done", "Ok!"}, false},
      {{"Ok!"}, false},
      {{}, false},
      {{"Save log: Ok!"}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& l : c.lines) shown += "[" + l + "]";
    // The joined lines, each in brackets, show which case failed, including the empty list.
    EXPECT_EQ(MarkerLineSaysOk(c.lines, kVerificationMarker), c.ok) << shown;
  }
  // The marker passed in chooses which lines can decide: here the verification failure is ignored
  // and the save-log line gives true.
  EXPECT_TRUE(MarkerLineSaysOk({"Verification: failed", "Save log: Ok!"},
                               kSaveLogMarker));
}

// Only the deciding line, the last one with the marker, matters: "no public key" in an earlier
// line, in a line without the marker or in a line that says "Ok!" does not count.
TEST(MarkerLineSaysNoPublicKey, OnlyWhenTheDecidingLineFailsForTheKey) {
  struct Case {
    std::vector<std::string> lines;
    bool no_key;
  };
  const Case cases[] = {
      {{"Verification: failed - no public key"}, true},
      {{"Verification: failed - bad signature",
        "Verification: failed - no public key"},
       true},
      {{"Verification: failed - no public key",
        "Verification: failed - bad signature"},
       false},
      {{"Verification: failed - no public key", "Verification: Ok!"}, false},
      {{"Verification: Ok! no public key"}, false},
      {{"Verification: failed"}, false},
      {{"no public key"}, false},
      {{"Save log: failed - no public key"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& l : c.lines) shown += "[" + l + "]";
    EXPECT_EQ(MarkerLineSaysNoPublicKey(c.lines, kVerificationMarker), c.no_key)
        << shown;
  }
}

// The key file takes the program's name with its extension replaced by ".pub", so ".exe" is
// dropped rather than kept before ".pub".
TEST(PublicKeyPathOf, BesideTheRealProgramNamedAfterIt) {
  EXPECT_EQ(PublicKeyPathOf("/opt/vigilog/stalker_logproc"),
            "/opt/vigilog/stalker_logproc.pub");
  EXPECT_EQ(PublicKeyPathOf("/opt/vigilog/stalker_logproc.exe"),
            "/opt/vigilog/stalker_logproc.pub");
#ifndef _WIN32  // symbolic links need a privilege on Windows
  // A link on PATH: the processor looks beside the file it really is.
  SigningDir dir;
  // The link lives in another folder, so a key looked up beside the link's own path would give a
  // different path than the expected one.
  std::filesystem::create_directories(dir / "real");
  WriteBytes(dir / "real" / "stalker_logproc", "");
  std::filesystem::create_symlink(dir / "real" / "stalker_logproc",
                                  dir / "link");
  EXPECT_EQ(PublicKeyPathOf(dir / "link"),
            std::filesystem::canonical(dir / "real") / "stalker_logproc.pub");
#endif
}

// A CR LF pair, a lone LF and a lone CR each end one line, a blank line between two ends is kept,
// and a final line end adds no empty last line.
TEST(ReportLines, SplitsAtEveryLineEndAndDecodesByByteOrderMark) {
  EXPECT_EQ(ReportLines("a\r\nb\nc\rd"),
            (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(ReportLines("a\r\n\r\nb\r\n"),
            (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(ReportLines(""), std::vector<std::string>{});
  EXPECT_EQ(ReportLines("\xEF\xBB\xBFVerification: Ok!"),
            std::vector<std::string>{"Verification: Ok!"});
  // The length is given explicitly because the bytes hold zeros that would otherwise end the
  // string early.
  const std::string utf16le("\xFF\xFEO\0k\0!\0\r\0\n\0\x16\x04", 14);
  EXPECT_EQ(ReportLines(utf16le), (std::vector<std::string>{"Ok!", "Ж"}));
  const std::string utf16be("\xFE\xFF\0O\0k\0!", 8);
  EXPECT_EQ(ReportLines(utf16be), std::vector<std::string>{"Ok!"});
  EXPECT_EQ(ReportLines("\xC6"),
            std::vector<std::string>{"Ж"});  // Windows-1251
}

// The folder keeps "/" only when the log sits at the root, so "/logs/a b.log" gives "/logs" but
// "/x.log" gives "/".
TEST(LocateLog, FolderWithoutTrailingSeparatorExceptAtTheRoot) {
  const LogLocation blanks = LocateLog("/logs/a b.log");
  EXPECT_EQ(blanks.folder, "/logs");
  EXPECT_EQ(blanks.file_name, "a b.log");
  const LogLocation root = LocateLog("/x.log");
  EXPECT_EQ(root.folder, "/");
  EXPECT_EQ(root.file_name, "x.log");
}

// Both runs pass only the bare file name, because the working directory already is the log's
// folder; the marker and the failure caption depend on the kind of run.
TEST(LogProcessorRuns, ArgumentsOfTheTwoRuns) {
  const LogProcessorRun v = VerificationRun("/logs/server_2011.log");
  EXPECT_EQ(v.working_directory, "/logs");
  EXPECT_EQ(v.arguments, std::vector<std::string>{"server_2011.log"});
  EXPECT_EQ(v.marker, "Verification:");
  EXPECT_EQ(v.failure_caption, "Ошибка верификации");
  const LogProcessorRun s =
      SaveLogRun("/logs/server_2011.log", "Wolf_77", "/reports/Wolf_77.txt");
  EXPECT_EQ(s.arguments, (std::vector<std::string>{"server_2011.log", "Wolf_77",
                                                   "/reports/Wolf_77.txt"}));
  EXPECT_EQ(s.marker, "Save log:");
  EXPECT_EQ(s.failure_caption, "Ошибка сохранения");
}

// Whether the process of that id still runs (a zombie counts as ended only
// once it has been reaped).
bool ProcessIsRunning(pid_t pid) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (h == nullptr) return false;
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
#else
  // kill with signal 0 only checks the process: it succeeds for a live process or an unreaped
  // zombie, and a failure other than ESRCH, such as no permission, still means the process exists.
  return ::kill(pid, 0) == 0 || errno != ESRCH;
#endif
}

// What the fake processor saw: its working directory and its arguments.
struct Seen {
  pid_t pid = 0;
  std::string cwd;
  std::vector<std::string> args;
};

// The layout matches what the fake writes: a pid line, a working-directory line, then each
// argument followed by a zero byte, so an empty argument still reads as an empty entry and no
// extra entry follows the last one. stol throws if the pid line is empty or not a number.
Seen ParseSeen(const std::string& bytes) {
  std::istringstream in(bytes);
  Seen seen;
  std::string pid;
  std::getline(in, pid);
  seen.pid = static_cast<pid_t>(std::stol(pid));
  std::getline(in, seen.cwd);
  std::string arg;
  while (std::getline(in, arg, '\0')) seen.args.push_back(arg);
  return seen;
}

Seen ReadSeen(const std::filesystem::path& dir) {
  return ParseSeen(ReadBytes(dir / "args.txt"));
}

// The record of a child that is still running. It appears by a rename, and
// under Wine opening it can still fail for a moment: until it reads as a
// whole line or more, it is read again (an absent file reads as nothing).
Seen AwaitSeen(const std::filesystem::path& dir) {
  // This loops until the line appears, so a child that never starts would hang the test. Any line
  // end is enough, because the file only appears by rename once its writer has finished.
  for (;;) {
    const std::string bytes = ReadBytes(dir / "args.txt");
    if (bytes.find('\n') != std::string::npos) return ParseSeen(bytes);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class FakeProcessorRun : public ::testing::Test {
 protected:
  // A log folder with blanks in its name, as administrators' folders have.
  SigningDir dir_{"vigilog logs with blanks"};

  // The program is always replaced by the fake, and each failure is recorded as "caption|text"
  // only when a list is given.
  bool Run(LogProcessorRun run, std::vector<std::string>* failures = nullptr) {
    run.program = PathToUtf8(FakeProcessor());
    return RunLogProcessor(
        run, std::stop_token(),
        [failures](const std::string& caption, const std::string& text) {
          if (failures) failures->push_back(caption + "|" + text);
        });
  }
};

// The same marker cases as above, now through a real child: the fake prints report.txt from the
// log's folder, which works because the run starts there. The log file itself is never created.
TEST_F(FakeProcessorRun, ReportExamplesDecideTheResult) {
  struct Case {
    std::string report;
    bool ok;
  };
  const Case cases[] = {
      {"Verification: Ok!\r\n", true},
      {"checking...\nVerification: Ok!\nVerification: failed\n", false},
      {"Verification: failed\r\nVerification: Ok!\r\n", true},
      {"Verification: ok!\n", false},
      {"Verification: OK!\n", false},
      {"Verification: Not Ok!\n", true},
      {"Verification: done\nOk!\n", false},
      {"", false},
      {"Verification: Ok!", true},  // no line end at the end of the report
  };
  for (const Case& c : cases) {
    WriteBytes(dir_ / "report.txt", c.report);
    EXPECT_EQ(Run(VerificationRun(dir_ / "a b.log")), c.ok) << c.report;
  }
}

TEST_F(FakeProcessorRun, LogWithBlanksRunsInItsFolderWithItsNameAsOneArgument) {
  WriteBytes(dir_ / "report.txt", "Verification: Ok!\n");
  ASSERT_TRUE(Run(VerificationRun(dir_ / "a b.log")));
  const Seen seen = ReadSeen(dir_.path());
  // Compared as paths, not strings, so that different spellings of the same folder still match.
  EXPECT_EQ(std::filesystem::path(seen.cwd), dir_.path());
  EXPECT_EQ(seen.args, std::vector<std::string>{"a b.log"});
}

TEST_F(FakeProcessorRun, NickArrivesAsOneArgumentWhateverItHolds) {
  WriteBytes(dir_ / "report.txt", "Save log: Ok!\n");
  const std::string nicks[] = {
      "Wolf \"77\"", "\"",
      "a b  c",      "$(touch pwned) `id` ; rm -rf x & | > <",
      "\\\"",        "--public-key",
      "Волк",        "",
      "%PATH% ^& 100%^",  "a\\b\\ \\\\\"",
  };
  for (const std::string& nick : nicks) {
    // Only the arguments are checked; the fake never writes the target, so its folder is never
    // created.
    const std::filesystem::path target = dir_ / "out dir" / "Wolf 77.txt";
    ASSERT_TRUE(Run(SaveLogRun(dir_ / "a b.log", nick, target))) << nick;
    const Seen seen = ReadSeen(dir_.path());
    EXPECT_EQ(seen.args,
              (std::vector<std::string>{"a b.log", nick, PathToUtf8(target)}))
        << nick;
  }
  // Each nick arrived unchanged as one argument, and nothing in them was run by a shell: the file
  // the command text would create is absent.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
}

TEST_F(FakeProcessorRun, MissingProgramReportsTheSystemTextWithTheCaption) {
  std::vector<std::string> failures;
  LogProcessorRun run = VerificationRun(dir_ / "a b.log");
  // A bare name that no folder holds: the failure text must be the system's message for a missing
  // file, under the run's caption.
  run.program = "vigilog_no_such_processor";
  EXPECT_FALSE(RunLogProcessor(run, std::stop_token(),
                               [&](const std::string& c, const std::string& t) {
                                 failures.push_back(c + "|" + t);
                               }));
  EXPECT_EQ(failures, std::vector<std::string>{"Ошибка верификации|" +
                                               SystemErrorText(ENOENT)});

  failures.clear();
  run = SaveLogRun(dir_ / "no such folder" / "a.log", "n", "/t.txt");
  // Here the program exists, but the log's folder does not, so starting fails in the working
  // directory instead.
  EXPECT_FALSE(Run(run, &failures));  // the working directory does not exist
#ifdef _WIN32
  const int missing_folder = ERROR_DIRECTORY;  // what CreateProcessW says
#else
  const int missing_folder = ENOENT;
#endif
  EXPECT_EQ(failures, std::vector<std::string>{"Ошибка сохранения|" +
                                               SystemErrorText(missing_folder)});
}

TEST_F(FakeProcessorRun, StopEndsTheChildAndTheRun) {
  WriteBytes(dir_ / "report.txt", "SLEEP\n");
  std::exception_ptr thrown;
  // A joining thread: whatever fails below, leaving the test stops the run,
  // which ends the sleeping child instead of leaving it behind.
  std::jthread runner([&](std::stop_token stop) {
    LogProcessorRun run = VerificationRun(dir_ / "a.log");
    run.program = PathToUtf8(FakeProcessor());
    try {
      RunLogProcessor(run, stop, nullptr);
    } catch (...) {
      thrown = std::current_exception();
    }
  });
  // Waiting for the record before stopping ensures the stop meets a live, sleeping child rather
  // than one that has not started yet.
  const pid_t child = AwaitSeen(dir_.path()).pid;
  runner.request_stop();
  runner.join();
  ASSERT_TRUE(thrown);
  // A stop is reported by throwing LogProcessorStopped, not by returning false.
  EXPECT_THROW(std::rethrow_exception(thrown), LogProcessorStopped);
  EXPECT_FALSE(ProcessIsRunning(child));
}

// Two folders with opposite reports run in parallel 15 times each; one wrong verdict would show
// that a run read the other run's report.
TEST_F(FakeProcessorRun, OverlappingRunsReadOnlyTheirOwnReportsAndLeaveNoFile) {
  SigningDir tmp{"vigilog tmp"};
  SigningDir other{"vigilog other logs"};
  // The temporary folder is made private, so is_empty below shows that no run left anything there.
  testing::ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  WriteBytes(dir_ / "report.txt", "Verification: Ok!\n");
  WriteBytes(other / "report.txt", "Verification: failed\n");
  std::atomic<int> wrong{0};
  auto loop = [&](const std::filesystem::path& log, bool expected) {
    for (int i = 0; i < 15; ++i) {
      LogProcessorRun run = VerificationRun(log);
      run.program = PathToUtf8(FakeProcessor());
      if (RunLogProcessor(run, std::stop_token(), nullptr) != expected) ++wrong;
    }
  };
  std::thread a(loop, dir_ / "a.log", true);
  std::thread b(loop, other / "b.log", false);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
  // The relative path checks the test's own current directory.
  EXPECT_FALSE(std::filesystem::exists("temp.tmp"));
}

TEST_F(FakeProcessorRun, NoTemporaryFileIsAnErrorNotAVerdict) {
  // The temporary folder points at a folder that is never created, so the run fails before it can
  // reach a verdict.
  testing::ScopedEnv tmpdir("TMPDIR", (dir_ / "missing").string());
#ifdef _WIN32
  // Windows takes its temporary folder from TMP (and TEMP).
  testing::ScopedEnv tmp("TMP", (dir_ / "missing").string());
  testing::ScopedEnv temp("TEMP", (dir_ / "missing").string());
#endif
  WriteBytes(dir_ / "report.txt", "Verification: Ok!\n");
  // It must throw, not return false, so that a failure to run is never mistaken for a failed
  // verification.
  EXPECT_THROW(Run(VerificationRun(dir_ / "a.log")), std::exception);
}

}  // namespace
}  // namespace vigilog
