// vigilog-cli watch LOG: follows a log that the server is still writing and
// prints each new mark of the scan as its kill line arrives, until Ctrl+C.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "log/log_follower.h"
#include "platform/file_watch.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "platform/stop_signals.h"
#include "shots/check_players.h"
#include "tables/table_store.h"

namespace vigilog::cli {
namespace {

// The longest wait between two looks at the file: notifications can be
// missed (a network folder, Windows' lazy size updates), polling cannot.
constexpr std::chrono::milliseconds kPollEvery{500};

FileWatch* g_watch = nullptr;
void WakeWatch() {
  if (g_watch) g_watch->Wake();
}

// "2026-12-17T03:20:05.123", the local time of reading.
std::string NowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const std::tm tm = LocalTime(t);
  char buf[40];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      now.time_since_epoch())
                      .count() %
                  1000;
  char frac[8];
  std::snprintf(frac, sizeof frac, ".%03d", static_cast<int>(ms));
  return std::string(buf) + frac;
}

void WriteLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Runs the scan over the new kill lines only, with the weapon tables opened
// once, and prints each mark. When the kill-line dialect of the log changes,
// the lines judged before are judged again in the new one, as a scan of the
// whole log would judge them, and the marks not printed yet for a line are
// printed then (a mark printed before cannot be taken back).
class Judge {
 public:
  Judge(const std::string& path, const CommonOptions& common,
        const Options& options)
      : path_(path), json_(common.json), store_(ResolveConfigDir(common)),
        hims_(options.hims) {}

  // Judging starts at kill line `start` of a log in dialect `format`.
  void Reset(std::size_t start, int format) {
    start_ = judged_ = start;
    format_ = format;
    printed_.clear();
  }

  // The log got kill lines from `first_new` on (the ones below were judged).
  void Update(const ParsedLog& log, std::size_t first_new) {
    first_new = std::max(first_new, start_);
    const std::size_t old_end = std::min(judged_, first_new);
    if (log.kill_format != format_ && old_end > start_) {
      PrintError(path_ + ": формат строк убийств сменился, прежние строки проверены заново");
      Run(log, start_, old_end, /*again=*/true);
    }
    format_ = log.kill_format;
    Run(log, first_new, log.kill_lines.size(), /*again=*/false);
    judged_ = log.kill_lines.size();
  }

 private:
  using Printed = std::pair<std::size_t, std::size_t>;  // kill line, hash of the mark

  void Run(const ParsedLog& log, std::size_t from, std::size_t to, bool again) {
    if (from >= to) return;
    CheckPlayersInput input;
    input.buffer = log.buffer;
    input.kill_lines.assign(log.kill_lines.begin() + static_cast<std::ptrdiff_t>(from),
                            log.kill_lines.begin() + static_cast<std::ptrdiff_t>(to));
    input.kill_format = log.kill_format;
    input.game_build = log.game_build;
    const ScanResult result = CheckPlayers(
        input, [this](Edition e) { return Table(e); }, hims_);
    switch (result.status) {
      case ScanStatus::kCompleted:
      case ScanStatus::kStopped:
        break;
      case ScanStatus::kNoTable:
        if (said_no_table_.insert(log.game_build).second) {
          PrintError(path_ + ": для сборки " + std::to_string(log.game_build) +
                     " нет таблицы оружия, выстрелы не проверены");
        }
        return;
      case ScanStatus::kFailed:
        PrintError(path_ + ": " + result.error);
        return;
    }
    if (result.skipped_shots > 0 && !said_skipped_) {
      said_skipped_ = true;
      PrintError(path_ +
                 ": есть выстрелы, которые не проверены: значение или предел "
                 "в таблице не число");
    }
    std::vector<Printed> added;
    std::map<Printed, std::size_t> seen_again;
    for (std::size_t i = 0; i < result.marks.size(); ++i) {
      const Printed key{from + result.mark_lines[i], std::hash<std::string_view>()(result.marks[i])};
      if (again) {
        // Printed for this line already as often as the new judgement has it.
        const auto [lo, hi] = std::equal_range(printed_.begin(), printed_.end(), key);
        if (++seen_again[key] <= static_cast<std::size_t>(hi - lo)) continue;
      }
      added.push_back(key);
      Print(result.marks[i], input.kill_lines[result.mark_lines[i]]);
    }
    printed_.insert(printed_.end(), added.begin(), added.end());
    if (again) std::sort(printed_.begin(), printed_.end());
  }

  void Print(std::string_view mark, std::string_view line) {
    if (!json_) {
      WriteLine(TextValue(mark));
      return;
    }
    nlohmann::ordered_json doc;
    doc["mark"] = std::string(mark);
    doc["line"] = std::string(line);
    doc["time"] = NowText();
    WriteLine(doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  }

 private:
  std::shared_ptr<const WeaponTableFile> Table(Edition e) {
    auto it = tables_.find(e);
    if (it == tables_.end())
      it = tables_.emplace(e, WarnIfUnreadable(store_.Get(e), e)).first;
    return it->second;
  }

  std::string path_;
  bool json_;
  TableStore store_;
  const HitImpulseListSource hims_;
  std::map<Edition, std::shared_ptr<const WeaponTableFile>> tables_;
  std::set<int> said_no_table_;
  bool said_skipped_ = false;
  std::size_t start_ = 0;   // the first kill line judged
  std::size_t judged_ = 0;  // kill lines judged so far
  int format_ = 0;          // the dialect they were judged in
  // The marks printed, in the order of their lines (sorted by line, then
  // hash): a change of dialect prints only what is missing.
  std::vector<Printed> printed_;
};

int RunWatch(const std::string& path, bool from_start,
             const CommonOptions& common) {
  const Options options = ReadCliOptions(common);
  if (auto refused = CheckLogExtension(PathFromUtf8(path))) {
    PrintError(path + ": " + refused->message_title + ": " + refused->message);
    return kExitRefused;
  }
  const LoadRequest request = MakeLoadRequest(path, common, options);
  FileWatch watch(request.path);
  g_watch = &watch;
  InstallStopSignals(&WakeWatch);
  LogFollower follower(request);
  Judge judge(path, common, options);

  bool first_poll = true;
  bool missing_said = false;
  std::string error_said;
  while (!StopRequested()) {
    const FollowUpdate u = follower.Poll();
    switch (u.kind) {
      case FollowKind::kNothingNew:
        break;
      case FollowKind::kAppended:
      case FollowKind::kReread:
        // Without --from-start, what the log held at the start is not judged.
        if (first_poll && !from_start) {
          judge.Reset(follower.log().kill_lines.size(), follower.log().kill_format);
        } else {
          judge.Update(follower.log(), u.first_new_kill);
        }
        break;
      case FollowKind::kRestarted:
        PrintError(path + ": " + u.message);
        judge.Reset(0, follower.log().kill_format);
        judge.Update(follower.log(), 0);
        break;
      case FollowKind::kFileMissing:
        if (!missing_said) {
          PrintError(path + ": файла нет, жду его");
          missing_said = true;
        }
        break;
      case FollowKind::kReadError:
        // A log that does not fit in memory cannot be followed: said, and
        // the command ends instead of waiting on a log that only grows.
        if (u.too_large) {
          PrintError(path + ": " + u.message);
          g_watch = nullptr;
          return kExitRefused;
        }
        if (u.message != error_said) {
          PrintError(path + ": " + u.message);
          error_said = u.message;
        }
        break;
    }
    if (u.kind != FollowKind::kFileMissing) missing_said = false;
    if (u.kind != FollowKind::kReadError) error_said.clear();
    first_poll = false;
    if (u.more) continue;
    watch.Wait(kPollEvery);
  }
  g_watch = nullptr;
  StopHandled();
  return kExitOk;
}

}  // namespace

void AddWatchCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "watch", "follow a log being written and print each new mark of the scan");
  auto path = std::make_shared<std::string>();
  auto from_start = std::make_shared<bool>(false);
  cmd->add_option("LOG", *path, "server log (.log or .txt)")->required();
  cmd->add_flag("--from-start", *from_start,
                "judge the lines already in the log first");
  cmd->callback([&common, &exit_code, path, from_start] {
    RunCommand(exit_code, [&] { return RunWatch(*path, *from_start, common); });
  });
}

}  // namespace vigilog::cli
