// CheckPlayers: the suspicious-player scan over every shot of a loaded log,
// as a background job. It works on a snapshot of KillLines, reads the
// hit-impulse list as published at the moment each shot is examined, and
// hands its marks (SuspectMarks) to the caller in batches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/parsed_log.h"
#include "shots/hit_impulse_list.h"
#include "tables/weapon_table.h"

namespace vigilog {

// What a scan reads of a load: its own copy of the KillLines views, with the
// buffer they point into kept alive for as long as the scan runs.
struct CheckPlayersInput {
  std::uint64_t generation = 0;  // the load the marks belong to
  std::shared_ptr<const LogText> buffer;
  LineViews kill_lines;
  // When set, the kill lines of this unchanging copy of the stores are read
  // instead of `kill_lines`, without copying them.
  std::shared_ptr<const ParsedLog> source;
  int kill_format = 0;
  int game_build = 0;
  // Marks and progress are handed over every this many lines.
  std::size_t batch_lines = std::size_t{1} << 16;
};
CheckPlayersInput SnapshotForScan(const ParsedLog& log,
                                  std::uint64_t generation);

enum class ScanStatus {
  kCompleted,  // every line examined
  kNoTable,    // the game build has no weapon table: nothing examined, no marks
  kStopped,  // stopped through its stop token (a new load, the program closing)
  kFailed,   // the weapon table could not be opened: `error` says why
};

struct ScanResult {
  std::uint64_t generation = 0;
  ScanStatus status = ScanStatus::kCompleted;
  std::string error;
  MarkList marks;  // "killer=", "killed=", "hims=" + nick, in order, duplicates kept
  std::vector<std::size_t> mark_lines;  // for each mark, its index in kill_lines
  std::size_t examined = 0;  // lines examined
  std::size_t skipped_shots =
      0;  // shots whose value or limit is no number: not judged
};

// Marks found since the previous batch, in order, and the progress.
struct ScanBatch {
  std::uint64_t generation = 0;
  MarkList marks;
  std::size_t examined = 0;
  std::size_t total = 0;
};
using ScanBatchCallback = std::function<void(ScanBatch)>;

// Opens the weapon table of an edition (TableStore::Get). A throw is the
// start failure of the scan; nullptr reads as an empty table, as a missing
// file does.
using TableOpener =
    std::function<std::shared_ptr<const WeaponTableFile>(Edition)>;

// The scan, on the calling thread. `on_batch` (optional) sees the marks in
// batches; the result holds them all.
ScanResult CheckPlayers(const CheckPlayersInput& input,
                        const TableOpener& open_table,
                        const HitImpulseListSource& hims,
                        std::stop_token stop = {},
                        const ScanBatchCallback& on_batch = {});

// The scan on a thread of its own. The table is opened on the constructing
// (user-interface) thread, as the scan's start does; the callbacks run on the
// scan's thread and are to hand their data over (queued) to the interface,
// which drops whatever carries an older generation. They must never wait for
// the interface thread: it may be the one destroying the job. Destroying the
// job stops it and waits for the scan to notice, which takes a few hundred
// lines at most.
class CheckPlayersJob {
 public:
  CheckPlayersJob(CheckPlayersInput input, const TableOpener& open_table,
                  std::shared_ptr<const HitImpulseListSource> hims,
                  ScanBatchCallback on_batch,
                  std::function<void(ScanResult)> on_finished);
  // The same over a snapshot of a load shared with other jobs: its
  // KillLines views are read where they are, not copied.
  CheckPlayersJob(std::shared_ptr<const ParsedLog> log, std::uint64_t generation,
                  const TableOpener& open_table,
                  std::shared_ptr<const HitImpulseListSource> hims,
                  ScanBatchCallback on_batch,
                  std::function<void(ScanResult)> on_finished);
  ~CheckPlayersJob();
  CheckPlayersJob(const CheckPlayersJob&) = delete;
  CheckPlayersJob& operator=(const CheckPlayersJob&) = delete;

  void RequestStop() { thread_.request_stop(); }
  // Waits for the scan's end (tests and the headless program).
  void Wait() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::jthread thread_;
};

}  // namespace vigilog
