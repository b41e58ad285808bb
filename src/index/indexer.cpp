// IndexFolder: the writer runs on the calling thread and owns the database;
// the loader threads run the loading pass and extract identities, so only
// the small extracts cross between threads and each loader holds one log.
#include "index/indexer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "index/index_store.h"
#include "index/log_files.h"
#include "index/log_identities.h"
#include "log/open_file_log.h"
#include "platform/file_stamp.h"
#include "platform/paths.h"

namespace vigilog {
namespace {

struct Loaded {
  IndexedLog entry;
  std::optional<LogIdentities> ids;  // empty: failed or stopped
  std::string error;
  bool stopped = false;
};

std::int64_t ModifiedSeconds(const std::filesystem::path& path) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(path, ec);
  if (ec) return 0;
  const auto sys = std::chrono::file_clock::to_sys(t);
  return std::chrono::duration_cast<std::chrono::seconds>(
             sys.time_since_epoch())
      .count();
}

// Progress by bytes: logs done plus each loader's share of its current log.
class Progress {
 public:
  Progress(std::function<void(double)> report, std::uint64_t total,
           int loaders)
      : report_(std::move(report)), total_(total), current_(loaders, 0.0) {}
  void Partial(int loader, double bytes) {
    std::lock_guard lock(mutex_);
    current_[loader] = bytes;
    Emit();
  }
  void Done(int loader, std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    current_[loader] = 0;
    done_ += bytes;
    Emit();
  }

 private:
  void Emit() {
    if (!report_ || total_ == 0) return;
    double sum = static_cast<double>(done_);
    for (double c : current_) sum += c;
    const double fraction = std::min(1.0, sum / static_cast<double>(total_));
    const int percent = static_cast<int>(fraction * 100);
    if (percent == percent_) return;
    percent_ = percent;
    report_(fraction);
  }
  std::mutex mutex_;
  std::function<void(double)> report_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::vector<double> current_;
  int percent_ = -1;
};

// Reads one log and keeps only what the index stores of it.
Loaded LoadOne(const std::filesystem::path& path, int pass_threads,
               const std::atomic<bool>* halt,
               const std::function<void(double)>& progress) {
  Loaded out;
  out.entry.path = PathToUtf8(path);
  LoadRequest request;
  request.path = path;
  request.stop = halt;
  request.threads = pass_threads;
  request.progress = progress;
  // A log without a build line is read without asking: the identities do
  // not depend on the edition.
  request.edition.showgame = false;
  try {
    LoadResult r = OpenFileLog(request);
    if (r.status == LoadStatus::kStopped) {
      out.stopped = true;
    } else if (r.status != LoadStatus::kOk) {
      out.error = r.message.empty() ? r.message_title : r.message;
    } else {
      out.entry.size = r.log.file_stamp.size;
      out.entry.mtime_ns = r.log.file_stamp.mtime_ns;
      out.entry.modified = ModifiedSeconds(path);
      out.ids = ExtractIdentities(r.log);
    }
  } catch (const std::exception& e) {
    // Out of memory on one huge log must not end the run.
    out.error = e.what();
  }
  return out;
}

}  // namespace

IndexSummary IndexFolder(const IndexRequest& request) {
  namespace fs = std::filesystem;
  IndexSummary summary;
  // The folder first: a wrong folder leaves no database behind.
  const fs::path dir = IndexPathOf(request.dir);
  const FolderLogs listing = ListLogs(dir, request.recursive);
  IndexStore store(request.db_path, IndexStore::Mode::kWrite);
  store.BeginRun(request.busy_ms);
  std::map<std::string, IndexedLog> known;
  for (IndexedLog& l : store.Logs()) known.emplace(l.path, std::move(l));

  std::vector<fs::path> to_load;
  std::uint64_t total = 0;
  for (const fs::path& p : listing.logs) {
    const std::string key = PathToUtf8(p);
    const FileStamp stamp = StampFile(p);
    auto it = known.find(key);
    if (it != known.end()) {
      if (stamp.exists && it->second.size == stamp.size &&
          it->second.mtime_ns == stamp.mtime_ns) {
        ++summary.unchanged;
      } else {
        to_load.push_back(p);
        total += stamp.size;
      }
      known.erase(it);  // what is left may have vanished
    } else {
      to_load.push_back(p);
      total += stamp.size;
    }
  }
  for (const auto& [key, log] : known) {
    const fs::path p = PathFromUtf8(key);
    if (!LiesIn(p, dir, request.recursive)) continue;
    std::error_code ec;
    const bool exists = fs::exists(p, ec);
    // Only a file that is certainly gone is dropped: a folder we may not
    // enter, or a drive that is away, keeps its logs.
    if (!exists && (!ec || ec == std::errc::no_such_file_or_directory)) {
      store.RemoveLog(log.id);
      ++summary.removed;
    }
  }

  const int loaders = std::max<int>(
      1, std::min<int>(request.loaders > 0 ? request.loaders : 2,
                       static_cast<int>(to_load.size())));
  // One loader uses both cores inside the pass; two share them.
  const int pass_threads = loaders == 1 ? 0 : 1;
  std::vector<std::uint64_t> sizes;
  for (const fs::path& p : to_load) sizes.push_back(StampFile(p).size);
  Progress progress(request.progress, total, loaders);
  std::atomic<bool> halt{false};
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<Loaded> queue;
  int running = loaders;  // under `mutex`
  std::vector<std::thread> threads;
  for (int k = 0; k < loaders; ++k) {
    threads.emplace_back([&, k] {
      auto halted = [&] {
        if (request.stop && *request.stop) halt = true;
        return halt.load();
      };
      for (std::size_t i = next++; i < to_load.size() && !halted(); i = next++) {
        const double size = static_cast<double>(sizes[i]);
        Loaded l = LoadOne(to_load[i], pass_threads, &halt,
                           [&, k, size](double f) { progress.Partial(k, f * size); });
        progress.Done(k, sizes[i]);
        std::lock_guard lock(mutex);
        queue.push_back(std::move(l));
        ready.notify_one();
      }
      std::lock_guard lock(mutex);
      --running;
      ready.notify_one();
    });
  }

  auto finish_threads = [&] {
    halt = true;
    for (std::thread& t : threads) t.join();
    threads.clear();
  };
  try {
    for (;;) {
      std::unique_lock lock(mutex);
      ready.wait_for(lock, std::chrono::milliseconds(50),
                     [&] { return !queue.empty() || running == 0; });
      if (queue.empty()) {
        if (running == 0) break;
        if (request.stop && *request.stop) {
          halt = true;
          summary.stopped = true;
        }
        continue;
      }
      Loaded l = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      if (l.stopped) {
        summary.stopped = true;
        continue;
      }
      if (!l.ids) {
        if (request.failed) request.failed(l.entry.path, l.error);
        summary.failed.push_back({l.entry.path, l.error});
        continue;
      }
      store.PutLog(l.entry, *l.ids);
      ++summary.indexed;
    }
  } catch (...) {
    finish_threads();
    throw;
  }
  finish_threads();
  store.EndRun();
  if (request.stop && *request.stop) summary.stopped = true;
  return summary;
}

}  // namespace vigilog
