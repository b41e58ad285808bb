// The identity index database: its schema and version, the logs it holds and
// the writing of one log's identities. Opening checks that the file is an
// index this version understands and never rewrites one it does not.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "index/log_identities.h"
#include "index/sqlite_db.h"

namespace vigilog {

inline constexpr std::string_view kIndexFileName = "vigilog-index.sqlite";
// PRAGMA user_version of the schema this version writes and reads.
inline constexpr int kIndexSchemaVersion = 1;

struct IndexedLog {
  std::int64_t id = 0;
  std::string path;  // absolute, UTF-8
  std::uint64_t size = 0;
  std::int64_t mtime_ns = 0;  // as the file stamp gives it (change test only)
  std::int64_t modified = 0;  // Unix seconds, for the dates shown
};

class IndexStore {
 public:
  enum class Mode { kRead, kWrite };
  // Opens (kWrite: creates when missing) and checks the database. Throws
  // IndexError: kMissing (kRead, no file), kNewer, kForeign, kCorrupt,
  // kCannotOpen.
  IndexStore(const std::filesystem::path& path, Mode mode);
  ~IndexStore();

  // Every log of the index.
  std::vector<IndexedLog> Logs();

  // Writing holds SQLite's write lock for a whole run, so that a second
  // indexer is told "busy" at its start instead of interleaving; the lock is
  // let go only for a moment at each log's commit. Throws kBusy when another
  // writer holds it longer than `busy_ms`.
  void BeginRun(int busy_ms);
  // Replaces whatever the index held for `log.path` by `ids`, and commits:
  // each log is a transaction of its own, so a run killed at any moment
  // leaves the logs written so far.
  void PutLog(const IndexedLog& log, const LogIdentities& ids);
  // Drops a log and its rows, and commits.
  void RemoveLog(std::int64_t id);
  void EndRun();

  SqliteDb& db() { return *db_; }

 private:
  void CheckAndPrepare(Mode mode);
  void CommitStep();
  std::int64_t ValueId(Statement& find, Statement& add, std::string_view v);

  std::filesystem::path path_;
  std::unique_ptr<SqliteDb> db_;
  bool in_run_ = false;
  struct Writes;
  std::unique_ptr<Writes> writes_;
};

}  // namespace vigilog
