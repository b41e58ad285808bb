// Schema, checks on opening, and the per-log transactions of the index.
#include "index/index_store.h"

#include <sqlite3.h>

#include <stdexcept>

#include "platform/paths.h"

namespace vigilog {
namespace {

// PRAGMA application_id: "VgIx". A database of another program that
// happens to have the name is refused, not filled.
constexpr std::int64_t kApplicationId = 0x56674978;

// A logs row is keyed by its unique path. Each nick, hash and IP text is stored once (UNIQUE) and
// referred to by id. A sightings row may hold a NULL hash_id or ip_id. players keeps one row per
// (log, nick), so INSERT OR REPLACE overwrites a repeat. No foreign keys are declared, so PutLog
// and RemoveLog delete dependent rows themselves.
constexpr const char* kSchema = R"sql(
CREATE TABLE logs(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  modified INTEGER NOT NULL);
CREATE TABLE nicks(id INTEGER PRIMARY KEY, value TEXT NOT NULL UNIQUE);
CREATE TABLE hashes(id INTEGER PRIMARY KEY, value TEXT NOT NULL UNIQUE);
CREATE TABLE ips(id INTEGER PRIMARY KEY, value TEXT NOT NULL UNIQUE);
CREATE TABLE sightings(
  log_id INTEGER NOT NULL,
  nick_id INTEGER NOT NULL,
  hash_id INTEGER,
  ip_id INTEGER,
  first_line INTEGER NOT NULL,
  last_line INTEGER NOT NULL,
  sessions INTEGER NOT NULL);
CREATE INDEX sightings_log ON sightings(log_id);
CREATE INDEX sightings_nick ON sightings(nick_id);
CREATE INDEX sightings_hash ON sightings(hash_id);
CREATE INDEX sightings_ip ON sightings(ip_id);
CREATE TABLE players(
  log_id INTEGER NOT NULL,
  nick_id INTEGER NOT NULL,
  kills INTEGER NOT NULL,
  deaths INTEGER NOT NULL,
  bans INTEGER NOT NULL,
  PRIMARY KEY(log_id, nick_id)) WITHOUT ROWID;
)sql";

}  // namespace

// Prepared once, only for a store opened for writing, and reused for every log through Bind with
// Run, or Step with Reset.
struct IndexStore::Writes {
  explicit Writes(SqliteDb& db)
      : find_log(db, "SELECT id FROM logs WHERE path = ?1"),
        add_log(db,
                "INSERT INTO logs(path, size, mtime_ns, modified) "
                "VALUES(?1, ?2, ?3, ?4)"),
        update_log(db,
                   "UPDATE logs SET size = ?2, mtime_ns = ?3, modified = ?4 "
                   "WHERE id = ?1"),
        drop_log(db, "DELETE FROM logs WHERE id = ?1"),
        drop_sightings(db, "DELETE FROM sightings WHERE log_id = ?1"),
        drop_players(db, "DELETE FROM players WHERE log_id = ?1"),
        find_nick(db, "SELECT id FROM nicks WHERE value = ?1"),
        add_nick(db, "INSERT INTO nicks(value) VALUES(?1)"),
        find_hash(db, "SELECT id FROM hashes WHERE value = ?1"),
        add_hash(db, "INSERT INTO hashes(value) VALUES(?1)"),
        find_ip(db, "SELECT id FROM ips WHERE value = ?1"),
        add_ip(db, "INSERT INTO ips(value) VALUES(?1)"),
        add_sighting(db,
                     "INSERT INTO sightings(log_id, nick_id, hash_id, ip_id, "
                     "first_line, last_line, sessions) "
                     "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"),
        add_player(db,
                   "INSERT OR REPLACE INTO players(log_id, nick_id, kills, "
                   "deaths, bans) VALUES(?1, ?2, ?3, ?4, ?5)") {}
  Statement find_log, add_log, update_log, drop_log, drop_sightings,
      drop_players, find_nick, add_nick, find_hash, add_hash, find_ip, add_ip,
      add_sighting, add_player;
};

IndexStore::IndexStore(const std::filesystem::path& path, Mode mode)
    : path_(path) {
  db_ = std::make_unique<SqliteDb>(path, mode == Mode::kRead
                                             ? SqliteDb::Access::kReadOnly
                                             : SqliteDb::Access::kReadWriteCreate);
  // Readers wait out a writer's commit; WAL keeps them from waiting longer.
  sqlite3_busy_timeout(db_->handle(), 2000);
  // The checks, and for a writer the schema creation, run in the constructor, so any constructed
  // store has passed them.
  CheckAndPrepare(mode);
}

IndexStore::~IndexStore() {
  // A run still open here, as after a throw inside PutLog, is rolled back, losing only the log
  // being written; earlier logs were committed by CommitStep. writes_ is reset so its statements
  // are finalized while db_ is still open.
  if (in_run_) sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  writes_.reset();
}

void IndexStore::CheckAndPrepare(Mode mode) {
  const std::string& name = db_->path_text();
  // The first read of the file: a file that is not a database fails here.
  const std::int64_t tables =
      db_->QueryInt("SELECT count(*) FROM sqlite_schema");
  const std::int64_t app = db_->QueryInt("PRAGMA application_id");
  const std::int64_t version = db_->QueryInt("PRAGMA user_version");
  // Accepted: the Vigilog id, or id 0 with no tables and user_version 0, which is a new or empty
  // file. Id 0 with three tables belongs to another program and is refused.
  if (app != kApplicationId && (app != 0 || tables > 0 || version != 0)) {
    throw IndexError(IndexErrorKind::kForeign,
                     "Файл " + name +
                         " — база SQLite другой программы, а не индекс "
                         "Vigilog. Файл оставлен как есть: укажите другой");
  }
  if (version > kIndexSchemaVersion) {
    throw IndexError(
        IndexErrorKind::kNewer,
        "База индекса " + name +
            " создана более новой версией Vigilog (схема " +
            std::to_string(version) + ", эта версия знает схему " +
            std::to_string(kIndexSchemaVersion) +
            "). Файл оставлен как есть: обновите программу или укажите "
            "другую базу");
  }
  if (mode == Mode::kRead) {
    if (version == 0) {
      throw IndexError(IndexErrorKind::kMissing,
                       "Индекс " + name + " пуст: в нём ещё нет ни одного лога");
    }
    return;
  }
  if (version == 0) {
    // WAL: readers (the dossier, "seen") go on while an indexer writes.
    db_->Exec("PRAGMA journal_mode=WAL");
    sqlite3_busy_timeout(db_->handle(), 5000);
    // The write lock is taken before user_version is read again, so two writers on a new file
    // create the schema once: the second waits up to 5000 ms, then finds it set.
    db_->Exec("BEGIN IMMEDIATE");
    try {
      if (db_->QueryInt("PRAGMA user_version") == 0) {
        db_->Exec(kSchema);
        db_->Exec(("PRAGMA application_id=" + std::to_string(kApplicationId))
                      .c_str());
        db_->Exec(("PRAGMA user_version=" + std::to_string(kIndexSchemaVersion))
                      .c_str());
      }
      db_->Exec("COMMIT");
    } catch (...) {
      sqlite3_exec(db_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
  // A commit is safe on disk against a killed process; only a power cut may
  // lose the last ones, never the database.
  db_->Exec("PRAGMA synchronous=NORMAL");
  // Inserts land all over the value and row indexes: a 64 MiB page cache
  // keeps their upper levels in memory for a whole run.
  db_->Exec("PRAGMA cache_size=-65536");
  writes_ = std::make_unique<Writes>(*db_);
}

std::vector<IndexedLog> IndexStore::Logs() {
  Statement s(*db_,
              "SELECT id, path, size, mtime_ns, modified FROM logs ORDER BY path");
  std::vector<IndexedLog> logs;
  while (s.Step()) {
    logs.push_back({s.Int(0), std::string(s.Text(1)),
                    static_cast<std::uint64_t>(s.Int(2)), s.Int(3), s.Int(4)});
  }
  return logs;
}

void IndexStore::BeginRun(int busy_ms) {
  sqlite3_busy_timeout(db_->handle(), busy_ms);
  // IMMEDIATE takes the write lock now, so another writer's lock is met here after waiting
  // busy_ms, not on some later insert.
  db_->Exec("BEGIN IMMEDIATE");
  in_run_ = true;
}

// Commits the current log and opens the next transaction at once, so the next PutLog or RemoveLog
// is still inside a run. If COMMIT throws, in_run_ stays true and the destructor rolls back;
// in_run_ is false between the two statements, while no transaction is open.
void IndexStore::CommitStep() {
  db_->Exec("COMMIT");
  in_run_ = false;
  db_->Exec("BEGIN IMMEDIATE");
  in_run_ = true;
}

void IndexStore::EndRun() {
  if (!in_run_) return;
  db_->Exec("COMMIT");
  in_run_ = false;
}

// Inserts the text only when the lookup misses, and resets find on both paths so it can be bound
// again. A nick's second sighting in one log finds the id its first inserted, because both are in
// the same transaction.
std::int64_t IndexStore::ValueId(Statement& find, Statement& add,
                                 std::string_view v) {
  find.Bind(1, v);
  if (find.Step()) {
    const std::int64_t id = find.Int(0);
    find.Reset();
    return id;
  }
  find.Reset();
  add.Bind(1, v).Run();
  return db_->LastInsertId();
}

void IndexStore::PutLog(const IndexedLog& log, const LogIdentities& ids) {
  if (!in_run_) throw std::logic_error("IndexStore::PutLog outside a run");
  Writes& w = *writes_;
  std::int64_t log_id = 0;
  w.find_log.Bind(1, log.path);
  const bool known = w.find_log.Step();
  if (known) log_id = w.find_log.Int(0);
  w.find_log.Reset();
  const auto size = static_cast<std::int64_t>(log.size);
  // A known path keeps its id. Its old sightings and players are deleted and the row is updated,
  // so indexing a log again replaces its data instead of adding to it.
  if (known) {
    w.drop_sightings.Bind(1, log_id).Run();
    w.drop_players.Bind(1, log_id).Run();
    w.update_log.Bind(1, log_id).Bind(2, size).Bind(3, log.mtime_ns)
        .Bind(4, log.modified).Run();
  } else {
    w.add_log.Bind(1, log.path).Bind(2, size).Bind(3, log.mtime_ns)
        .Bind(4, log.modified).Run();
    log_id = db_->LastInsertId();
  }
  for (const Sighting& s : ids.sightings) {
    w.add_sighting.Bind(1, log_id).Bind(2, ValueId(w.find_nick, w.add_nick, s.nick));
    // An empty hash or IP is stored as NULL rather than as an empty entry in its lookup table.
    if (s.hash.empty()) {
      w.add_sighting.BindNull(3);
    } else {
      w.add_sighting.Bind(3, ValueId(w.find_hash, w.add_hash, s.hash));
    }
    if (s.ip.empty()) {
      w.add_sighting.BindNull(4);
    } else {
      w.add_sighting.Bind(4, ValueId(w.find_ip, w.add_ip, s.ip));
    }
    w.add_sighting.Bind(5, static_cast<std::int64_t>(s.first_line))
        .Bind(6, static_cast<std::int64_t>(s.last_line))
        .Bind(7, static_cast<std::int64_t>(s.sessions))
        .Run();
  }
  for (const PlayerCounts& p : ids.players) {
    w.add_player.Bind(1, log_id)
        .Bind(2, ValueId(w.find_nick, w.add_nick, p.nick))
        .Bind(3, static_cast<std::int64_t>(p.kills))
        .Bind(4, static_cast<std::int64_t>(p.deaths))
        .Bind(5, static_cast<std::int64_t>(p.bans))
        .Run();
  }
  // Each log gets its own commit, so an interrupted run keeps every log written before it.
  CommitStep();
}

void IndexStore::RemoveLog(std::int64_t id) {
  if (!in_run_) throw std::logic_error("IndexStore::RemoveLog outside a run");
  Writes& w = *writes_;
  // Dependent rows go first because no foreign keys cascade; all three deletes commit together.
  w.drop_sightings.Bind(1, id).Run();
  w.drop_players.Bind(1, id).Run();
  w.drop_log.Bind(1, id).Run();
  CommitStep();
}

}  // namespace vigilog
