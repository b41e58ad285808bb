// One copy of a load's line views for all its background jobs.
#include "app/job_snapshot.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace vigilog::app {

// A copy under way, a slice per turn of the event loop (AppState holds it).
struct JobSnapshotCopy {
  std::uint64_t generation = 0;
  std::shared_ptr<ParsedLog> snapshot;
  // How many views of each store the copy takes (the stores as they were at
  // its start; a followed log's later lines are not in it).
  std::size_t kill = 0, session = 0, special = 0;
  std::vector<std::pair<QPointer<QObject>, JobStart>> waiting;
  // The turns of the event loop run while it lives.
  QObject driver;
};

namespace {

// Whether `copy` still shows `log`: the stores only ever grow in place (a
// followed log) or are replaced with a new text (a load, a reread).
bool SameStores(const ParsedLog& copy, const ParsedLog& log) {
  return copy.buffer == log.buffer && copy.identity_lines == log.identity_lines &&
         copy.kill_lines.size() == log.kill_lines.size() &&
         copy.session_lines.size() == log.session_lines.size() &&
         copy.special_kill_lines.size() == log.special_kill_lines.size() &&
         copy.kill_format == log.kill_format && copy.game_build == log.game_build &&
         copy.signed_log == log.signed_log;
}

std::shared_ptr<ParsedLog> EmptyCopyOf(const ParsedLog& log) {
  auto snapshot = std::make_shared<ParsedLog>();
  snapshot->buffer = log.buffer;
  snapshot->identity_lines = log.identity_lines;
  snapshot->kill_format = log.kill_format;
  snapshot->game_build = log.game_build;
  snapshot->signed_log = log.signed_log;
  return snapshot;
}

void Remember(AppState& state, std::shared_ptr<const ParsedLog> snapshot) {
  state.job_snapshot = std::move(snapshot);
  state.job_snapshot_generation = state.generation;
}

// (Re)starts `copy` over the stores as they are now.
void Begin(JobSnapshotCopy& copy, const ParsedLog& log) {
  copy.snapshot = EmptyCopyOf(log);
  copy.kill = log.kill_lines.size();
  copy.session = log.session_lines.size();
  copy.special = log.special_kill_lines.size();
  copy.snapshot->kill_lines.reserve(copy.kill);
  copy.snapshot->session_lines.reserve(copy.session);
  copy.snapshot->special_kill_lines.reserve(copy.special);
}

// Appends up to `budget` views of `from` (its first `want`) to `to`.
void CopySome(LineViews& to, const LineViews& from, std::size_t want, std::size_t& budget) {
  const std::size_t n = std::min(budget, want - to.size());
  to.Append(from, to.size(), to.size() + n);
  budget -= n;
}

// One slice of the copy (all of it with `budget` = max); true when whole.
bool CopySlice(AppState& state, JobSnapshotCopy& copy, std::size_t budget) {
  const ParsedLog& log = state.log;
  // A followed log read anew, or stores that lost lines: the views copied
  // so far may point into text that goes, so the copy starts again.
  if (copy.snapshot->buffer != log.buffer || copy.snapshot->identity_lines != log.identity_lines ||
      log.kill_lines.size() < copy.kill || log.session_lines.size() < copy.session ||
      log.special_kill_lines.size() < copy.special) {
    Begin(copy, log);
  }
  ParsedLog& s = *copy.snapshot;
  CopySome(s.kill_lines, log.kill_lines, copy.kill, budget);
  CopySome(s.session_lines, log.session_lines, copy.session, budget);
  CopySome(s.special_kill_lines, log.special_kill_lines, copy.special, budget);
  return s.kill_lines.size() == copy.kill && s.session_lines.size() == copy.session &&
         s.special_kill_lines.size() == copy.special;
}

// The copy is whole: it becomes the load's snapshot and the jobs start.
void Complete(AppState& state) {
  std::shared_ptr<JobSnapshotCopy> copy = std::move(state.job_snapshot_copy);
  std::shared_ptr<const ParsedLog> snapshot = copy->snapshot;
  Remember(state, snapshot);
  for (auto& [context, start] : copy->waiting) {
    if (context) start(snapshot);
  }
}

void ScheduleSlice(AppState& state, JobSnapshotCopy& copy) {
  QTimer::singleShot(0, &copy.driver, [&state] {
    JobSnapshotCopy* copy = state.job_snapshot_copy.get();
    if (!copy) return;
    if (copy->generation != state.generation) {
      state.job_snapshot_copy.reset();  // another load: its pages start their own
      return;
    }
    if (CopySlice(state, *copy, state.job_snapshot_slice)) {
      Complete(state);
    } else {
      ScheduleSlice(state, *copy);
    }
  });
}

}  // namespace

std::shared_ptr<const ParsedLog> JobSnapshot(AppState& state) {
  if (auto shared = state.job_snapshot.lock();
      shared && state.job_snapshot_generation == state.generation && SameStores(*shared, state.log)) {
    return shared;
  }
  auto snapshot = EmptyCopyOf(state.log);
  snapshot->kill_lines = state.log.kill_lines;
  snapshot->session_lines = state.log.session_lines;
  snapshot->special_kill_lines = state.log.special_kill_lines;
  Remember(state, snapshot);
  return snapshot;
}

void WithJobSnapshot(AppState& state, QObject* context, JobStart start) {
  if (state.job_snapshot_copy && state.job_snapshot_copy->generation != state.generation)
    state.job_snapshot_copy.reset();
  if (JobSnapshotCopy* copy = state.job_snapshot_copy.get()) {
    copy->waiting.emplace_back(context, std::move(start));
    return;
  }
  const ParsedLog& log = state.log;
  const std::size_t views =
      log.kill_lines.size() + log.session_lines.size() + log.special_kill_lines.size();
  const auto cached = state.job_snapshot.lock();
  if (views <= state.job_snapshot_slice ||
      (cached && state.job_snapshot_generation == state.generation && SameStores(*cached, log))) {
    start(JobSnapshot(state));
    return;
  }
  state.job_snapshot_copy = std::make_shared<JobSnapshotCopy>();
  JobSnapshotCopy& copy = *state.job_snapshot_copy;
  copy.generation = state.generation;
  Begin(copy, log);
  copy.waiting.emplace_back(context, std::move(start));
  ScheduleSlice(state, copy);
}

void FinishJobSnapshot(AppState& state) {
  JobSnapshotCopy* copy = state.job_snapshot_copy.get();
  if (!copy) return;
  if (copy->generation != state.generation) {
    state.job_snapshot_copy.reset();
    return;
  }
  CopySlice(state, *copy, static_cast<std::size_t>(-1));
  Complete(state);
}

}  // namespace vigilog::app
