// The suspicious-player scan: marks in order, the skip rules, the list read
// per shot, unreadable numbers, no table, start failure and stopping.
#include "shots/check_players.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "players/list_marks.h"
#include "settings/options.h"
#include "shots/shots_fixtures.h"

namespace vigilog {
namespace {

using testing::FakeTable;
using testing::MakeLog;
using Marks = std::vector<std::string>;

// A dialect-4 shot whose HIT 0.70 is above the 0.55 limit of AbcTable and whose HIM 50.00 is in
// kDefaultHims, so it draws a hims mark whenever that list is in use.
const std::string kShot =
    "Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 HIM=50.00";

// The opener ignores the Edition it is given and returns the same shared table on every call, or
// null when null was passed.
TableOpener OpenerOf(std::shared_ptr<const WeaponTableFile> table) {
  return [table](Edition) { return table; };
}

// Runs one scan on the calling thread over a snapshot of generation 7, with a hit-impulse list
// built from hims.
ScanResult Scan(const std::vector<std::string>& lines, int dialect, int build,
                std::shared_ptr<const WeaponTableFile> table,
                const std::string& hims = kDefaultHims) {
  const ParsedLog log = MakeLog(lines, dialect, build);
  const HitImpulseListSource list(hims);
  return CheckPlayers(SnapshotForScan(log, 7), OpenerOf(std::move(table)),
                      list);
}

// A single entry for mp_wpn_abc: AP key 0.10, hit limits "0.5; 0.55", and a hit impulse limit of
// 100.00.
std::shared_ptr<FakeTable> AbcTable() {
  auto table = std::make_shared<FakeTable>();
  table->Limits("mp_wpn_abc", "0.10", "0.5; 0.55", "100.00");
  return table;
}

struct ScanCase {
  const char* name;
  std::vector<std::string> lines;
  int dialect;
  Marks marks;
  // hims defaults to empty here, unlike in Scan, so a case draws hims marks only when it names a
  // list.
  std::string hims = "";
};

// For each shot the marks come in a fixed order: the hims mark, then killer=, then killed=. A
// weapon with no entry is compared with 0, so 0.01 is over it and 0.00 is not.
TEST(CheckPlayers, Marks) {
  const ScanCase cases[] = {
      {"over the hit power limit",
       {kShot},
       4,
       {"killer=Wolf_77", "killed=Raven"}},
      {"listed value, then over the limit",
       {kShot},
       4,
       {"hims=Wolf_77", "killer=Wolf_77", "killed=Raven"},
       kDefaultHims},
      {"knife with a listed value: no hims mark",
       {"Raven killed by Wolf_77 from mp_wpn_knife_abc HT=1 HIT=0.70 AP=0.10 "
        "HIM=50.00"},
       4,
       {"killer=Wolf_77", "killed=Raven"},
       kDefaultHims},
      {"missing entry compares with 0",
       {"Raven killed by Wolf_77 from mp_wpn_zzz HT=1 HIT=0.01 AP=0.10 "
        "HIM=0.00"},
       4,
       {"killer=Wolf_77", "killed=Raven"}},
      {"a missing entry and zero values are not over 0",
       {"Raven killed by Wolf_77 from mp_wpn_zzz HT=1 HIT=0.00 AP=0.10 "
        "HIM=0.00"},
       4,
       {}},
      {"hit impulse over its limit",
       {"Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.50 AP=0.10 "
        "HIM=100.01"},
       4,
       {"killer=Wolf_77", "killed=Raven"}},
      {"equal values are not over",
       {"Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.55 AP=0.10 "
        "HIM=100.00"},
       4,
       {}},
      {"the AP value has no sign",
       {"Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.50 AP=-0.10 "
        "HIM=1.00"},
       3,
       {}},
      {"skipped weapons",
       {"Raven killed by Wolf_77 [grenade_f1] HT=1 HIT=9.70 AP=0.10 HIM=50.00",
        "Raven killed by Wolf_77 from Wolf_77 HT=1 HIT=9.70 AP=0.10 HIM=50.00",
        "Raven killed by Wolf_77 [mp_actor] HT=1 HIT=9.70 AP=0.10 HIM=50.00",
        "Raven killed by Wolf_77 from mp_wpn_rpg7 HT=1 HIT=9.70 AP=0.10 "
        "HIM=50.00"},
       4,
       {},
       kDefaultHims},
      {"level prefix and brackets",
       {"Wolf_77 [level_prefix_mp_wpn_abc] Raven HT 1 HP 0.50 BT 1 HIM 50.00 "
        "K_AP 0.10"},
       1,
       {"hims=Wolf_77"},
       kDefaultHims},
      {"dialect 2 writes an empty victim",
       {"Wolf_77 [mp_wpn_abc] Raven HP 0.70 DIST 1.00 K_AP 0.10"},
       2,
       {"killer=Wolf_77", "killed="}},
      {"duplicates kept in order",
       {kShot,
        "Wolf_77 killed by Raven from mp_wpn_abc HT=1 HIT=0.70 AP=0.10 "
        "HIM=1.00",
        kShot},
       4,
       {"killer=Wolf_77", "killed=Raven", "killer=Raven", "killed=Wolf_77",
        "killer=Wolf_77", "killed=Raven"}},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Dialects 1 and 2 are run under build 3312 and the others under 3795.
    const ScanResult r = Scan(c.lines, c.dialect, c.dialect <= 2 ? 3312 : 3795,
                              AbcTable(), c.hims);
    EXPECT_EQ(r.status, ScanStatus::kCompleted);
    EXPECT_EQ(r.marks, c.marks);
    // generation is passed through from the snapshot unchanged, so a result can be matched to the
    // load that started it.
    EXPECT_EQ(r.generation, 7u);
    EXPECT_EQ(r.skipped_shots, 0u);
  }
}

// mp_wpn_bad has a hit limit that is no number. The shot is counted as skipped without stopping
// the scan, and the shots before and after it are judged as usual.
TEST(CheckPlayers, ALimitThatIsNoNumberSkipsOnlyThatShot) {
  auto table = AbcTable();
  table->Limits("mp_wpn_bad", "0.10", "abc");
  const ScanResult r = Scan({kShot,
                             "Raven killed by Wolf_77 from mp_wpn_bad HT=1 "
                             "HIT=0.70 AP=0.10 HIM=50.00",
                             "Wolf_77 killed by Raven from mp_wpn_abc HT=1 "
                             "HIT=0.70 AP=0.10 HIM=1.00"},
                            4, 3795, table, kDefaultHims);
  EXPECT_EQ(r.status, ScanStatus::kCompleted);
  EXPECT_EQ(r.examined, 3u);
  EXPECT_EQ(r.skipped_shots, 1u);
  // The listed value of the unreadable shot was judged before its limits.
  EXPECT_EQ(r.marks, (Marks{"hims=Wolf_77", "killer=Wolf_77", "killed=Raven",
                            "hims=Wolf_77", "killer=Raven", "killed=Wolf_77"}));
  // Each mark names the kill line it came from.
  EXPECT_EQ(r.mark_lines, (std::vector<std::size_t>{0, 0, 0, 1, 2, 2}));
}

// The hit power of 0.50 is within the limits, but the dialect-2 line has no hit impulse to compare
// with the 100.00 limit, so the shot is skipped and no mark is made.
TEST(CheckPlayers, AMissingValueAgainstALimitIsSkippedAndCounted) {
  // A hit line without a hit impulse, whose hit power is within its limit.
  const ScanResult r = Scan({"Wolf_77 [mp_wpn_abc] Raven HP 0.50 K_AP 0.10"}, 2,
                            3795, AbcTable());
  EXPECT_EQ(r.marks, Marks{});
  EXPECT_EQ(r.skipped_shots, 1u);
}

// Build 0 has no table, so the scan ends with kNoTable before it ever calls the opener and without
// examining a single line.
TEST(CheckPlayers, BuildWithoutTableEndsAtOnceWithoutMarks) {
  bool opened = false;
  const ParsedLog log = MakeLog({kShot}, 4, 0);
  const HitImpulseListSource list(kDefaultHims);
  const ScanResult r = CheckPlayers(
      SnapshotForScan(log, 1),
      [&](Edition) -> std::shared_ptr<const WeaponTableFile> {
        opened = true;
        return nullptr;
      },
      list);
  EXPECT_EQ(r.status, ScanStatus::kNoTable);
  EXPECT_TRUE(r.marks.empty());
  EXPECT_EQ(r.examined, 0u);
  EXPECT_FALSE(opened);
}

// With a null table under build 3967, every limit reads as 0, so HIT 0.70 is over it; the empty
// list gives no hims mark.
TEST(CheckPlayers, MissingTableFileReadsAsZeroLimits) {
  const ScanResult r = Scan({kShot}, 4, 3967, nullptr, "");
  EXPECT_EQ(r.marks, (Marks{"killer=Wolf_77", "killed=Raven"}));
}

// An exception from the opener becomes a kFailed result whose error carries the exception's
// message unchanged.
TEST(CheckPlayers, TableThatCannotBeOpenedIsAnErrorResult) {
  const ParsedLog log = MakeLog({kShot}, 4, 3795);
  const HitImpulseListSource list(kDefaultHims);
  const ScanResult r = CheckPlayers(
      SnapshotForScan(log, 1),
      [](Edition) -> std::shared_ptr<const WeaponTableFile> {
        throw std::runtime_error("Отказано в доступе");
      },
      list);
  EXPECT_EQ(r.status, ScanStatus::kFailed);
  EXPECT_EQ(r.error, "Отказано в доступе");
  EXPECT_TRUE(r.marks.empty());
}

TEST(CheckPlayers, ListChangeAppliesToLaterShots) {
  const std::string listed =
      "Raven killed by Wolf_77 from mp_wpn_abc HT=1 HIT=0.10 AP=0.10 HIM=50.00";
  const ParsedLog log = MakeLog({listed, listed, listed, listed}, 4, 3795);
  CheckPlayersInput input = SnapshotForScan(log, 3);
  input.batch_lines = 2;
  HitImpulseListSource list(kDefaultHims);
  Marks batched;
  std::vector<std::size_t> progress;
  const ScanResult r =
      CheckPlayers(input, OpenerOf(AbcTable()), list, {}, [&](ScanBatch batch) {
        EXPECT_EQ(batch.generation, 3u);
        EXPECT_EQ(batch.total, 4u);
        progress.push_back(batch.examined);
        batched.insert(batched.end(), batch.marks.begin(), batch.marks.end());
        list.Publish("1.00; 2.00;");  // the user edits the list during the scan
      });
  EXPECT_EQ(r.marks, (Marks{"hims=Wolf_77", "hims=Wolf_77"}));
  // The batches together hand over exactly the marks of the final result, in the same order.
  EXPECT_EQ(batched, r.marks);
  EXPECT_EQ(progress, (std::vector<std::size_t>{2, 4}));
}

// The job scans on its own thread and calls the batch callback once per line; three shots with
// three marks each give 9 marks. get() blocks until the end callback fulfils the promise.
TEST(CheckPlayersJob, RunsInTheBackgroundAndHandsOverBatches) {
  const ParsedLog log = MakeLog({kShot, kShot, kShot}, 4, 3795);
  CheckPlayersInput input = SnapshotForScan(log, 9);
  input.batch_lines = 1;
  auto list = std::make_shared<HitImpulseListSource>(std::string(kDefaultHims));
  std::promise<ScanResult> finished;
  Marks batched;  // written by the scan's thread only, read after the end
  CheckPlayersJob job(
      std::move(input), OpenerOf(AbcTable()), list,
      [&](ScanBatch b) {
        batched.insert(batched.end(), b.marks.begin(), b.marks.end());
      },
      [&](ScanResult r) { finished.set_value(std::move(r)); });
  const ScanResult r = finished.get_future().get();
  EXPECT_EQ(r.status, ScanStatus::kCompleted);
  EXPECT_EQ(r.generation, 9u);
  EXPECT_EQ(r.marks.size(), 9u);
  EXPECT_EQ(batched, r.marks);
}

// The snapshot is taken and its log destroyed before the job starts, so the job must keep its own
// copy of the text.
TEST(CheckPlayersJob, StopsWhenAskedAndKeepsItsBufferAlive) {
  std::vector<std::string> lines(100000, kShot);
  CheckPlayersInput input;
  {
    const ParsedLog log = MakeLog(lines, 4, 3795);
    input = SnapshotForScan(log, 2);
  }  // the store is gone; the snapshot keeps the text
  input.batch_lines = 1000;
  auto list = std::make_shared<HitImpulseListSource>(std::string(kDefaultHims));
  std::promise<ScanResult> finished;
  std::atomic<bool> first_batch{false};
  auto job = std::make_unique<CheckPlayersJob>(
      std::move(input), OpenerOf(AbcTable()), list,
      [&](ScanBatch) { first_batch = true; },
      [&](ScanResult r) { finished.set_value(std::move(r)); });
  while (!first_batch) std::this_thread::yield();
  // Destroying the job has to stop the scan and still deliver the end callback, or the get() below
  // would never return.
  job.reset();  // a new load or the program closing
  const ScanResult r = finished.get_future().get();
  // Either the stop arrived in time, or all 100000 lines had already been examined before it did.
  EXPECT_TRUE(r.status == ScanStatus::kStopped || r.examined == 100000u);
}

// The opener throws at start; the failure, with its generation 4, arrives only through the end
// callback, since the batch callback is empty.
TEST(CheckPlayersJob, StartFailureIsReportedThroughTheEndCallback) {
  const ParsedLog log = MakeLog({kShot}, 4, 3795);
  std::promise<ScanResult> finished;
  CheckPlayersJob job(
      SnapshotForScan(log, 4),
      [](Edition) -> std::shared_ptr<const WeaponTableFile> {
        throw std::runtime_error("x");
      },
      std::make_shared<HitImpulseListSource>(), {},
      [&](ScanResult r) { finished.set_value(std::move(r)); });
  const ScanResult r = finished.get_future().get();
  EXPECT_EQ(r.status, ScanStatus::kFailed);
  EXPECT_EQ(r.generation, 4u);
}

}  // namespace
}  // namespace vigilog

namespace vigilog {
namespace {

// Every third line goes over the limit with 0.90 against 0.55, giving 10000 killer/killed pairs.
// They must come out in line order even though workers scan separate parts.
TEST(CheckPlayers, MarksKeepLineOrderAcrossWorkers) {
  std::vector<std::string> lines;
  Marks expected;
  for (int i = 0; i < 30000; ++i) {
    const std::string killer = "P" + std::to_string(i);
    const bool over = i % 3 == 0;
    lines.push_back("V" + std::to_string(i) + " killed by " + killer +
                    " from mp_wpn_abc HT=1 HIT=" + (over ? "0.90" : "0.10") +
                    " AP=0.10 HIM=1.00");
    if (over) {
      expected.push_back("killer=" + killer);
      expected.push_back("killed=V" + std::to_string(i));
    }
  }
  const ScanResult r = Scan(lines, 4, 3795, AbcTable(), "");
  EXPECT_EQ(r.examined, 30000u);
  EXPECT_EQ(r.marks, expected);
}

}  // namespace
}  // namespace vigilog

namespace vigilog {
namespace {

// A modded server: its ammunition keys are not in the table, so every shot is
// compared with "0" and marked. The list marks drawn from the counts kept
// batch by batch (as the program keeps them) are those of the walk over all
// marks, and those a reader of the lines expects.
TEST(CheckPlayers, EveryShotMarkedKeepsTheListMarksRight) {
  // AP 0.107 matches no entry, so every shot is compared with 0 and HIT 0.10 is over it; HIM 50.00
  // is on the "50.00;" list, so each shot gives three marks.
  auto shot = [](const std::string& victim, const std::string& killer) {
    return victim + " killed by " + killer +
           " from mp_wpn_abc HT=1 HIT=0.10 AP=0.107 HIM=50.00";
  };
  std::vector<std::string> lines = {shot("Raven", "Wolf_77"),
                                    shot("Wolf_77", "Raven"),
                                    shot("Ghost", "Raven"),
                                    shot("Медведь", "Мишка_2008")};
  // Then enough shots among a crowd for several batches on several workers.
  for (int i = 0; i < 20000; ++i)
    lines.push_back(shot("P" + std::to_string(i % 97),
                         "P" + std::to_string((i * 7 + 3) % 97)));
  const ParsedLog log = MakeLog(lines, 4, 3795);
  CheckPlayersInput input = SnapshotForScan(log, 1);
  // 20004 lines in batches of 4096 make five batches, the last one holding 3620 lines.
  input.batch_lines = 4096;
  const HitImpulseListSource list("50.00;");
  // counts is filled only from the batch marks, the same way the program keeps it.
  SuspectMarkCounts counts;
  const ScanResult r = CheckPlayers(
      input, OpenerOf(AbcTable()), list, {}, [&](const ScanBatch& batch) {
        for (const std::string_view m : batch.marks) counts.Add(m);
      });
  ASSERT_EQ(r.status, ScanStatus::kCompleted);
  EXPECT_EQ(r.skipped_shots, 0u);
  // Each shot: its listed impulse, then killer and victim.
  ASSERT_EQ(r.marks.size(), lines.size() * 3);
  // The last crowd shot has i = 19999: 19999 % 97 = 17 and (19999 * 7 + 3) % 97 = 25, so its
  // victim is P17 and its killer P25.
  EXPECT_EQ(r.marks.Tail(r.marks.size() - 3).Texts(),
            (Marks{"hims=P25", "killer=P25", "killed=P17"}));

  struct Expected {
    const char* nick;
    Colour background;  // hlhit alone, not selected
  };
  const Expected expected[] = {
      {"Wolf_77", Rgb(170, 255, 170)},  // killed last
      {"Raven", Rgb(255, 221, 221)},    // killer last
      {"Ghost", Rgb(170, 255, 170)},
      {"Мишка_2008", Rgb(255, 221, 221)},
      {"Медведь", Rgb(170, 255, 170)},
      {"Nobody", kDefaultColour},
  };
  const ListMarkSwitches hlhit{true, false, 2};
  for (const Expected& e : expected) {
    EXPECT_EQ(ListEntryMarks(e.nick, 3, kAllPlayers, false, counts, hlhit)
                  .background,
              e.background)
        << e.nick;
  }
  std::vector<std::string> nicks = {"Wolf_77", "Raven", "Ghost", "Мишка_2008",
                                    "Медведь", "Nobody"};
  for (int i = 0; i < 97; ++i) nicks.push_back("P" + std::to_string(i));
  // The killer map (i * 7 + 3) % 97 is a bijection on 0..96, so each P nick is the killer in 206
  // or 207 crowd shots and gets that many hims marks; 150 and 400 then fall on either side of that
  // count.
  const ListMarkSwitches switches[] = {
      hlhit, {false, true, 2}, {true, true, 150}, {true, true, 400}};
  for (const ListMarkSwitches& sw : switches) {
    for (const std::string& nick : nicks) {
      for (const bool selected : {false, true}) {
        // The result from the kept counts has to match a full walk over r.marks for every nick, in
        // both selection states and under each switch set.
        const ListEntryLook fast =
            ListEntryMarks(nick, 2, kAllPlayers, selected, counts, sw);
        const ListEntryLook walk =
            ListEntryMarksByWalk(nick, 2, kAllPlayers, selected, r.marks, sw);
        EXPECT_EQ(fast.background, walk.background)
            << nick << " " << sw.hlhit << sw.hlhim << sw.maxhim << selected;
        EXPECT_EQ(fast.text, walk.text) << nick;
        EXPECT_EQ(fast.focus_rect, walk.focus_rect) << nick;
      }
    }
  }
}

}  // namespace
}  // namespace vigilog
