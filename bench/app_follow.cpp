// The desktop program following a log that grows, through the real main
// window (offscreen): the delay from the write of a kill line to the moment
// the window shows it (the poll that took it in has updated every page), and
// the processor time of the whole program while the log grows by 10 MB/s.
//   QT_QPA_PLATFORM=offscreen build/bin/app_follow_bench [LOG]
// LOG (default: the bundled sample) is copied and followed, with the scan
// on; the lines appended at 10 MB/s are its own kill lines, repeated.
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "log/open_file_log.h"
#include "platform/paths.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())));
  return v[i];
}

// Runs the event loop for `d`, idle between events as a program is.
template <typename D>
void RunFor(D d) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(d), &loop, &QEventLoop::quit);
  loop.exec();
}

void AppendBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::filesystem::path exe_dir = vigilog::ExecutableDir();
  const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QString::fromStdString((exe_dir.parent_path().parent_path() /
                                                            "data/sample/server.log").string());
  QTemporaryDir dir;
  const QString log = dir.filePath(QStringLiteral("live.log"));
  if (!QFile::copy(source, log)) {
    std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
    return 2;
  }
  const std::string log_path = log.toStdString();

  // The kill lines of the log, the material of the 10 MB/s stream.
  std::string material;
  {
    std::ifstream in(source.toStdString(), std::ios::binary);
    std::string line;
    while (std::getline(in, line) && material.size() < (std::size_t{1} << 20)) {
      if (line.find(" killed by ") != std::string::npos && line.find("HIT=") != std::string::npos)
        material += line + "\n";
    }
  }
  if (material.empty()) {
    std::fprintf(stderr, "the log has no kill lines\n");
    return 2;
  }

  vigilog::app::MainWindow window(exe_dir);
  // The scan on, as an administrator who follows a log has it.
  window.state().options.hlhit = true;
  window.resize(1180, 620);
  window.show();
  window.LoadNewLog(log);
  window.SetFollowing(true);
  if (!window.following()) {
    std::fprintf(stderr, "following did not start\n");
    return 2;
  }

  // 1. Delay: a probe line every 200 ms for 20 s, written by another thread.
  constexpr int kProbes = 100;
  std::vector<Clock::time_point> written(kProbes);
  std::vector<double> delays;
  std::mutex mutex;
  std::size_t seen_kills = window.state().log.kill_lines.size();
  QObject::connect(&window, &vigilog::app::MainWindow::followUpdated, [&] {
    const auto now = Clock::now();
    const auto& kills = window.state().log.kill_lines;
    for (; seen_kills < kills.size(); ++seen_kills) {
      const std::string_view k = kills[seen_kills];
      const std::size_t at = k.find("Probe");
      if (at == std::string_view::npos) continue;
      const int id = std::atoi(std::string(k.substr(at + 5, 8)).c_str());
      if (id < 0 || id >= kProbes) continue;
      std::lock_guard<std::mutex> lock(mutex);
      delays.push_back(std::chrono::duration<double, std::milli>(now - written[id]).count());
    }
  });
  std::thread prober([&] {
    for (int i = 0; i < kProbes; ++i) {
      char line[160];
      std::snprintf(line, sizeof line,
                    "- Probe%d killed by Raven.exe from mp_wpn_svu HT=9 BT=13 HIT=1.57 AP=0.80 HIM=78.83\r\n", i);
      {
        std::lock_guard<std::mutex> lock(mutex);
        written[i] = Clock::now();
      }
      AppendBytes(log_path, line);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
  // The window runs its own event loop meanwhile, as it does for a user.
  RunFor(std::chrono::milliseconds(200 * kProbes + 3000));
  prober.join();
  std::printf("write to shown: %zu of %d probes, median %.0f ms, p99 %.0f ms, max %.0f ms\n",
              delays.size(), kProbes, Percentile(delays, 0.5), Percentile(delays, 0.99),
              Percentile(delays, 1.0));

  // 2. 10 MB/s for 20 s: 1 MiB every 100 ms.
  const std::size_t before_lines = window.state().log.kill_lines.size();
  std::string chunk;
  while (chunk.size() < (std::size_t{1} << 20)) chunk += material;
  // How many kill lines the chunk holds, as the loading pass counts them.
  std::size_t expected_kills = 0;
  {
    const QString probe = dir.filePath(QStringLiteral("chunk.log"));
    std::ofstream(probe.toStdString(), std::ios::binary) << chunk;
    vigilog::LoadRequest request;
    request.path = probe.toStdString();
    request.kill_format = window.state().log.kill_format;
    request.game_build = window.state().log.game_build;
    expected_kills = vigilog::OpenFileLog(request).log.kill_lines.size() * 200;
  }
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  std::thread writer([&] {
    auto at = Clock::now();
    for (int i = 0; i < 200; ++i) {
      AppendBytes(log_path, chunk);
      at += std::chrono::milliseconds(100);
      std::this_thread::sleep_until(at);
    }
  });
  RunFor(std::chrono::seconds(20));
  writer.join();
  const auto last_write = Clock::now();
  for (int i = 0; i < 200 && window.state().log.kill_lines.size() < before_lines + expected_kills; ++i)
    RunFor(std::chrono::milliseconds(50));
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  std::printf("caught up %.2f s after the last write\n",
              std::chrono::duration<double>(Clock::now() - last_write).count());
  const double cpu = CpuSeconds() - cpu0;
  std::printf("10 MB/s for 20 s: %zu of %zu kill lines taken, %.2f s processor in %.2f s (%.2f cores)\n",
              window.state().log.kill_lines.size() - before_lines, expected_kills, cpu, wall,
              cpu / wall);
  window.SetFollowing(false);
  return 0;
}
