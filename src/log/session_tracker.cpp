// The block check: a block's bytes are read back from the log and hashed
// only when the file was seen shorter (a rewrite under way, checked as it
// grows back, so a flush costs one read of the log in all) or, on growth,
// for the first and the last block (a file rewritten between two looks at
// it with other content shows there).
#include "log/session_tracker.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <memory>
#include <system_error>

#include "log/block_hash.h"

namespace vigilog {
namespace {

constexpr std::size_t kBlocksPerRead = 16;

std::string ErrorText(int err) {
  return std::generic_category().message(err ? err : EIO);
}

}  // namespace

SessionTracker::SessionTracker(std::filesystem::path log_path)
    : path_(std::move(log_path)),
      clock_([] { return std::chrono::steady_clock::now(); }),
      key_(BlockHashKey()) {}

void SessionTracker::Reset() {
  position_ = 0;
  hashes_.clear();
  partial_.clear();
  rewriting_ = false;
  checked_ = 0;
  last_size_ = 0;
}

bool SessionTracker::Adopt(const std::filesystem::path& source,
                           std::uint64_t bytes, std::string& error) {
  Reset();
  if (bytes == 0) return true;
  errno = 0;
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    error = ErrorText(errno ? errno : ENOENT);
    return false;
  }
  const std::unique_ptr<char[]> buffer(new char[kBlock * kBlocksPerRead]);
  std::uint64_t left = bytes;
  while (left > 0) {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(left, kBlock * kBlocksPerRead));
    in.read(buffer.get(), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    if (got != want) {
      error = in.bad() ? ErrorText(errno) : "файл короче, чем был прочитан";
      Reset();
      return false;
    }
    Took(std::string_view(buffer.get(), got));
    left -= got;
  }
  return true;
}

void SessionTracker::Took(std::string_view bytes) {
  position_ += bytes.size();
  if (!partial_.empty()) {
    const std::size_t fill = std::min(kBlock - partial_.size(), bytes.size());
    partial_.append(bytes.substr(0, fill));
    bytes.remove_prefix(fill);
    if (partial_.size() < kBlock) return;
    hashes_.push_back(BlockHash(partial_, key_));
    partial_.clear();
  }
  while (bytes.size() >= kBlock) {
    hashes_.push_back(BlockHash(bytes.substr(0, kBlock), key_));
    bytes.remove_prefix(kBlock);
  }
  partial_.assign(bytes);
}

bool SessionTracker::Matches(std::uint64_t first_block, std::uint64_t end,
                             std::uint64_t& reached, bool& read_ok,
                             std::string& error) {
  read_ok = true;
  end = std::min(end, position_);
  std::uint64_t at = first_block * kBlock;
  reached = std::max(at, end);
  if (at >= end) return true;
  errno = 0;
  std::ifstream in(path_, std::ios::binary);
  if (!in) {
    read_ok = false;
    error = ErrorText(errno ? errno : ENOENT);
    return false;
  }
  in.seekg(static_cast<std::streamoff>(at), std::ios::beg);
  const std::unique_ptr<char[]> buffer(new char[kBlock * kBlocksPerRead]);
  const std::uint64_t hashed_end = hashes_.size() * std::uint64_t{kBlock};
  while (at < end) {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(end - at, kBlock * kBlocksPerRead));
    in.read(buffer.get(), static_cast<std::streamsize>(want));
    const auto got = static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0));
    if (in.bad()) {
      read_ok = false;
      error = ErrorText(errno);
      return false;
    }
    for (std::size_t off = 0; off < got; off += kBlock) {
      const std::uint64_t block_at = at + off;
      const std::string_view bytes(buffer.get() + off,
                                   std::min<std::size_t>(kBlock, got - off));
      if (block_at < hashed_end) {
        // Only a whole block can be checked against its hash; a part of one
        // waits for the rest.
        if (bytes.size() == kBlock &&
            BlockHash(bytes, key_) != hashes_[block_at / kBlock])
          return false;
      } else if (bytes != std::string_view(partial_).substr(0, bytes.size())) {
        return false;
      }
    }
    at += got;
    // A file cut shorter under the reader: what is there matched, the rest
    // is for a later look.
    if (got != want) break;
  }
  reached = at;
  return true;
}

SessionCheck SessionTracker::Check(std::uint64_t size) {
  SessionCheck out;
  if (position_ == 0) {
    rewriting_ = false;
    return out;
  }
  const auto now = clock_();
  bool read_ok = true;
  bool same = true;
  std::uint64_t reached = 0;
  if (size >= position_) {
    if (rewriting_) {
      same = Matches(checked_ / kBlock, position_, reached, read_ok, out.message);
      out.rewritten = same;
    } else {
      const std::uint64_t last = (position_ - 1) / kBlock;
      same = Matches(0, std::min<std::uint64_t>(kBlock, position_), reached,
                     read_ok, out.message);
      if (same && last > 0)
        same = Matches(last, position_, reached, read_ok, out.message);
    }
    if (!read_ok) {
      out.verdict = SessionVerdict::kError;
      return out;
    }
    if (!same) {
      Reset();
      out.verdict = SessionVerdict::kNewSession;
      return out;
    }
    if (reached < position_) {
      // Cut again while it was being read: a rewrite under way.
      return Check(reached);
    }
    rewriting_ = false;
    checked_ = 0;
    return out;
  }

  if (!rewriting_) {
    rewriting_ = true;
    checked_ = 0;
    last_size_ = size;
    quiet_since_ = now;
  } else if (size != last_size_) {
    // Cut again (another rewrite began): what was checked is gone.
    if (size < checked_) checked_ = 0;
    last_size_ = size;
    quiet_since_ = now;
  }
  same = Matches(checked_ / kBlock, size, reached, read_ok, out.message);
  if (!read_ok) {
    out.verdict = SessionVerdict::kError;
    return out;
  }
  if (same) {
    const std::uint64_t whole =
        std::min<std::uint64_t>(size, hashes_.size() * std::uint64_t{kBlock});
    checked_ = std::max(checked_, whole / kBlock * kBlock);
  }
  if (!same || now - quiet_since_ >= kSessionSettle) {
    Reset();
    out.verdict = SessionVerdict::kNewSession;
    return out;
  }
  out.verdict = SessionVerdict::kRewriting;
  return out;
}

}  // namespace vigilog
