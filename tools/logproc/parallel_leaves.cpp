// Chunks end at a line end that the next bytes cannot change (a CR at the
// very end of a chunk waits: an LF may follow); the lines of a chunk are
// split once, then the two halves are hashed at the same time.
#include "parallel_leaves.h"

#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace logproc {

namespace {

constexpr std::size_t kChunk = 4 << 20;

// Line lengths (terminators included) of a buffer whose every line end is
// final; a tail without a terminator is the last line only at the end of the range.
void SplitLines(std::string_view data, bool at_end, std::vector<std::string_view>& lines,
                std::size_t& used) {
  lines.clear();
  std::size_t pos = 0;
  const char* base = data.data();
  while (pos < data.size()) {
    const std::size_t avail = data.size() - pos;
    const char* p = base + pos;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', avail));
    const std::size_t scan = nl ? static_cast<std::size_t>(nl - p) : avail;
    const char* cr = static_cast<const char*>(std::memchr(p, '\r', scan));
    std::size_t len;
    if (cr) {
      len = static_cast<std::size_t>(cr - p) + 1;
      if (cr + 1 == nl) {
        ++len;
      } else if (len == avail && !at_end) {
        break;  // CR at the very end: the next chunk decides
      }
    } else if (nl) {
      len = scan + 1;
    } else {
      if (!at_end) break;
      len = avail;
    }
    lines.emplace_back(p, len);
    pos += len;
  }
  used = pos;
}

// A second thread that hashes the lines it is handed, one batch at a time.
class Helper {
 public:
  Helper() : thread_([this](std::stop_token st) { Loop(st); }) {}
  ~Helper() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
  }

  void Start(const std::string_view* lines, std::size_t count, Hash* out) {
    {
      std::lock_guard lock(mutex_);
      lines_ = lines;
      count_ = count;
      out_ = out;
      busy_ = true;
    }
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [this] { return !busy_; });
  }

 private:
  void Loop(std::stop_token) {
    for (;;) {
      std::unique_lock lock(mutex_);
      cv_.wait(lock, [this] { return busy_ || stopping_; });
      if (stopping_ && !busy_) return;
      const std::string_view* lines = lines_;
      const std::size_t count = count_;
      Hash* out = out_;
      lock.unlock();
      for (std::size_t i = 0; i < count; ++i) out[i] = LeafHash(lines[i]);
      lock.lock();
      busy_ = false;
      cv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  const std::string_view* lines_ = nullptr;
  std::size_t count_ = 0;
  Hash* out_ = nullptr;
  bool busy_ = false;
  bool stopping_ = false;
  std::jthread thread_;  // last: joined before the members it uses go
};

}  // namespace

bool PushLinesOfRange(const std::filesystem::path& path, std::uint64_t begin, std::uint64_t end,
                      TreeBuilder& tree, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open the file";
    return false;
  }
  in.seekg(static_cast<std::streamoff>(begin));
  std::uint64_t remaining = end > begin ? end - begin : 0;
  std::string buffer;
  std::size_t kept = 0;  // bytes carried over from the previous chunk
  std::vector<std::string_view> lines;
  std::vector<Hash> hashes;
  const bool two_threads = std::thread::hardware_concurrency() > 1;
  Helper helper;
  for (;;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, kChunk));
    buffer.resize(kept + want);
    if (want > 0) {
      in.read(buffer.data() + kept, static_cast<std::streamsize>(want));
      if (static_cast<std::size_t>(in.gcount()) != want) {
        if (error) *error = "read error";
        return false;
      }
      remaining -= want;
    }
    const bool at_end = remaining == 0;
    std::size_t used = 0;
    SplitLines(buffer, at_end, lines, used);
    hashes.resize(lines.size());
    const std::size_t half = two_threads ? lines.size() / 2 : 0;
    if (half > 0) helper.Start(lines.data() + half, lines.size() - half, hashes.data() + half);
    const std::size_t mine = half > 0 ? half : lines.size();
    for (std::size_t i = 0; i < mine; ++i) hashes[i] = LeafHash(lines[i]);
    if (half > 0) helper.Wait();
    for (const Hash& h : hashes) tree.Push(0, h);
    if (at_end) return true;
    buffer.erase(0, used);
    kept = buffer.size();
  }
}

}  // namespace logproc
