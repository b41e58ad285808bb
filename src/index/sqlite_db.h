// A thin RAII layer over the SQLite C interface: one connection, prepared
// statements, and every failure turned into an IndexError with a clear text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "index/index_error.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vigilog {

class SqliteDb {
 public:
  enum class Access { kReadOnly, kReadWriteCreate };
  // Opens `path`; a read-only open of a missing file is kMissing.
  SqliteDb(const std::filesystem::path& path, Access access);
  ~SqliteDb();
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // Runs statements without results.
  void Exec(const char* sql);
  // The first column of the first row of a one-value query (0 for no row).
  std::int64_t QueryInt(const char* sql);
  std::int64_t LastInsertId() const;
  sqlite3* handle() const { return db_; }
  const std::string& path_text() const { return path_text_; }

  // Throws the IndexError for a result code `rc` of this connection.
  [[noreturn]] void Fail(int rc) const;

 private:
  void Open(int flags);
  // A read-only connection cannot roll back what a killed writer left half
  // done: a read-write one is opened for that, once, and closed.
  void RecoverForReading();

  sqlite3* db_ = nullptr;
  std::string path_text_;
};

// A prepared statement, reset after each use by Reset() or the next Bind.
class Statement {
 public:
  Statement(SqliteDb& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindNull(int index);
  // Steps once: true while a row is there.
  bool Step();
  // Runs a statement without results to its end and resets it.
  void Run();
  void Reset();

  std::int64_t Int(int column) const;
  bool IsNull(int column) const;
  std::string_view Text(int column) const;

 private:
  SqliteDb& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace vigilog
