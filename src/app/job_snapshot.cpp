// One copy of a load's line views for all its background jobs.
#include "app/job_snapshot.h"

namespace vigilog::app {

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

}  // namespace

std::shared_ptr<const ParsedLog> JobSnapshot(AppState& state) {
  if (auto shared = state.job_snapshot.lock();
      shared && state.job_snapshot_generation == state.generation && SameStores(*shared, state.log)) {
    return shared;
  }
  auto snapshot = std::make_shared<ParsedLog>();
  snapshot->buffer = state.log.buffer;
  snapshot->identity_lines = state.log.identity_lines;
  snapshot->kill_lines = state.log.kill_lines;
  snapshot->session_lines = state.log.session_lines;
  snapshot->special_kill_lines = state.log.special_kill_lines;
  snapshot->kill_format = state.log.kill_format;
  snapshot->game_build = state.log.game_build;
  snapshot->signed_log = state.log.signed_log;
  state.job_snapshot = snapshot;
  state.job_snapshot_generation = state.generation;
  return snapshot;
}

}  // namespace vigilog::app
