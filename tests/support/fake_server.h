// A fake game server writing its console log as GAME_SERVER.md tells: a
// server with a controller appends line by line; a retail one keeps its lines
// in memory and rewrites the whole file on flush (truncate, a pause, then
// everything, in pieces of random sizes); clear_log empties the file; a
// restart truncates it and starts a session whose first lines are the last
// session's. Every moment a reader could look at the file is handed to
// `moment`, with `still` true where the file then stays as it is (the
// server idles), so that a test can poll there and move its clock on.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vigilog::testing {

class FakeServer {
 public:
  using Moment = std::function<void(bool still)>;

  FakeServer(std::filesystem::path path, unsigned seed, bool retail)
      : path_(std::move(path)), rng_(seed), retail_(retail) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc);
  }

  void set_moment(Moment moment) { moment_ = std::move(moment); }

  // One line of the console (without its line end).
  void Log(std::string_view line) {
    const std::string bytes = std::string(line) + "\r\n";
    memory_ += bytes;
    if (!retail_) {
      Append(bytes, /*torn=*/true);
      At(false);
    }
  }

  // The console command `flush`: the whole file written again.
  void Flush() {
    Log("~ flush");
    memory_ += "* Log file has been saved successfully!\r\n";
    Rewrite();
  }

  // The console command `clear_log`.
  void ClearLog() {
    Log("~ clear_log");
    memory_.clear();
    EndSession();
    At(true);
    Log("* Log file has been cleaned successfully!");
  }

  // The server stopped (its exit writes the file whole) and started again:
  // the file is cut, and the new session begins with `same_lines` of the
  // last one's first lines.
  void Restart(std::size_t same_lines) {
    if (retail_) Rewrite();
    std::string first;
    std::size_t at = 0;
    for (std::size_t i = 0; i < same_lines; ++i) {
      const std::size_t end = memory_.find('\n', at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    first = memory_.substr(0, at);
    memory_.clear();
    EndSession();
    At(true);
    std::size_t line_at = 0;
    while (line_at < first.size()) {
      const std::size_t end = first.find("\r\n", line_at);
      Log(std::string_view(first).substr(line_at, end - line_at));
      line_at = end + 2;
    }
    At(true);
  }

  // The server idles: nothing is written for a while.
  void Idle() { At(true); }

  // What the server holds of its session, and what the file holds.
  const std::string& memory() const { return memory_; }
  std::string File() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Sessions begun after the first (restarts and clear_logs).
  int new_sessions() const { return sessions_; }
  // The bytes the file held of each session before the one it holds now.
  const std::vector<std::string>& finished_sessions() const { return finished_; }
  std::mt19937& rng() { return rng_; }

 private:
  void At(bool still) {
    if (moment_) moment_(still);
  }

  // A new session: the file's content is the finished session's last state.
  void EndSession() {
    finished_.push_back(File());
    ++sessions_;
    Truncate();
  }
  void Truncate() { std::ofstream(path_, std::ios::binary | std::ios::trunc); }

  // Appends `bytes`, in two pieces (a torn line seen between) when asked.
  void Append(std::string_view bytes, bool torn) {
    std::size_t cut = bytes.size();
    if (torn && bytes.size() > 2 && rng_() % 4 == 0) cut = 1 + rng_() % (bytes.size() - 1);
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(cut));
    out.flush();
    if (cut < bytes.size()) {
      At(false);
      out.write(bytes.data() + cut, static_cast<std::streamsize>(bytes.size() - cut));
    }
  }

  void Rewrite() {
    Truncate();
    At(false);  // the pause between the cut and the writing
    std::size_t at = 0;
    while (at < memory_.size()) {
      const std::size_t piece =
          std::min<std::size_t>(memory_.size() - at, 1 + rng_() % (memory_.size() / 3 + 1));
      Append(std::string_view(memory_).substr(at, piece), false);
      at += piece;
      if (at < memory_.size()) At(false);
    }
    At(true);
  }

  std::filesystem::path path_;
  std::mt19937 rng_;
  bool retail_;
  std::string memory_;
  int sessions_ = 0;
  std::vector<std::string> finished_;
  Moment moment_;
};

}  // namespace vigilog::testing
