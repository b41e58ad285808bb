// The loading pass: read, decode and classify the log in chunks of whole
// lines on up to two threads (appended in file order), then settle the lists
// and the edition.
#include "log/open_file_log.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "log/classify_lines.h"
#include "log/collation.h"
#include "log/grammar.h"
#include "log/log_reader.h"
#include "log/name_set.h"
#include "platform/file_stamp.h"
#include "platform/memory_advice.h"
#include "platform/memory_info.h"
#include "platform/paths.h"

namespace vigilog {
namespace {

// Gathers the chunks of the reading pass: each is classified on the thread
// that decoded it, then appended to the whole in file order as soon as every
// chunk before it is in, so that the batches never pile up.
class LoadSink : public ChunkSink {
 public:
  LoadSink(int threads, double headroom, std::optional<std::uint64_t> available)
      : threads_(std::max(threads, 1)),
        headroom_(std::max(headroom, 0.0)),
        available_(available) {}

  bool Fits(std::uint64_t least_text_bytes) override {
    return Admit(least_text_bytes, 0);
  }

  bool Plan(const ChunkPlan& plan) override {
    if (!Admit(plan.text_bytes, plan.lf_count)) return false;
    plan_ = plan;
    batches_.clear();
    batches_.resize(plan.chunks);
    ready_.assign(plan.chunks, 0);
    next_ = 0;
    all_ = LineBatch();
    seen_ = detail::SeenNames();
    classifiers_.clear();
    for (int t = 0; t < threads_; ++t)
      classifiers_.emplace_back(plan.may_be_signed);
    return true;
  }

  void Chunk(int thread, std::size_t index, const char* base,
             std::uint64_t begin, std::uint64_t end) override {
    LineBatch batch;
    classifiers_[static_cast<std::size_t>(thread)].Classify(base, begin, end,
                                                            batch);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (index == 0) ReserveLike(batch, end - begin);
    batches_[index] = std::move(batch);
    ready_[index] = 1;
    while (next_ < batches_.size() && ready_[next_]) {
      AppendBatch(all_, batches_[next_], seen_);
      ++next_;
    }
  }

  LineBatch& all() { return all_; }
  // Set when a check refused the log.
  std::uint64_t needed() const { return needed_; }
  std::uint64_t available() const { return *available_; }

 private:
  bool Admit(std::uint64_t text_bytes, std::uint64_t lines) {
    if (!available_) available_ = AvailableMemoryBytes();
    if (!available_) return true;  // the system does not say: try
    const std::uint64_t need =
        LoadMemoryEstimate(text_bytes, lines) +
        static_cast<std::uint64_t>(static_cast<double>(text_bytes) * headroom_);
    if (need <= *available_) return true;
    needed_ = need;
    return false;
  }

  template <typename T>
  static void Reserve(std::vector<T>& v, double count) {
    v.reserve(static_cast<std::size_t>(count) + 64);
    // Big stores fill hundreds of megabytes of fresh memory.
    if (v.capacity() * sizeof(T) >= (std::size_t{8} << 20))
      AdviseHugePages(v.data(), v.capacity() * sizeof(T));
  }

  // Room for the whole log, judged from how its first chunk filled
  // `sample`, so that no store has to grow (and copy itself) on the way.
  void ReserveLike(const LineBatch& sample, std::uint64_t sample_bytes) {
    const double scale =
        sample_bytes == 0 ? 1.0
                          : static_cast<double>(plan_.text_bytes) /
                                static_cast<double>(sample_bytes);
    const double lines = std::max(
        static_cast<double>(plan_.lf_count) + 1,
        static_cast<double>(sample.line_starts.size()) * scale * 1.05);
    all_.lines.Reserve(static_cast<std::size_t>(lines) + 64);
    const double k =
        sample.line_starts.empty()
            ? 0
            : lines * 1.1 / static_cast<double>(sample.line_starts.size());
    Reserve(all_.kill, static_cast<double>(sample.kill.size()) * k);
    Reserve(all_.session, static_cast<double>(sample.session.size()) * k);
    Reserve(all_.chat, static_cast<double>(sample.chat.size()) * k);
    Reserve(all_.ban, static_cast<double>(sample.ban.size()) * k);
    Reserve(all_.special, static_cast<double>(sample.special.size()) * k);
  }

  int threads_;
  double headroom_;
  std::optional<std::uint64_t> available_;
  std::uint64_t needed_ = 0;
  ChunkPlan plan_;
  std::vector<LineClassifier> classifiers_;
  std::mutex mutex_;
  std::vector<LineBatch> batches_;
  std::vector<char> ready_;
  std::size_t next_ = 0;
  LineBatch all_;
  detail::SeenNames seen_;
};

std::string Megabytes(std::uint64_t bytes) {
  return std::to_string((bytes + (std::uint64_t{1} << 20) - 1) >> 20);
}

LoadResult TooLarge(std::uint64_t needed, std::uint64_t available) {
  LoadResult r;
  r.status = LoadStatus::kTooLarge;
  r.message_title = "Сообщение";
  r.message = "Лог слишком велик для памяти этого компьютера: для него нужно около " +
              Megabytes(needed) + " МБ, а свободно " + Megabytes(available) +
              " МБ.\rЛог не загружен. Закройте другие программы или "
              "разделите лог на части.";
  return r;
}

LoadResult ReadError(std::string message) {
  LoadResult r;
  r.status = LoadStatus::kReadError;
  r.message = std::move(message);
  return r;
}

}  // namespace

std::uint64_t LoadMemoryEstimate(std::uint64_t text_bytes,
                                  std::uint64_t lines) {
  // The text and the stores: about 0.7 stored views of 16 bytes a line
  // (kill lines are a third of a log, session and chat lines a third more),
  // the sparse index next to nothing; plus the pass's own working room.
  return text_bytes + lines * 12 + (std::uint64_t{64} << 20);
}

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

LoadResult OpenFileLog(const LoadRequest& request) {
  if (auto refused = CheckLogExtension(request.path))
    return std::move(*refused);

  auto report = [&](double f) {
    if (request.progress) request.progress(f);
  };
  LoadResult result;
  try {
    auto text = std::make_shared<LogText>();
    std::string error;
    // Taken before the read: a file replaced or rewritten while it is read
    // no longer matches, so a later check of the file by name cannot vouch
    // for text that was never loaded.
    const FileStamp stamp = StampFile(request.path);
    const int threads =
        request.threads > 0
            ? request.threads
            : static_cast<int>(std::min(
                  2u, std::max(1u, std::thread::hardware_concurrency())));
    LoadSink sink(threads, request.memory_headroom, request.available_memory);
    ReadOptions options;
    options.threads = threads;
    options.progress = request.progress;
    options.stop = request.stop;
    switch (ReadLogText(request.path, text->utf8, sink, options, error)) {
      case ReadOutcome::kOk:
        break;
      case ReadOutcome::kStopped: {
        LoadResult r;
        r.status = LoadStatus::kStopped;
        return r;
      }
      case ReadOutcome::kRefused:
        return TooLarge(sink.needed(), sink.available());
      case ReadOutcome::kError:
        return ReadError(error);
    }
    LineBatch& all = sink.all();
    text->lines = std::move(all.lines);
    text->max_line_length = all.max_line_length;

    const std::string_view whole = text->utf8.view();
    const std::string_view line1 =
        whole.substr(0, std::min(whole.find_first_of("\r\n"), whole.size()));
    const bool signed_log = !whole.empty() && IsSignedLogHeader(line1);

    ParsedLog& log = result.log;
    log.current_log_path = PathToUtf8(request.path);
    log.file_stamp = stamp;
    log.kill_lines = std::move(all.kill);
    log.chat_lines = std::move(all.chat);
    log.ban_lines = std::move(all.ban);
    log.special_kill_lines = std::move(all.special);
    log.kill_format = all.kill_format ? all.kill_format : request.kill_format;
    const std::optional<int> build_line = all.game_build;
    log.game_build = build_line ? *build_line : request.game_build;
    log.signed_log = signed_log;
    if (signed_log)
      log.signature_date =
          "Дата создания:" + std::string(SignatureStamp(line1));

    // PlayerNames: every distinct text once, in first-seen order, to the
    // collation.
    const Collator collator(request.collation_locale);
    log.player_names = CollatedUnique(collator, std::move(all.names));

    if (signed_log) {
      std::vector<std::string> pool;
      std::unordered_set<std::string> seen;
      for (const auto& [killer, hash] : all.identities) {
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
      log.session_lines = std::move(all.session);
    }
    log.buffer = std::move(text);

    // The two player lists.
    if (log.kill_format != 0) {
      result.list_name.reserve(log.player_names.size() + 1);
      result.list_name.push_back(kAllPlayers);
      result.list_name.insert(result.list_name.end(), log.player_names.begin(),
                              log.player_names.end());
      result.list_name2 = log.player_names;
      result.list_name_selected = 0;
      for (std::size_t i = 0; i < result.list_name.size(); ++i) {
        if (result.list_name[i] == request.reselect_nick)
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
