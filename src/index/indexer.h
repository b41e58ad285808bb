// Indexing a folder of logs: new and changed logs are read by the loading
// pass on two threads and written by one (the owner of the connection), a log
// per transaction; unchanged logs are passed by and vanished ones dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vigilog {

struct IndexRequest {
  std::filesystem::path dir;
  bool recursive = false;
  std::filesystem::path db_path;
  // Logs read at once: each holds one whole log in memory. 0 picks two.
  int loaders = 0;
  // How long to wait for another indexer's lock before saying "busy".
  int busy_ms = 2000;
  // 0.0 to 1.0 by bytes read; called on any thread of the run, one call at a
  // time, only when the whole percentage changes.
  std::function<void(double fraction)> progress;
  // Told of each log that could not be read, as it happens (any thread, one
  // call at a time).
  std::function<void(const std::string& path, const std::string& error)>
      failed;
  const std::atomic<bool>* stop = nullptr;  // set: finish the log being written and end
};

struct FailedLog {
  std::string path;
  std::string error;
};

struct IndexSummary {
  int indexed = 0;
  int unchanged = 0;
  int removed = 0;
  std::vector<FailedLog> failed;  // left out; tried again by the next run
  bool stopped = false;
};

// Throws IndexError (the database) or std::filesystem::filesystem_error (the
// folder cannot be listed). Logs written before a throw or a stop stay.
IndexSummary IndexFolder(const IndexRequest& request);

}  // namespace vigilog
