// The follower: reads the complete lines appended to a log, decodes them in
// the encoding the whole file would have, classifies them with the loading
// pass's own classifier and appends them to the store, growing the shared
// text storage in place while it has room.
#include "log/log_follower.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

#include "log/decode.h"
#include "log/grammar.h"
#include "log/line_classifier.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool HasHighByte(std::string_view s) {
  // Eight bytes at a time: a store of a gigabyte is looked through on attach.
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ull) return true;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) & 0x80) return true;
  }
  return false;
}

std::string ErrorText(int err) {
  return std::generic_category().message(err ? err : EIO);
}

// Reads `count` bytes from `from` on (fewer where the file ends).
bool ReadBytes(const std::filesystem::path& path, std::uint64_t from,
               std::size_t count, std::string& out, std::string& error) {
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = ErrorText(errno ? errno : ENOENT);
    return false;
  }
  in.seekg(static_cast<std::streamoff>(from), std::ios::beg);
  out.resize(count);
  in.read(out.data(), static_cast<std::streamsize>(count));
  if (in.bad()) {
    error = ErrorText(errno);
    return false;
  }
  out.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return true;
}

// The end of the last complete line among the first `size` bytes of the
// file: just after its last CR or LF (a UTF-16 unit in a UTF-16 file); 0 for
// none. Reads backwards, a block at a time.
bool FindCut(const std::filesystem::path& path, std::uint64_t size,
             std::uint64_t& cut, std::string& error) {
  std::string head;
  if (!ReadBytes(path, 0, 2, head, error)) return false;
  const bool le = head == "\xFF\xFE";
  const bool be = head == "\xFE\xFF";
  const bool wide = le || be;
  if (wide && size % 2 != 0) --size;  // an odd last byte is no unit
  constexpr std::uint64_t kStep = std::uint64_t{64} << 10;
  std::string block;
  std::uint64_t end = size;
  while (end > (wide ? 2u : 0u)) {
    const std::uint64_t begin = end > kStep ? end - kStep : 0;
    if (!ReadBytes(path, begin, static_cast<std::size_t>(end - begin), block,
                   error))
      return false;
    if (block.size() != end - begin) {  // shorter now: read what is there
      end = begin + block.size();
      if (wide && end % 2 != 0) --end;
      continue;
    }
    if (!wide) {
      const std::size_t at = block.find_last_of("\r\n");
      if (at != std::string::npos) {
        cut = begin + at + 1;
        return true;
      }
    } else {
      for (std::size_t i = block.size(); i >= 2; i -= 2) {
        const auto a = static_cast<unsigned char>(block[i - 2]);
        const auto b = static_cast<unsigned char>(block[i - 1]);
        const unsigned unit = le ? (a | b << 8) : (a << 8 | b);
        if ((unit == 0x0A || unit == 0x0D) && begin + i - 2 >= 2) {
          cut = begin + i;
          return true;
        }
      }
    }
    end = begin;
  }
  cut = 0;
  return true;
}

// Moves every view of `views` that points into `from` to the same place in
// `to`.
void Rebase(std::vector<std::string_view>& views, std::string_view from,
            const char* to) {
  const char* lo = from.data();
  const char* hi = from.data() + from.size();
  for (std::string_view& v : views) {
    if (v.data() >= lo && v.data() + v.size() <= hi)
      v = std::string_view(to + (v.data() - lo), v.size());
  }
}

template <typename T>
std::size_t Room(const std::vector<T>& v) {
  return v.capacity() - v.size();
}

std::size_t Grown(std::size_t size, std::size_t need) {
  return std::max(size + need, size + size / 2 + 4096);
}

void AppendAll(LineViews& to, const LineViews& from) { to.Append(from); }

}  // namespace

LogFollower::LogFollower(const LoadRequest& request, ParsedLog log,
                         bool game_build_by_hand)
    : request_(request),
      log_(std::move(log)),
      by_hand_(game_build_by_hand),
      collator_(request.collation_locale),
      tracker_(request.path) {
  request_.progress = {};
  request_.stop = nullptr;
  if (log_.buffer) {
    Attach();
    // The bytes the pass read are hashed now, before a flush of the server
    // can cut the file: a file found shorter at the first poll could not be
    // told from a new session.
    std::string error;
    need_adopt_ = !tracker_.Adopt(request_.path, consumed_, error);
  }
}

LogFollower::LogFollower(const LoadRequest& request)
    : request_(request), collator_(request.collation_locale), tracker_(request.path) {
  request_.progress = {};
  request_.stop = nullptr;
}

void LogFollower::Attach() {
  started_ = true;
  const std::string_view text = log_.buffer->utf8;
  switch (log_.encoding) {
    case LogEncoding::kUtf16Le:
    case LogEncoding::kUtf16Be:
      mode_ = Mode::kWhole;
      break;
    case LogEncoding::kUtf8Bom:
      mode_ = Mode::kUtf8Bom;
      break;
    case LogEncoding::kUtf8:
      mode_ = Mode::kUtf8;
      break;
    case LogEncoding::kCp1251:
      mode_ = HasHighByte(text) ? Mode::kCp1251 : Mode::kAscii;
      break;
  }
  // Identity lines are built from the whole log.
  if (log_.signed_log) mode_ = Mode::kWhole;
  // A store that ends inside a line (or does not say where in the file it
  // ends) holds a line the full pass over a longer file would read otherwise.
  need_reread_ = (!text.empty() && !IsLineEnd(text.back())) ||
                 (log_.source_bytes == 0 && !text.empty());
  ended_cr_ = !text.empty() && text.back() == '\r';
  consumed_ = log_.source_bytes;
  identity_ = log_.file_stamp;
  pending_.clear();
  // The bytes read are hashed at the next poll, from the file: the pass kept
  // only their decoded text.
  tracker_.Reset();
  need_adopt_ = true;
  seen_names_.clear();
  for (std::string_view n : log_.player_names) seen_names_.emplace(n);
  storage_ = std::const_pointer_cast<LogTextStorage>(log_.buffer->storage);
}

FollowUpdate LogFollower::ReadAgain(FollowKind kind) {
  FollowUpdate update;
  const FileStamp stamp = StampFile(request_.path);
  if (!stamp.exists) {
    update.kind = FollowKind::kFileMissing;
    return update;
  }
  // A log refused for its size stays refused while it is the same file
  // unchanged: looking for its last line and estimating it again at every
  // notice would keep a processor busy for nothing.
  if (refused_ && *refused_ == stamp) {
    update.kind = FollowKind::kReadError;
    update.message = refused_message_;
    update.too_large = true;
    return update;
  }
  refused_.reset();
  std::uint64_t cut = 0;
  std::string error;
  if (!FindCut(request_.path, stamp.size, cut, error)) {
    update.kind = FollowKind::kReadError;
    update.message = error;
    return update;
  }
  LoadRequest request = request_;
  request.read_limit = cut;
  // The pass is the one over the file with the first request; only an
  // edition chosen by hand (the dialog, the defaults) stays, so that no
  // dialog is asked again. KillFormat and a build line come from the file.
  if (started_ && by_hand_) {
    request.game_build = log_.game_build;
    request.game_build_by_hand = true;
    request.choose_edition = {};
  }
  LoadResult result = OpenFileLog(request);
  if (result.status != LoadStatus::kOk) {
    update.kind = StampFile(request_.path).exists ? FollowKind::kReadError
                                                  : FollowKind::kFileMissing;
    update.message = result.message;
    if (result.status == LoadStatus::kTooLarge) {
      update.too_large = true;
      refused_ = stamp;
      refused_message_ = result.message;
    }
    return update;
  }
  const bool had_store = started_ && log_.buffer;
  if (kind == FollowKind::kReread && had_store) {
    const ParsedLog& n = result.log;
    update.first_new_line =
        std::min(log_.buffer->LineCount(), n.buffer->LineCount());
    update.first_new_kill = std::min(log_.kill_lines.size(), n.kill_lines.size());
    update.first_new_chat = std::min(log_.chat_lines.size(), n.chat_lines.size());
    update.first_new_ban = std::min(log_.ban_lines.size(), n.ban_lines.size());
    update.first_new_special =
        std::min(log_.special_kill_lines.size(), n.special_kill_lines.size());
    update.first_new_session =
        n.signed_log ? 0
                     : std::min(log_.session_lines.size(), n.session_lines.size());
  }
  update.kind = had_store ? kind : FollowKind::kAppended;
  if (kind == FollowKind::kRestarted) update.message = std::string(kLogRestarted);
  update.player_names_changed = true;
  update.kill_format_changed = !had_store || log_.kill_format != result.log.kill_format;
  update.game_build_changed = !had_store || log_.game_build != result.log.game_build ||
                              by_hand_ != result.game_build_by_hand;
  update.edition_text = result.edition_text;
  update.moved = true;
  log_ = std::move(result.log);
  by_hand_ = result.game_build_by_hand;
  Attach();
  // The bytes the next poll checks, taken now while they are the ones just
  // read: a file that takes this one's place later (even under the same
  // inode number, freed and reused) must not pass for its continuation.
  std::string adopt_error;
  need_adopt_ = !tracker_.Adopt(request_.path, consumed_, adopt_error);
  return update;
}

bool LogFollower::ReadRange(std::uint64_t from, std::size_t count,
                            std::string& out, std::string& error) const {
  return ReadBytes(request_.path, from, count, out, error);
}

FollowUpdate LogFollower::Poll() {
  FollowUpdate none;
  const FileStamp stamp = StampFile(request_.path);
  if (!stamp.exists) {
    none.kind = FollowKind::kFileMissing;
    return none;
  }
  if (!started_) return ReadAgain(FollowKind::kAppended);
  if (stamp.device != identity_.device || stamp.inode != identity_.inode)
    return ReadAgain(FollowKind::kRestarted);

  std::string error;
  if (need_adopt_) {
    // The file no longer holds what the pass read: another session.
    if (stamp.size < consumed_) return ReadAgain(FollowKind::kRestarted);
    if (!tracker_.Adopt(request_.path, consumed_, error)) {
      none.kind = FollowKind::kReadError;
      none.message = error;
      return none;
    }
    need_adopt_ = false;
    tracker_.Took(pending_);
  }
  const SessionCheck check = tracker_.Check(stamp.size);
  switch (check.verdict) {
    case SessionVerdict::kSame:
    case SessionVerdict::kRewriting:
      break;
    case SessionVerdict::kNewSession:
      return ReadAgain(FollowKind::kRestarted);
    case SessionVerdict::kError:
      none.kind = FollowKind::kReadError;
      none.message = check.message;
      return none;
  }
  none.first_new_line = log_.buffer->LineCount();
  none.first_new_kill = log_.kill_lines.size();
  none.first_new_session = log_.session_lines.size();
  none.first_new_chat = log_.chat_lines.size();
  none.first_new_ban = log_.ban_lines.size();
  none.first_new_special = log_.special_kill_lines.size();
  // A rewrite under way: the lines come back when it has passed what was read.
  if (check.verdict == SessionVerdict::kRewriting) return none;
  if (need_reread_) return ReadAgain(FollowKind::kReread);
  const std::uint64_t read_from = consumed_ + pending_.size();
  if (stamp.size == read_from) return none;

  if (mode_ == Mode::kWhole) {
    std::uint64_t cut = 0;
    if (!FindCut(request_.path, stamp.size, cut, error)) {
      none.kind = FollowKind::kReadError;
      none.message = error;
      return none;
    }
    if (cut <= consumed_) return none;
    return ReadAgain(FollowKind::kReread);
  }

  const std::size_t want = static_cast<std::size_t>(
      std::min<std::uint64_t>(stamp.size - read_from, max_read_));
  std::string fresh;
  if (!ReadRange(read_from, want, fresh, error)) {
    none.kind = FollowKind::kReadError;
    none.message = error;
    return none;
  }
  none.more = read_from + fresh.size() < stamp.size && !fresh.empty();
  pending_ += fresh;
  tracker_.Took(fresh);
  const std::size_t last = pending_.find_last_of("\r\n");
  if (last == std::string::npos) return none;  // a torn line waits
  const std::size_t cut = last + 1;

  // An empty store: the first lines settle the mark and a signed header,
  // which the full pass reads best.
  if (consumed_ == 0) {
    FollowUpdate u = ReadAgain(FollowKind::kAppended);
    u.more = u.more || none.more;
    return u;
  }

  FollowUpdate update = Append(std::string_view(pending_).substr(0, cut));
  if (update.kind == FollowKind::kReread) {
    FollowUpdate u = ReadAgain(FollowKind::kReread);
    u.more = none.more;
    return u;
  }
  update.rewritten = check.rewritten;
  consumed_ += cut;
  pending_.erase(0, cut);
  log_.source_bytes = consumed_;
  log_.file_stamp = stamp;
  update.more = none.more;
  return update;
}

FollowUpdate LogFollower::Append(std::string_view raw) {
  FollowUpdate update;
  std::string decoded;
  std::string_view text = raw;
  switch (mode_) {
    case Mode::kAscii:
      if (HasHighByte(raw)) {
        // The whole file so far is ASCII, which every encoding reads the same.
        if (IsValidUtf8(raw)) {
          mode_ = Mode::kUtf8;
          log_.encoding = LogEncoding::kUtf8;
        } else {
          mode_ = Mode::kCp1251;
          AppendDecoded(raw, LogEncoding::kCp1251, decoded);
          text = decoded;
        }
      }
      break;
    case Mode::kUtf8:
      // Invalid UTF-8 turns the whole file into Windows-1251.
      if (HasHighByte(raw) && !IsValidUtf8(raw)) {
        update.kind = FollowKind::kReread;
        return update;
      }
      break;
    case Mode::kCp1251:
      AppendDecoded(raw, LogEncoding::kCp1251, decoded);
      text = decoded;
      break;
    case Mode::kUtf8Bom:
      AppendDecoded(raw, LogEncoding::kUtf8Bom, decoded);
      text = decoded;
      break;
    case Mode::kWhole:
      update.kind = FollowKind::kReread;
      return update;
  }

  const std::size_t ends = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), IsLineEnd));
  EnsureRoom(text.size(), ends + 1 + text.size() / UINT32_MAX + 1, update);
  LogTextStorage& storage = *storage_;
  const std::size_t old_size = storage.utf8.size();
  const char* const old_data = storage.utf8.data();
  storage.utf8.append(text);
  // Room was made above: an append within capacity never moves the bytes
  // that snapshots read.
  if (storage.utf8.data() != old_data) std::abort();

  detail::Partial part;
  const char* base = storage.utf8.data();
  const char* begin = base + old_size;
  const char* end = base + storage.utf8.size();
  // LF after a CR that ended the text so far is the rest of that line end.
  if (ended_cr_ && begin < end && *begin == '\n') ++begin;
  detail::LineClassifier(base, false, part).Run(begin, end, {}, nullptr);
  ended_cr_ = !text.empty() && text.back() == '\r';

  update.kind = FollowKind::kAppended;
  update.first_new_line = storage.line_ends.size();
  AppendLineEnds(storage.line_ends, storage.line_wraps, part.line_ends,
                 part.line_wraps);
  update.first_new_kill = log_.kill_lines.size();
  update.first_new_session = log_.session_lines.size();
  update.first_new_chat = log_.chat_lines.size();
  update.first_new_ban = log_.ban_lines.size();
  update.first_new_special = log_.special_kill_lines.size();
  AppendAll(log_.kill_lines, part.kill);
  AppendAll(log_.session_lines, part.session);
  AppendAll(log_.chat_lines, part.chat);
  AppendAll(log_.ban_lines, part.ban);
  AppendAll(log_.special_kill_lines, part.special);
  if (part.kill_format != 0 && part.kill_format != log_.kill_format) {
    log_.kill_format = part.kill_format;
    update.kill_format_changed = true;
  }
  if (part.game_build) {
    if (*part.game_build != log_.game_build || by_hand_) {
      update.game_build_changed = true;
      update.edition_text = EditionText(*part.game_build, false);
    }
    log_.game_build = *part.game_build;
    by_hand_ = false;
  }
  for (std::string_view n : part.names) InsertName(n, update);
  log_.buffer = std::make_shared<const LogText>(LogText::Of(storage_));
  return update;
}

void LogFollower::InsertName(std::string_view name, FollowUpdate& update) {
  if (!seen_names_.emplace(name).second) return;
  // PlayerNames keeps the first seen of texts that collate equal, and every
  // new name comes after all the old ones: a binary search settles it.
  auto& names = log_.player_names;
  const auto at = std::lower_bound(
      names.begin(), names.end(), name, [&](std::string_view a, std::string_view b) {
        return collator_.Compare(a, b) < 0;
      });
  if (at != names.end() && collator_.Compare(*at, name) == 0) return;
  names.insert(at, name);
  update.player_names_changed = true;
}

void LogFollower::EnsureRoom(std::size_t bytes, std::size_t lines,
                             FollowUpdate& update) {
  const LogText& now = *log_.buffer;
  // Appending in place needs the storage to end where the store's snapshot
  // does (no one else appended to it) and room for all of it.
  const bool ours = storage_ && storage_->utf8.size() == now.utf8.size() &&
                    storage_->line_ends.size() == now.line_ends.size();
  if (ours && storage_->utf8.capacity() - storage_->utf8.size() >= bytes &&
      Room(storage_->line_ends) >= lines)
    return;
  auto fresh = std::make_shared<LogTextStorage>();
  fresh->utf8.reserve(Grown(now.utf8.size(), bytes));
  fresh->utf8.append(now.utf8);
  fresh->line_ends.reserve(Grown(now.line_ends.size(), lines));
  fresh->line_ends.assign(now.line_ends.begin(), now.line_ends.end());
  fresh->line_wraps = now.line_wraps;
  const char* to = fresh->utf8.data();
  for (LineViews* views : {&log_.kill_lines, &log_.session_lines, &log_.chat_lines,
                           &log_.ban_lines, &log_.special_kill_lines})
    views->Rebase(now.utf8, to);
  Rebase(log_.player_names, now.utf8, to);
  storage_ = std::move(fresh);
  log_.buffer = std::make_shared<const LogText>(LogText::Of(storage_));
  update.moved = true;
}

}  // namespace vigilog
