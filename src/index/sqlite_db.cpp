// SQLite connection and statements; result codes become IndexError.
#include "index/sqlite_db.h"

#include <sqlite3.h>

#include "platform/paths.h"

namespace vigilog {

namespace {

// The mask keeps the primary code of an extended one: SQLITE_READONLY_ROLLBACK, for instance,
// falls under SQLITE_READONLY and becomes kCannotOpen.
IndexErrorKind KindOf(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return IndexErrorKind::kBusy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return IndexErrorKind::kCorrupt;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
      return IndexErrorKind::kCannotOpen;
    default:
      return IndexErrorKind::kOther;
  }
}

}  // namespace

SqliteDb::SqliteDb(const std::filesystem::path& path, Access access)
    : path_text_(PathToUtf8(path)) {
  if (access == Access::kReadOnly) {
    std::error_code ec;
    // Checked first so a missing index for reading is kMissing rather than SQLite's cannot-open;
    // the read-write open creates the file instead.
    if (!std::filesystem::exists(path, ec)) {
      throw IndexError(IndexErrorKind::kMissing,
                       "Индекс " + path_text_ + " не найден");
    }
  }
  Open(access == Access::kReadOnly
           ? SQLITE_OPEN_READONLY
           : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (access == Access::kReadOnly) RecoverForReading();
}

void SqliteDb::Open(int flags) {
  // With SQLITE_OPEN_NOMUTEX the connection has no mutex of its own, so it must not be used from
  // two threads at once.
  const int rc = sqlite3_open_v2(path_text_.c_str(), &db_,
                                 flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still leave a handle holding the message; it is closed either way.
    const std::string text = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    // Opening never reports kOther: any unmapped code counts as cannot open.
    throw IndexError(KindOf(rc) == IndexErrorKind::kOther
                         ? IndexErrorKind::kCannotOpen
                         : KindOf(rc),
                     "Не удаётся открыть базу индекса " + path_text_ + ": " +
                         text);
  }
  // Extended codes let RecoverForReading tell SQLITE_READONLY_ROLLBACK and
  // SQLITE_READONLY_RECOVERY from other read-only errors.
  sqlite3_extended_result_codes(db_, 1);
}

void SqliteDb::RecoverForReading() {
  // An indexer killed in the middle of a write leaves a journal to roll back
  // (or a log to recover) before the database can be read, and a read-only
  // connection may not do that. A read-write one does, on its first read; it
  // creates nothing and writes nothing else. Where even that is not allowed,
  // the first read fails as before.
  const int rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema",
                              nullptr, nullptr, nullptr);
  // Success or any other error keeps the read-only connection as it is; other errors appear on the
  // first real query.
  if (rc != SQLITE_READONLY_ROLLBACK && rc != SQLITE_READONLY_RECOVERY) return;
  sqlite3_close_v2(db_);
  db_ = nullptr;
  try {
    // Without SQLITE_OPEN_CREATE, so this second open cannot create a file.
    Open(SQLITE_OPEN_READWRITE);
    sqlite3_exec(db_, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                 nullptr);
  } catch (const IndexError&) {
    // No write access: the read-only connection below meets the same error.
  }
  sqlite3_close_v2(db_);
  db_ = nullptr;
  // The connection kept is read-only again; this open may throw.
  Open(SQLITE_OPEN_READONLY);
}

// sqlite3_close_v2 accepts a null handle and defers the close until the statements are finalized.
SqliteDb::~SqliteDb() { sqlite3_close_v2(db_); }

// Every branch throws, so callers need no code after Fail. The message is read before throwing,
// while the connection still holds it.
void SqliteDb::Fail(int rc) const {
  const std::string text = sqlite3_errmsg(db_);
  switch (KindOf(rc)) {
    case IndexErrorKind::kBusy:
      throw IndexError(IndexErrorKind::kBusy,
                       "База индекса " + path_text_ +
                           " занята: её обновляет другой индексатор. "
                           "Повторите, когда он закончит");
    case IndexErrorKind::kCorrupt:
      throw IndexError(IndexErrorKind::kCorrupt,
                       "Файл " + path_text_ +
                           " повреждён или не является базой индекса (" + text +
                           "). Файл оставлен как есть: удалите его или укажите "
                           "другой");
    case IndexErrorKind::kCannotOpen:
      throw IndexError(IndexErrorKind::kCannotOpen,
                       "База индекса " + path_text_ + ": " + text);
    default:
      throw IndexError(IndexErrorKind::kOther,
                       "База индекса " + path_text_ + ": " + text);
  }
}

void SqliteDb::Exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(rc);
}

std::int64_t SqliteDb::QueryInt(const char* sql) {
  Statement s(*this, sql);
  // No row gives 0.
  return s.Step() ? s.Int(0) : 0;
}

std::int64_t SqliteDb::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

Statement::Statement(SqliteDb& db, const char* sql) : db_(db) {
  // SQLITE_PREPARE_PERSISTENT marks the statement as one kept and stepped many times.
  const int rc = sqlite3_prepare_v3(db.handle(), sql, -1,
                                    SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  if (rc != SQLITE_OK) db.Fail(rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::Bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) db_.Fail(rc);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
  const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) db_.Fail(rc);
  return *this;
}

Statement& Statement::BindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) db_.Fail(rc);
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Reset before throwing, so the statement can be stepped again after the error.
  sqlite3_reset(stmt_);
  db_.Fail(rc);
}

void Statement::Run() {
  while (Step()) {
  }
  // Drains a statement whose rows are not needed and readies it for new bindings.
  Reset();
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // After clearing, any parameter not bound again is NULL on the next step.
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string_view Statement::Text(int column) const {
  const auto* p =
      reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column gives an empty view, the same as an empty string.
  if (!p) return {};
  // The view points into SQLite's buffer and lasts only until the next Step, Reset or finalize of
  // the statement, so callers copy what they keep.
  return std::string_view(p, static_cast<std::size_t>(
                                 sqlite3_column_bytes(stmt_, column)));
}

}  // namespace vigilog
