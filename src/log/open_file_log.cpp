// The loading pass: read and decode, classify the lines on up to two threads
// (stretches split at line ends, joined in order), then settle the lists and
// the edition.
#include "log/open_file_log.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "log/collation.h"
#include "log/decode.h"
#include "log/extractors.h"
#include "log/grammar.h"
#include "log/load_memory.h"
#include "log/line_classifier.h"
#include "log/name_set.h"
#include "log/token_scan.h"
#include "platform/file_stamp.h"
#include "platform/memory_advice.h"
#include "platform/memory_info.h"
#include "platform/paths.h"

namespace vigilog {
namespace {

using detail::LineClassifier;
using detail::Partial;

template <typename T>
void Reserve(std::vector<T>& v, double count) {
  v.reserve(static_cast<std::size_t>(count) + 64);
  // Big stores fill hundreds of megabytes of fresh memory.
  if (v.capacity() * sizeof(T) >= (std::size_t{8} << 20))
    AdviseHugePages(v.data(), v.capacity() * sizeof(T));
}

void Reserve(LineViews& v, double count) {
  v.reserve(static_cast<std::size_t>(count) + 64);
  if (v.StartsCapacityBytes() >= (std::size_t{8} << 20))
    AdviseHugePages(v.StartsData(), v.StartsCapacityBytes());
}

// Room for a share of the whole log, judged from how its first lines filled
// `sample`, so that no store has to grow (and copy itself) on the way.
void ReserveLike(Partial& p, const Partial& sample, double scale) {
  const double k = scale * 1.15;
  Reserve(p.line_ends, static_cast<double>(sample.line_ends.size()) * k);
  Reserve(p.kill, static_cast<double>(sample.kill.size()) * k);
  Reserve(p.session, static_cast<double>(sample.session.size()) * k);
  Reserve(p.chat, static_cast<double>(sample.chat.size()) * k);
  Reserve(p.ban, static_cast<double>(sample.ban.size()) * k);
  Reserve(p.special, static_cast<double>(sample.special.size()) * k);
}

template <typename T>
void AppendTo(std::vector<T>& to, std::vector<T>& from) {
  if (to.empty()) {
    to.swap(from);
  } else {
    to.insert(to.end(), from.begin(), from.end());
  }
  std::vector<T>().swap(from);
}

// The stretches' stores are joined a few megabytes at a time, each given back
// once copied: nothing is held twice at the peak.
constexpr std::size_t kJoinBytes = std::size_t{4} << 20;

// Copies `count` four-byte items through `copy(first, n)`, a piece at a
// time, and gives each piece of the source `items` back once it is copied.
template <typename Copy>
void CopyGivingBack(std::size_t count, std::uint32_t* items, Copy copy) {
  constexpr std::size_t kStep = kJoinBytes / sizeof(std::uint32_t);
  for (std::size_t i = 0; i < count; i += kStep) {
    const std::size_t n = std::min(kStep, count - i);
    copy(i, n);
    if (items != nullptr) ReleasePages(items + i, n * sizeof(std::uint32_t));
  }
}

void AppendTo(LineViews& to, LineViews& from) {
  if (to.empty()) {
    std::swap(to, from);
  } else {
    CopyGivingBack(from.size(), from.StartsData(),
                   [&](std::size_t i, std::size_t n) { to.Append(from, i, i + n); });
  }
  from = LineViews();
}

void JoinLineEnds(detail::Partial& first, detail::Partial& second) {
  // The later stretch's 4 GiB marks, counted from the start of the text, join
  // where the first's stop.
  for (std::size_t k = first.line_wraps.size(); k < second.line_wraps.size(); ++k)
    first.line_wraps.push_back(second.line_wraps[k] + first.line_ends.size());
  auto& to = first.line_ends;
  auto& from = second.line_ends;
  // Room that grows as a vector does: the stretches come one after another.
  if (to.capacity() < to.size() + from.size())
    to.reserve(
        std::max(to.size() + from.size(), to.capacity() + to.capacity() / 2));
  CopyGivingBack(from.size(), from.data(), [&](std::size_t i, std::size_t n) {
    to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(i),
              from.begin() + static_cast<std::ptrdiff_t>(i + n));
  });
  std::vector<std::uint32_t>().swap(from);
}

// The start of the line after the first line end at or after `at` (the
// text's size when there is none).
std::size_t LineStartAfter(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
  if (i >= text.size()) return text.size();
  if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
    return i + 2;
  return i + 1;
}

// A stretch of the text that one thread classifies a block at a time, and
// whose far half the other thread may take once it has run out of work.
// Both ends are always line starts.
class SharedRange {
 public:
  // Blocks of a 256th of the text, 64 KiB to 4 MiB: the progress moves in
  // steps of about that, and what is left at the end is at most a block.
  explicit SharedRange(std::size_t text_size)
      : block_(std::clamp(text_size / 256, std::size_t{64} << 10,
                          std::size_t{4} << 20)) {}

  void Reset(std::size_t from, std::size_t to) {
    const std::lock_guard lock(mutex_);
    claimed_ = from;
    limit_ = to;
  }
  // The next block, or nullopt when the range is done.
  std::optional<std::pair<std::size_t, std::size_t>> Claim(
      std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (claimed_ >= limit_) return std::nullopt;
    const std::size_t from = claimed_;
    claimed_ = std::min(LineStartAfter(text, from + block_), limit_);
    return std::pair{from, claimed_};
  }
  // Takes the far half of what is not claimed yet, or nullopt when too
  // little is left to be worth it.
  std::optional<std::pair<std::size_t, std::size_t>> TakeHalf(
      std::string_view text) {
    const std::lock_guard lock(mutex_);
    if (claimed_ >= limit_ || limit_ - claimed_ < 2 * block_)
      return std::nullopt;
    const std::size_t split =
        LineStartAfter(text, claimed_ + (limit_ - claimed_) / 2);
    if (split >= limit_) return std::nullopt;
    const std::pair taken{split, limit_};
    limit_ = split;
    return taken;
  }

 private:
  const std::size_t block_;
  std::mutex mutex_;
  std::size_t claimed_ = 0;
  std::size_t limit_ = 0;
};

// nullopt when the log fits in memory (or the system does not say how much
// it has), else the refusal.
std::optional<LoadResult> RefuseTooLarge(const LoadRequest& request) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(request.path, ec);
  if (ec) return std::nullopt;  // the pass says why it cannot be read
  const std::optional<std::uint64_t> available =
      request.available_memory ? request.available_memory
                               : AvailableMemoryBytes();
  if (!available) return std::nullopt;
  // Most logs are far smaller than the memory: their heads are not read and
  // decoded twice (an index run reads thousands of them).
  if (FitsInMemory(MostLoadMemory(size), request.memory_headroom, *available))
    return std::nullopt;
  const std::optional<FileHead> head = ReadFileHead(request.path);
  if (!head) return std::nullopt;
  const LoadMemoryEstimate estimate =
      EstimateLoadMemory(head->size, head->head);
  if (FitsInMemory(estimate, request.memory_headroom, *available))
    return std::nullopt;
  LoadResult r;
  r.status = LoadStatus::kTooLarge;
  r.message_title = "Сообщение";
  r.message = TooLargeMessage(NeededMemory(estimate, request.memory_headroom),
                              *available);
  return r;
}

LoadResult ReadError(std::string message) {
  LoadResult r;
  r.status = LoadStatus::kReadError;
  r.message = std::move(message);
  return r;
}

}  // namespace

std::string EditionText(int game_build, bool by_hand) {
  const char* name = nullptr;
  switch (game_build) {
    case 3312:
      name = "Тень Чернобыля";
      break;
    case 3795:
      name = "Чистое Небо";
      break;
    case 3967:
      name = "Зов Припяти";
      break;
    default:
      return "Неизвестная игра (build " + std::to_string(game_build) + ")";
  }
  if (by_hand) return std::string(name) + " (ручн. выб.)";
  return std::string(name) + " (build " + std::to_string(game_build) + ")";
}

std::optional<LoadResult> CheckLogExtension(const std::filesystem::path& path) {
  const std::string name = PathToUtf8(path.filename());
  const std::size_t dot = name.rfind('.');
  const std::string ext =
      dot == std::string::npos ? std::string() : name.substr(dot);
  if (ext == ".log" || ext == ".txt") return std::nullopt;
  LoadResult r;
  r.status = LoadStatus::kWrongExtension;
  r.message_title = "Неверный файл";
  r.message = "Выбранный файл имеет расширение '" + ext +
              "' и не является логом.\r" +
              "Выберите файл с расширением '.log' или '.txt'";
  return r;
}

void FillPlayerLists(const ParsedLog& log, std::string_view reselect_nick,
                     LoadResult& result) {
  result.list_name.clear();
  result.list_name2.clear();
  result.list_name_selected = -1;
  result.all_frags_enabled = false;
  result.save_disabled = false;
  if (log.kill_format != 0) {
    result.list_name.reserve(log.player_names.size() + 1);
    result.list_name.push_back(kAllPlayers);
    result.list_name.insert(result.list_name.end(), log.player_names.begin(),
                            log.player_names.end());
    result.list_name2 = log.player_names;
    result.list_name_selected = 0;
    for (std::size_t i = 0; i < result.list_name.size(); ++i) {
      if (result.list_name[i] == reselect_nick)
        result.list_name_selected = static_cast<int>(i);
    }
    result.nick_caption = "Ники игроков (" +
                          std::to_string(result.list_name.size() - 1) +
                          " чел.)";
    result.all_frags_enabled = true;
  } else {
    result.list_name = {kUnknownController};
    result.list_name2 = {kUnknownController};
    result.nick_caption = "Ники игроков";
    result.save_disabled = true;
  }
}

LoadResult OpenFileLog(const LoadRequest& request) {
  if (auto refused = CheckLogExtension(request.path))
    return std::move(*refused);

  auto report = [&](double f) {
    if (request.progress) request.progress(f);
  };
  LoadResult result;
  try {
    // Refused before anything is read, instead of the system ending the
    // program half way through a log larger than its memory.
    if (auto refused = RefuseTooLarge(request)) return std::move(*refused);
    auto text = std::make_shared<LogTextStorage>();
    std::string error;
    ReadInfo read_info;
    // Taken before the read: a file replaced or rewritten while it is read
    // no longer matches, so a later check of the file by name cannot vouch
    // for text that was never loaded.
    const FileStamp stamp = StampFile(request.path);
    // Reading takes about a third of the pass, classifying the rest.
    if (!ReadLogFile(
            request.path, text->utf8, error, [&](double f) { report(f / 3); },
            request.stop, request.read_limit, &read_info)) {
      if (request.stop && request.stop->load()) {
        LoadResult r;
        r.status = LoadStatus::kStopped;
        return r;
      }
      return ReadError(error);
    }

    const std::string_view all = text->utf8;
    const std::string_view line1 =
        all.substr(0, std::min(all.find_first_of("\r\n"), all.size()));
    const bool signed_log = !all.empty() && IsSignedLogHeader(line1);

    // Two threads start on the two halves; one that finishes first takes the
    // far half of what the other has left, and so on, so that a thread on a
    // slower processor (a busy one, or an efficiency core) holds up nothing.
    const int threads =
        request.threads > 0
            ? request.threads
            : static_cast<int>(std::min(
                  2u, std::max(1u, std::thread::hardware_concurrency())));
    const bool shared = threads >= 2 && all.size() >= (std::size_t{1} << 20);
    const std::size_t split =
        shared ? LineStartAfter(all, all.size() / 2) : all.size();
    Partial sample;
    double whole = 0;
    {
      // A look at the first lines sizes the stores for the whole log.
      constexpr std::size_t kSample = std::size_t{4} << 20;
      if (all.size() > kSample) {
        std::size_t end = kSample;
        while (end < all.size() && all[end] != '\n' && all[end] != '\r') ++end;
        LineClassifier(all.data(), signed_log, sample)
            .Run(all.data(), all.data() + end, {}, nullptr);
        whole = static_cast<double>(all.size()) / static_cast<double>(end);
      }
    }
    // What each thread classified: stretches of the text, each in order, by
    // where they start.
    struct Stretch {
      std::size_t start;
      Partial part;
    };
    std::deque<Stretch> stretches[2];
    SharedRange ranges[2] = {SharedRange(all.size()), SharedRange(all.size())};
    ranges[0].Reset(0, split);
    ranges[1].Reset(split, all.size());
    std::atomic<std::size_t> done{0};
    std::atomic<bool> abandon{false};
    const double size =
        static_cast<double>(std::max<std::size_t>(all.size(), 1));
    auto work = [&](int me) {
      std::size_t from = me == 0 ? 0 : split;
      std::size_t to = me == 0 ? split : all.size();
      for (;;) {
        Stretch& s = stretches[me].emplace_back();
        s.start = from;
        if (whole > 0) {
          // The first stretch takes all the others in at the end.
          const double share =
              s.start == 0 ? 1.0 : static_cast<double>(to - from) / size;
          ReserveLike(s.part, sample, whole * share);
        }
        LineClassifier classifier(all.data(), signed_log, s.part);
        while (const auto block = ranges[me].Claim(all)) {
          if (abandon.load(std::memory_order_relaxed)) return;
          classifier.Run(all.data() + block->first, all.data() + block->second,
                         {}, request.stop);
          if (s.part.stopped) return;
          done += block->second - block->first;
          if (me == 0)
            report(1.0 / 3 + static_cast<double>(done.load()) / size * 2 / 3);
        }
        if (!shared) return;  // nobody to take work from
        const auto taken = ranges[1 - me].TakeHalf(all);
        if (!taken) return;
        std::tie(from, to) = *taken;
        ranges[me].Reset(from, to);
      }
    };
    std::exception_ptr helper_error;
    std::thread helper;
    if (shared) {
      helper = std::thread([&] {
        try {
          work(1);
        } catch (...) {
          helper_error = std::current_exception();
        }
      });
    }
    try {
      work(0);
    } catch (...) {
      abandon = true;
      if (helper.joinable()) helper.join();
      throw;
    }
    if (helper.joinable()) helper.join();
    if (helper_error) std::rethrow_exception(helper_error);
    std::vector<Stretch*> order;
    for (auto& list : stretches)
      for (Stretch& s : list) order.push_back(&s);
    std::sort(
        order.begin(), order.end(),
        [](const Stretch* a, const Stretch* b) { return a->start < b->start; });
    bool stopped = false;
    for (const Stretch* s : order) stopped = stopped || s->part.stopped;
    if (stopped) {
      LoadResult r;
      r.status = LoadStatus::kStopped;
      return r;
    }
    Partial& first = order.front()->part;

    // Join the stretches in file order; each is given back once it is taken
    // in. The line index, the largest store, is joined on a second thread.
    std::exception_ptr join_error;
    std::thread line_joiner;
    if (order.size() > 1) {
      line_joiner = std::thread([&] {
        try {
          for (std::size_t k = 1; k < order.size(); ++k)
            JoinLineEnds(first, order[k]->part);
        } catch (...) {
          join_error = std::current_exception();
        }
      });
    }
    std::optional<int> build_line = first.game_build;
    int kill_format = first.kill_format;
    std::vector<std::string_view> names = std::move(first.names);
    try {
      detail::SeenNames seen_names;
      for (std::string_view n : names) seen_names.Insert(n);
      for (std::size_t k = 1; k < order.size(); ++k) {
        Partial& part = order[k]->part;
        AppendTo(first.kill, part.kill);
        AppendTo(first.chat, part.chat);
        AppendTo(first.ban, part.ban);
        AppendTo(first.special, part.special);
        AppendTo(first.session, part.session);
        AppendTo(first.identities, part.identities);
        for (std::string_view n : part.names) {
          if (seen_names.Insert(n)) names.push_back(n);
        }
        if (part.kill_format != 0) kill_format = part.kill_format;
        if (part.game_build) build_line = part.game_build;
      }
    } catch (...) {
      if (line_joiner.joinable()) line_joiner.join();
      throw;
    }
    if (line_joiner.joinable()) line_joiner.join();
    if (join_error) std::rethrow_exception(join_error);
    for (std::size_t k = 1; k < order.size(); ++k) order[k]->part = Partial();
    text->line_ends = std::move(first.line_ends);
    text->line_wraps = std::move(first.line_wraps);
    ParsedLog& log = result.log;
    log.current_log_path = PathToUtf8(request.path);
    log.file_stamp = stamp;
    log.encoding = read_info.encoding;
    log.source_bytes = read_info.bytes;
    log.kill_lines = std::move(first.kill);
    log.chat_lines = std::move(first.chat);
    log.ban_lines = std::move(first.ban);
    log.special_kill_lines = std::move(first.special);
    log.kill_format = kill_format ? kill_format : request.kill_format;
    log.game_build = build_line ? *build_line : request.game_build;
    log.signed_log = signed_log;
    if (signed_log)
      log.signature_date =
          "Дата создания:" + std::string(SignatureStamp(line1));

    // PlayerNames: every distinct text once, in first-seen order, to the
    // collation.
    const Collator collator(request.collation_locale);
    log.player_names = CollatedUnique(collator, std::move(names));

    if (signed_log) {
      std::vector<std::string> pool;
      std::unordered_set<std::string> seen;
      for (const auto& [killer, hash] : first.identities) {
        std::string line = MakeIdentityLine(killer, hash);
        if (seen.insert(line).second) pool.push_back(std::move(line));
      }
      std::vector<std::string_view> order(pool.begin(), pool.end());
      order = CollatedUnique(collator, std::move(order));
      auto lines = std::make_shared<std::vector<std::string>>(order.begin(),
                                                              order.end());
      log.session_lines.assign(lines->begin(), lines->end());
      log.identity_lines = std::move(lines);
    } else {
      log.session_lines = std::move(first.session);
    }
    log.buffer = std::make_shared<const LogText>(LogText::Of(std::move(text)));

    FillPlayerLists(log, request.reselect_nick, result);

    // The edition.
    bool by_hand =
        !build_line && request.game_build != 0 && request.game_build_by_hand;
    if (log.game_build == 0) {
      const EditionSettings& s = request.edition;
      if (s.showgame) {
        if (request.choose_edition) {
          const EditionChoice choice = request.choose_edition();
          log.game_build = choice.game_build;
          by_hand = true;
          EditionSettings changed;
          changed.showgame = !choice.dont_ask_again;
          if (choice.dont_ask_again) {
            changed.defsoc = choice.game_build == 3312;
            changed.defcs = choice.game_build == 3795;
            changed.defcop = choice.game_build == 3967;
          }
          result.new_edition_settings = changed;
        } else {
          result.edition_unsettled = true;
        }
      } else if (s.defsoc || s.defcs || s.defcop) {
        log.game_build = s.defsoc ? 3312 : s.defcs ? 3795 : 3967;
        by_hand = true;
      }
    }
    result.game_build_by_hand = by_hand;
    result.edition_text = EditionText(log.game_build, by_hand);
    result.start_verification = signed_log;
    result.start_scan = request.hlhit || request.hlhim;
    report(1.0);
    return result;
  } catch (const std::bad_alloc&) {
    return ReadError(std::generic_category().message(ENOMEM));
  } catch (const std::length_error&) {
    return ReadError(std::generic_category().message(EFBIG));
  }
}

}  // namespace vigilog
