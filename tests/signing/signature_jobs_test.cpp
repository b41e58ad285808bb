// The two signature jobs: the bar changes they hand over, in order, and the
// generation gate that drops the changes of an earlier load.
#include "signing/signature_jobs.h"

#include <gtest/gtest.h>

#include <mutex>

#include "platform/file_stamp.h"
#include "signing/verification_bar.h"
#include "platform/process.h"
#include "test_util.h"

namespace vigilog {
namespace {

using testing::FakeProcessor;
using testing::SigningDir;
using testing::WriteBytes;

// The date handed to every job as the log's stamp. A tick verdict must carry it back unchanged.
const std::string kDate = "Дата создания:2011-05-06 07:08:09.123";

// Collects what the hooks report. Each hook takes the mutex because a job started with
// StartVerification calls them from its own thread.
struct Recorder {
  std::mutex mutex;
  // Each bar change paired with the generation it was sent for, in arrival order.
  std::vector<std::pair<std::uint64_t, BarUpdate>> updates;
  // Only the first argument of each start failure is kept.
  std::vector<std::string> failures;
  // The durations the job asked to wait. The hook records them instead of sleeping, so tests run
  // without delay.
  std::vector<std::chrono::milliseconds> pauses;

  SignatureJobHooks Hooks() {
    SignatureJobHooks hooks;
    // Every job runs the fake processor unless a test replaces program.
    hooks.program = PathToUtf8(FakeProcessor());
    hooks.on_bar = [this](std::uint64_t g, const BarUpdate& u) {
      std::lock_guard lock(mutex);
      updates.emplace_back(g, u);
    };
    hooks.on_start_failure = [this](const std::string& c,
                                    const std::string& t) {
      std::lock_guard lock(mutex);
      failures.push_back(c);
    };
    hooks.pause = [this](std::chrono::milliseconds d, std::stop_token) {
      std::lock_guard lock(mutex);
      pauses.push_back(d);
    };
    return hooks;
  }
  // Reads updates without the lock, so call it only after the job has ended. Generations are
  // dropped.
  std::vector<BarUpdate> Updates() {
    std::vector<BarUpdate> out;
    for (auto& [g, u] : updates) out.push_back(u);
    return out;
  }
};

// The first change every verification sends: progress shown, a cross and the checking status.
BarUpdate Checking() {
  return {.progress_visible = true,
          .image = StatusImage::kCross,
          .status = "Идет проверка подписи",
          .date = ""};
}
// Hides progress only; every other field keeps its default.
BarUpdate Hide() { return {.progress_visible = false}; }
// The last change of a verification. ApplyBarUpdate keeps a verdict on it or else turns the bar to
// interrupted, as the last test below shows.
BarUpdate EndHandler() {
  return {.progress_visible = false, .end_of_verification = true};
}

class SignatureJobs : public ::testing::Test {
 protected:
  SigningDir dir_;
  Recorder rec_;

  // Every generation check in these tests compares with this default of 7.
  VerificationInput Verification(std::uint64_t generation = 7) {
    return {generation, dir_ / "server.log", kDate};
  }
  SaveVerificatedInput Save(std::uint64_t generation = 7) {
    return {generation,           dir_ / "server.log", "Wolf_77",
            dir_ / "Wolf_77.txt", "Лог подлинный",     kDate};
  }
  // The bar of a signed log just loaded, then every recorded change.
  BarState Replay(std::uint64_t generation = 7) {
    VerificationBar bar;
    // true marks the log as signed, which sets the bar's signed title before any change applies.
    bar.BeginLoad(generation, true);
    for (auto& [g, u] : rec_.updates) bar.Apply(g, u);
    return bar.State();
  }
};

TEST_F(SignatureJobs, AuthenticLogShowsTickVerdictAndDate) {
  // report.txt scripts what the fake processor answers.
  WriteBytes(dir_ / "report.txt", "Verification: Ok!\n");
  RunVerification(Verification(), rec_.Hooks(), {});
  const BarUpdate verdict{
      .image = StatusImage::kTick, .status = "Лог подлинный", .date = kDate};
  EXPECT_EQ(rec_.Updates(), (std::vector<BarUpdate>{Checking(), verdict, Hide(),
                                                    EndHandler()}));
  // Every change carries the generation of the input, here 7.
  for (auto& [g, u] : rec_.updates) EXPECT_EQ(g, 7u);
  // The verdict and date survive the following hide and end handler; only progress ends up hidden.
  EXPECT_EQ(Replay(), (BarState{"Лог имеет подпись", StatusImage::kTick,
                                "Лог подлинный", kDate, false}));
}

TEST_F(SignatureJobs, ForgedLogShowsCrossAndNoDate) {
  WriteBytes(dir_ / "report.txt", "Verification: failed\n");
  RunVerification(Verification(), rec_.Hooks(), {});
  const BarUpdate verdict{
      .image = StatusImage::kCross, .status = "Лог не подлинный", .date = ""};
  EXPECT_EQ(rec_.Updates(), (std::vector<BarUpdate>{Checking(), verdict, Hide(),
                                                    EndHandler()}));
  EXPECT_EQ(Replay(), (BarState{"Лог имеет подпись", StatusImage::kCross,
                                "Лог не подлинный", "", false}));
}

TEST_F(SignatureJobs, ProcessorWithoutAUsableKeyNamesTheKeyNotAForgery) {
  // A processor of its own, so that its key file is the test's to make.
  std::filesystem::create_directories(dir_ / "bin");
  // The processor is copied under dir_/bin so that its key file, next to it, sits at a path the
  // test controls.
  const std::filesystem::path processor = dir_ / "bin" / PathFromUtf8(ExecutableFileName("stalker_logproc"));
  std::filesystem::copy_file(FakeProcessor(), processor);
  const std::string key = (dir_ / "bin" / "stalker_logproc.pub").string();
  WriteBytes(dir_ / "report.txt", "Verification: failed - no public key\n");
  SignatureJobHooks hooks = rec_.Hooks();
  hooks.program = processor.string();

  RunVerification(Verification(), hooks, {});
  // With no key file, the key's path appears in the bar's date field.
  EXPECT_EQ(Replay(), (BarState{"Лог имеет подпись", StatusImage::kCross,
                                "Нет открытого ключа", key, false}));

  // Cleared so the next replay shows only the second run.
  rec_.updates.clear();
  // The key file now exists but its content is no key, which gives a different status with the
  // same path.
  WriteBytes(key, "not a key\n");
  RunVerification(Verification(), hooks, {});
  EXPECT_EQ(Replay(), (BarState{"Лог имеет подпись", StatusImage::kCross,
                                "Открытый ключ не читается", key, false}));
}

// The processor opens the log by its name: its verdict speaks for the text
// loaded only while that name still leads to the file the pass read.
TEST_F(SignatureJobs, LogReplacedAfterTheLoadIsNotVouchedFor) {
  const BarState changed{"Лог имеет подпись", StatusImage::kCross,
                         "Лог изменился во время проверки", "", false};
  WriteBytes(dir_ / "report.txt", "Verification: Ok!\n");
  WriteBytes(dir_ / "server.log", "the loaded text\r\n");
  VerificationInput input = Verification();
  // The stamp of the file as loaded; each following run compares the log against it.
  input.loaded_file = StampFile(input.current_log_path);
  RunVerification(input, rec_.Hooks(), {});
  EXPECT_EQ(Replay().status, "Лог подлинный");

  // Swapped (same size) between the load and the check: not even asked.
  rec_.updates.clear();
  // The fake processor writes args.txt when it runs, so its absence afterwards shows the processor
  // was never started.
  std::filesystem::remove(dir_ / "args.txt");
  WriteBytes(dir_ / "other.log", "the other text\r\n");
  // The rename puts a different file under the log's name, so the earlier stamp no longer matches.
  std::filesystem::rename(dir_ / "other.log", dir_ / "server.log");
  RunVerification(input, rec_.Hooks(), {});
  EXPECT_EQ(Replay(), changed);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "args.txt"));

  // Swapped while the processor runs.
  rec_.updates.clear();
  // Restamped so that the check before the run passes and only the swap during the run can fail
  // it.
  input.loaded_file = StampFile(input.current_log_path);
  WriteBytes(dir_ / "swap.txt", "the third text\r\n");
  RunVerification(input, rec_.Hooks(), {});
  // swap.txt gone confirms the swap took place during the run before the verdict is judged.
  ASSERT_FALSE(std::filesystem::exists(dir_ / "swap.txt"));
  EXPECT_EQ(Replay(), changed);

  // Gone altogether.
  rec_.updates.clear();
  input.loaded_file = StampFile(input.current_log_path);
  // No file at all under the name: the stamp cannot match.
  std::filesystem::remove(dir_ / "server.log");
  RunVerification(input, rec_.Hooks(), {});
  EXPECT_EQ(Replay(), changed);
}

// A path with no program: the start failure is reported once, and the bar ends on not authentic.
TEST_F(SignatureJobs, MissingProcessorIsReportedAndCountsAsNotAuthentic) {
  SignatureJobHooks hooks = rec_.Hooks();
  hooks.program = (dir_ / "no_processor_here").string();
  RunVerification(Verification(), hooks, {});
  EXPECT_EQ(rec_.failures, std::vector<std::string>{"Ошибка верификации"});
  EXPECT_EQ(Replay().status, "Лог не подлинный");
}

TEST_F(SignatureJobs, ErrorOfTheRunEndsAsInterrupted) {
  // A missing temporary folder makes the run fail before any verdict. Only the checking change and
  // the end handler arrive, so the end handler turns the running state into interrupted.
  testing::ScopedEnv tmpdir("TMPDIR", (dir_ / "missing").string());
#ifdef _WIN32
  // Windows takes its temporary folder from TMP (and TEMP).
  testing::ScopedEnv tmp("TMP", (dir_ / "missing").string());
  testing::ScopedEnv temp("TEMP", (dir_ / "missing").string());
#endif
  RunVerification(Verification(), rec_.Hooks(), {});
  EXPECT_EQ(rec_.Updates(), (std::vector<BarUpdate>{Checking(), EndHandler()}));
  EXPECT_EQ(Replay(), (BarState{"Лог имеет подпись", StatusImage::kCross,
                                "Проверка прервана", "", false}));
}

TEST_F(SignatureJobs, StoppingAHungProcessorInterruptsTheCheck) {
  WriteBytes(dir_ / "report.txt", "SLEEP\n");
  {
    // The jthread's destructor requests a stop and joins.
    std::jthread job = StartVerification(Verification(), rec_.Hooks());
    // Waits until the processor has really started, so that the stop interrupts a running check
    // and not one yet to begin.
    testing::AwaitFile(dir_ / "args.txt");
  }  // destroying the job requests the stop and waits for it
  EXPECT_EQ(rec_.Updates(), (std::vector<BarUpdate>{Checking(), EndHandler()}));
  EXPECT_EQ(Replay().status, "Проверка прервана");
  EXPECT_FALSE(Replay().progress_visible);
}

// The expected order is saving shown, the outcome, hide, then the verdict restored from the Save
// input, with one recorded 3000 ms pause before the restore.
TEST_F(SignatureJobs, SavedCopyShowsOutcomeForThreeSecondsThenTheVerdictAgain) {
  WriteBytes(dir_ / "report.txt", "Save log: Ok!\n");
  RunSaveVerificated(Save(), rec_.Hooks(), {});
  EXPECT_EQ(
      rec_.Updates(),
      (std::vector<BarUpdate>{
          {.progress_visible = true, .status = "Идет сохранение", .date = ""},
          {.status = "Файл сохранен"},
          Hide(),
          {.image = StatusImage::kTick,
           .status = "Лог подлинный",
           .date = kDate},
      }));
  EXPECT_EQ(rec_.pauses, std::vector<std::chrono::milliseconds>{
                             std::chrono::milliseconds(3000)});
}

TEST_F(SignatureJobs, CopyNotSavedShowsCrossThenTheVerdictAgain) {
  WriteBytes(dir_ / "report.txt", "Save log: failed\n");
  RunSaveVerificated(Save(), rec_.Hooks(), {});
  const std::vector<BarUpdate> updates = rec_.Updates();
  ASSERT_EQ(updates.size(), 4u);
  // A failed save shows a cross with no date, yet the final replay restores the tick verdict
  // carried by the input.
  EXPECT_EQ(updates[1], (BarUpdate{.image = StatusImage::kCross,
                                   .status = "Файл не сохранен",
                                   .date = ""}));
  EXPECT_EQ(Replay(), (BarState{"Лог имеет подпись", StatusImage::kTick,
                                "Лог подлинный", kDate, false}));
}

// With the temporary folder missing the save fails, but the outcome and a hide still follow, so
// progress is not left visible.
TEST_F(SignatureJobs, SaveErrorDoesNotLeaveTheBarRunning) {
  testing::ScopedEnv tmpdir("TMPDIR", (dir_ / "missing").string());
  RunSaveVerificated(Save(), rec_.Hooks(), {});
  const std::vector<BarUpdate> updates = rec_.Updates();
  ASSERT_GE(updates.size(), 3u);
  EXPECT_EQ(updates[1].status, "Файл не сохранен");
  EXPECT_EQ(updates[2], Hide());
}

TEST_F(SignatureJobs, StopDuringThePauseRestoresNothing) {
  WriteBytes(dir_ / "report.txt", "Save log: Ok!\n");
  SignatureJobHooks hooks = rec_.Hooks();
  std::stop_source stop;
  // Requesting the stop from inside the pause simulates a stop that arrives while the outcome is
  // shown.
  hooks.pause = [&stop](std::chrono::milliseconds, std::stop_token) {
    stop.request_stop();
  };
  RunSaveVerificated(Save(), hooks, stop.get_token());
  // After a stop in the pause, no verdict is restored: the hide is the last change.
  EXPECT_EQ(rec_.Updates().back(), Hide());
}

// The stop is already requested, so the one-hour sleep must return at once.
TEST(InterruptibleSleep, ReturnsAtOnceOnStop) {
  std::stop_source stop;
  stop.request_stop();
  InterruptibleSleep(std::chrono::hours(1),
                     stop.get_token());  // would hang otherwise
}

// The generation gate: Apply returns false for a generation older than the current load and leaves
// the state untouched.
TEST(VerificationBar, ChangesOfAnEarlierLoadAreDropped) {
  VerificationBar bar;
  bar.BeginLoad(1, true);
  ASSERT_TRUE(bar.Apply(1, Checking()));
  bar.BeginLoad(2, false);  // another log, unsigned, loaded meanwhile
  const BarState unsigned_bar{"Лог не имеет подписи", StatusImage::kNone, "",
                              "", false};
  EXPECT_EQ(bar.State(), unsigned_bar);
  EXPECT_FALSE(bar.Apply(
      1,
      {.image = StatusImage::kTick, .status = "Лог подлинный", .date = kDate}));
  EXPECT_FALSE(bar.Apply(1, EndHandler()));
  EXPECT_EQ(bar.State(), unsigned_bar);
  // The dropped tick from the old load must not count as a confirmed signature either.
  EXPECT_FALSE(bar.SignatureConfirmed());
}

// The old job runs a complete pass with an Ok report, yet the bar keeps the newer load's checking
// state, its progress and its cross.
TEST(VerificationBar, StaleJobRunningBesideANewCheckTouchesOnlyItsOwnLoad) {
  SigningDir dir;
  WriteBytes(dir / "report.txt", "Verification: Ok!\n");
  VerificationBar bar;
  bar.BeginLoad(1, true);
  bar.BeginLoad(2, true);  // a newer signed log; its check has begun
  bar.Apply(2, Checking());
  SignatureJobHooks hooks;
  hooks.program = PathToUtf8(FakeProcessor());
  hooks.on_bar = [&bar](std::uint64_t g, const BarUpdate& u) {
    bar.Apply(g, u);
  };
  RunVerification({1, dir / "old.log", kDate}, hooks,
                  {});  // the old load's job ends late
  EXPECT_EQ(bar.State().status, "Идет проверка подписи");
  EXPECT_TRUE(bar.State().progress_visible);
  EXPECT_EQ(bar.State().image, StatusImage::kCross);
}

// The end handler keeps each verdict status, with its date, and only hides progress. Any other
// status, such as still checking, becomes interrupted, and the image stays as it was.
TEST(VerificationBar, EndHandlerKeepsAVerdictAndOtherwiseSaysInterrupted) {
  for (const char* status :
       {"Лог подлинный", "Лог не подлинный", "Нет открытого ключа",
        "Открытый ключ не читается", "Лог изменился во время проверки"}) {
    BarState s{"Лог имеет подпись", StatusImage::kTick, status, kDate, true};
    ApplyBarUpdate(s, EndHandler());
    EXPECT_EQ(s.status, status);
    EXPECT_FALSE(s.progress_visible);
    EXPECT_EQ(s.date, kDate);
  }
  BarState s{"Лог имеет подпись", StatusImage::kCross, "Идет проверка подписи",
             "", true};
  ApplyBarUpdate(s, EndHandler());
  EXPECT_EQ(s.status, "Проверка прервана");
  EXPECT_EQ(s.image, StatusImage::kCross);
}

}  // namespace
}  // namespace vigilog
