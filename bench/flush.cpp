// A flush of a big session: the retail server rewrites its whole log (cut to
// nothing, then every byte again, plus 1 MB of new lines). Measures the
// processor time (user + system, getrusage) that the follower and the keeper
// spend on it, from the first look at the cut file to the new lines taken,
// and the cost of checking the unchanged bytes alone (the block check over
// the whole session). The rewrite itself is the server's work and is not
// counted. Linux only.
//   flush LOG WORK_DIR   (bench/flush.sh runs it on bench/out/bench_1g.log)
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "keep/log_keeper.h"
#include "log/log_follower.h"
#include "log/open_file_log.h"
#include "log/session_tracker.h"

namespace {

double ProcessorSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Copy(const std::filesystem::path& from, const std::filesystem::path& to, std::uint64_t count,
          std::ios::openmode mode) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | mode);
  std::string buffer(std::size_t{8} << 20, '\0');
  while (count > 0) {
    const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(count, buffer.size()));
    in.read(buffer.data(), n);
    out.write(buffer.data(), in.gcount());
    count -= static_cast<std::uint64_t>(in.gcount());
    if (in.gcount() == 0) break;
  }
}

// The session's first `session` bytes of `source`, cut at a line end, then
// rewritten whole with `added` more bytes of it: the server's flush.
struct Flush {
  std::filesystem::path source, log;
  std::uint64_t session, added;
  void Start() { Copy(source, log, session, std::ios::trunc); }
  void Cut() { std::ofstream(log, std::ios::binary | std::ios::trunc); }
  void WriteHalf() { Copy(source, log, session / 2, std::ios::trunc); }
  void WriteAll() { Copy(source, log, session + added, std::ios::trunc); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: flush LOG WORK_DIR\n");
    return 2;
  }
  using namespace vigilog;
  const std::filesystem::path source = argv[1];
  const std::filesystem::path work = argv[2];
  std::filesystem::create_directories(work);
  const std::uint64_t size = std::filesystem::file_size(source);
  constexpr std::uint64_t kAdded = 1 << 20;
  Flush flush{source, work / "xray_bench.log", size - kAdded, kAdded};
  flush.Start();

  // The follower: the session loaded and its bytes hashed before the flush.
  LoadRequest request;
  request.path = flush.log;
  request.edition.showgame = false;
  LoadResult loaded = OpenFileLog(request);
  if (loaded.status != LoadStatus::kOk) {
    std::fprintf(stderr, "%s\n", loaded.message.c_str());
    return 1;
  }
  double t0 = ProcessorSeconds();
  LogFollower follower(request, std::move(loaded.log));
  const double adopt = ProcessorSeconds() - t0;
  follower.Poll();
  flush.Cut();
  double spent = 0;
  int polls = 0;
  auto poll = [&] {
    const double a = ProcessorSeconds();
    FollowUpdate u;
    do {
      u = follower.Poll();
      ++polls;
    } while (u.more);
    spent += ProcessorSeconds() - a;
    return u;
  };
  poll();
  flush.WriteHalf();
  poll();
  flush.WriteAll();
  const FollowUpdate u = poll();
  std::printf("follower: flush of %.2f GiB + 1 MiB: %.3f s processor in %d polls (%s, %zu lines)\n",
              static_cast<double>(flush.session) / (1 << 30), spent, polls,
              u.rewritten ? "read as an append" : "NOT read as an append",
              follower.log().buffer->LineCount());
  std::printf("follower: hashing the loaded session once after the load: %.3f s processor\n", adopt);

  // The keeper: the session mirrored before the flush.
  flush.Start();
  KeepRequest keep;
  keep.log = flush.log;
  keep.archive_dir = work / "archive";
  std::filesystem::remove_all(keep.archive_dir);
  {
    LogKeeper keeper(keep);
    bool more = true;
    t0 = ProcessorSeconds();
    while (more) keeper.Poll(more);
    const double first = ProcessorSeconds() - t0;
    flush.Cut();
    spent = 0;
    polls = 0;
    auto keep_poll = [&] {
      const double a = ProcessorSeconds();
      bool again = true;
      while (again) {
        keeper.Poll(again);
        ++polls;
      }
      spent += ProcessorSeconds() - a;
    };
    keep_poll();
    flush.WriteHalf();
    keep_poll();
    flush.WriteAll();
    keep_poll();
    std::printf("keeper:   flush of %.2f GiB + 1 MiB: %.3f s processor in %d polls (archive %llu bytes)\n",
                static_cast<double>(flush.session) / (1 << 30), spent, polls,
                static_cast<unsigned long long>(keeper.archived_bytes()));
    std::printf("keeper:   first copy of the session: %.3f s processor\n", first);
  }

  // The unchanged-bytes check alone: every block of the session read back
  // and hashed, as a rewrite's check does.
  SessionTracker tracker(flush.log);
  std::string error;
  tracker.Adopt(flush.log, flush.session, error);
  const double w0 = WallSeconds();
  t0 = ProcessorSeconds();
  tracker.Check(flush.session / 2);  // seen shorter: a rewrite under way
  const SessionCheck check = tracker.Check(flush.session + kAdded);
  std::printf("check of the unchanged %.2f GiB: %.3f s processor, %.3f s wall (%s)\n",
              static_cast<double>(flush.session) / (1 << 30), ProcessorSeconds() - t0,
              WallSeconds() - w0, check.rewritten ? "same session" : "?");
  std::filesystem::remove_all(work);
  return 0;
}
