// What the main window owns and its pages share: the loaded log, the options
// in force, the view variables and the generation of the current load.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "app/suspect_mark_cache.h"
#include "log/open_file_log.h"
#include "log/parsed_log.h"
#include "settings/options.h"
#include "shots/frag_table.h"

namespace vigilog::app {

struct JobSnapshotCopy;

struct AppState {
  std::filesystem::path config_dir;  // options.ini and the three tables
  ParsedLog log;
  // What the last loading pass said beside the store: the two player lists,
  // the entry of ListName to select, the nick caption, the button states and
  // the edition text. Its own `log` is empty (the store moved into `log`);
  // its list entries are views into `log`'s buffer.
  LoadResult last_load;
  Options options;
  std::string frag_table_nick;  // nick of the FragTable shown
  std::string dossier_nick;     // nick of the dossier shown
  std::string selected_nick;    // nick last chosen for a FragTable, kept across loads
  FragMode frag_mode = FragMode::kKiller;
  std::uint64_t generation = 0;  // bumped by every load; jobs of older loads are dropped
  // The copy of the stores the background jobs of this load share (see
  // JobSnapshot); held by the jobs, not here.
  std::weak_ptr<const ParsedLog> job_snapshot;
  std::uint64_t job_snapshot_generation = 0;
  // A copy being made a slice at a time, and the views of a slice (a log
  // with no more is copied at once).
  std::shared_ptr<JobSnapshotCopy> job_snapshot_copy;
  std::size_t job_snapshot_slice = std::size_t{1} << 20;
  // The scan's marks counted per nick, shared by the two player lists; a
  // memo that their drawing (through a const state) keeps up to date.
  mutable SuspectMarkCache mark_counts;
};

// Takes a finished loading pass into `state`: the store into `log`, the rest
// into `last_load`, the shown nicks forgotten and the generation bumped. The
// pages are told (OnLogLoaded) by the caller.
inline void AdoptLoad(AppState& state, LoadResult&& result) {
  state.frag_table_nick.clear();
  state.dossier_nick.clear();
  state.log = std::move(result.log);
  result.log = ParsedLog();
  state.last_load = std::move(result);
  ++state.generation;
}

}  // namespace vigilog::app
