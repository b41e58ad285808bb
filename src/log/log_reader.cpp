// The reading pass: a survey of the file (encoding, decoded size of every
// block, the first LF after each block's start), then chunks of whole lines
// decoded straight into their place in the final buffer on several threads,
// each handed to the sink right after it is decoded. Encodings whose size
// the survey cannot settle (UTF-16, invalid UTF-8 after a mark) and files
// that change under the survey are decoded in one stream first, then handed
// over in chunks the same way.
#include "log/log_reader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "log/decode_parts.h"
#include "log/grammar.h"
#include "platform/random_access_file.h"

namespace vigilog {
namespace {

using detail::Cp1251TakesThree;
using detail::DecodeCp1251Into;
using detail::MarkLength;
using detail::StreamDecoder;
using detail::Utf8Validator;

// Input bytes of one block of the survey and, about, of one chunk.
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::uint64_t kNoCut = ~std::uint64_t{0};
// Below this size one thread does everything.
constexpr std::uint64_t kSplitBelow = std::uint64_t{4} << 20;

struct Counts {
  std::uint64_t grow = 0;  // bytes Windows-1251 decoding adds (high + three)
  std::uint64_t lf = 0;
};

// How many bytes of a word have their top bit set, when only top bits may be
// set: a multiply adds the eight flags into the top byte (no popcount
// instruction needed, which the baseline x86-64 target lacks).
inline std::uint64_t CountTopBits(std::uint64_t flags) {
  return ((flags >> 7) * 0x0101010101010101ull) >> 56;
}

Counts CountBytes(const unsigned char* p, std::size_t n) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  Counts c;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    // Exact count of LF bytes: a byte of x is zero only where w holds LF.
    const std::uint64_t x = w ^ (kOnes * '\n');
    c.lf += CountTopBits(~(((x & kLow7) + kLow7) | x) & kHigh);
    const std::uint64_t h = w & kHigh;
    if (h == 0) continue;
    c.grow += CountTopBits(h);
    // Bytes 0x80..0xBF (top bits "10") are the only ones that can take
    // three bytes; Cyrillic letters (0xC0..0xFF) skip the byte-wise look.
    const std::uint64_t y = (w & 0xC0C0C0C0C0C0C0C0ull) ^ kHigh;
    if (((y - kOnes) & ~y & kHigh) == 0) continue;
    for (std::size_t k = 0; k < 8; ++k) c.grow += Cp1251TakesThree(p[i + k]);
  }
  for (; i < n; ++i) {
    if (p[i] == '\n') ++c.lf;
    if (p[i] >= 0x80) c.grow += 1 + Cp1251TakesThree(p[i]);
  }
  return c;
}

struct BlockSurvey {
  std::uint64_t grow = 0;
  std::uint64_t lf = 0;
  std::uint64_t cut = kNoCut;  // just past the block's first LF
  std::uint64_t grow_before_cut = 0;
};

// One thread's share of the survey: bytes [from, to) of the file.
struct SurveyPart {
  std::uint64_t from = 0, to = 0;
  std::vector<BlockSurvey> blocks;  // by block number, for the whole file
  Utf8Validator validator;
  bool short_read = false;  // the file ended sooner than its size said
  std::string error;
  bool failed = false;
};

class Reader {
 public:
  Reader(const std::filesystem::path& path, ChunkSink& sink,
         const ReadOptions& options)
      : path_(path), sink_(sink), options_(options) {}

  ReadOutcome Run(TextBuffer& text, std::string& error) {
    if (!file_.Open(path_, error)) return ReadOutcome::kError;
    size_ = file_.size();
    char head_bytes[3] = {};
    const std::int64_t head_got = file_.ReadAt(0, head_bytes, 3, error);
    if (head_got < 0) return ReadOutcome::kError;
    const std::string_view head(head_bytes, static_cast<std::size_t>(head_got));
    encoding_ = DetectEncoding(head);
    mark_ = MarkLength(encoding_);
    const bool utf16 = encoding_ == LogEncoding::kUtf16Le ||
                       encoding_ == LogEncoding::kUtf16Be;
    if (!sink_.Fits(utf16 ? (size_ - mark_) / 2 : size_ - std::min<std::uint64_t>(mark_, size_)))
      return ReadOutcome::kRefused;
    if (utf16) return Streamed(text, error);

    const ReadOutcome surveyed = Survey(error);
    if (surveyed == ReadOutcome::kStopped || surveyed == ReadOutcome::kError)
      return surveyed;
    if (changed_ || encoding_ == LogEncoding::kUtf8Bom && !valid_utf8_)
      return Streamed(text, error);
    if (encoding_ != LogEncoding::kUtf8Bom)
      encoding_ = valid_utf8_ && non_ascii_ ? LogEncoding::kUtf8
                                            : LogEncoding::kCp1251;

    ChunkPlan plan;
    plan.chunks = cuts_.size() - 1;
    plan.file_bytes = size_;
    plan.text_bytes = OutOffset(cuts_.size() - 1);
    plan.lf_count = lf_count_;
    plan.may_be_signed = MayBeSigned(error);
    if (!sink_.Plan(plan)) return ReadOutcome::kRefused;
    text = TextBuffer::Uninitialized(static_cast<std::size_t>(plan.text_bytes));
    const ReadOutcome decoded = DecodeChunks(text, error);
    if (decoded != ReadOutcome::kOk || !changed_) return decoded;
    return Streamed(text, error);
  }

 private:
  bool Stopped() const {
    return options_.stop && options_.stop->load(std::memory_order_relaxed);
  }
  void Report(double f) {
    const int r = static_cast<int>(f * 200);
    if (options_.progress && r > reported_) {
      reported_ = r;
      options_.progress(r / 200.0);
    }
  }
  int Threads() const {
    return std::max(1, size_ < kSplitBelow ? 1 : options_.threads);
  }

  // Where the second half of the survey starts: just past the first LF at
  // or after the middle, so that each half starts a line (no UTF-8
  // sequence crosses it); the whole file when there is none near.
  std::uint64_t SurveySplit(std::string& error) {
    if (Threads() < 2) return size_;
    const std::uint64_t mid = size_ / 2 / kChunk * kChunk;
    std::unique_ptr<char[]> buf(new char[kChunk]);
    const std::int64_t got = file_.ReadAt(mid, buf.get(), kChunk, error);
    if (got <= 0) return size_;
    const void* lf = std::memchr(buf.get(), '\n', static_cast<std::size_t>(got));
    if (lf == nullptr) return size_;
    return mid + static_cast<std::uint64_t>(static_cast<const char*>(lf) - buf.get()) + 1;
  }

  void SurveyRange(SurveyPart& part, bool report) {
    std::unique_ptr<unsigned char[]> buf(new unsigned char[kChunk]);
    std::uint64_t pos = part.from;
    while (pos < part.to) {
      const std::uint64_t k = pos / kChunk;
      const std::uint64_t block_end = std::min(part.to, (k + 1) * kChunk);
      const auto want = static_cast<std::size_t>(block_end - pos);
      const std::int64_t got = file_.ReadAt(
          pos, reinterpret_cast<char*>(buf.get()), want, part.error);
      if (got < 0) {
        part.failed = true;
        return;
      }
      const auto n = static_cast<std::size_t>(got);
      const std::size_t skip =
          pos < mark_ ? std::min<std::size_t>(n, mark_ - pos) : 0;
      part.validator.Feed(buf.get() + skip, n - skip);
      const Counts c = CountBytes(buf.get(), n);
      BlockSurvey& b = part.blocks[k];
      b.grow += c.grow;
      b.lf += c.lf;
      if (k > 0 && pos == k * kChunk) {
        if (const void* lf = std::memchr(buf.get(), '\n', n)) {
          const auto e = static_cast<std::size_t>(
              static_cast<const unsigned char*>(lf) - buf.get());
          b.cut = pos + e + 1;
          b.grow_before_cut = CountBytes(buf.get(), e + 1).grow;
        }
      }
      pos += n;
      if (n != want) {
        part.short_read = true;
        return;
      }
      if (report && part.to > part.from)
        Report(0.2 * static_cast<double>(pos - part.from) /
               static_cast<double>(part.to - part.from));
      if (Stopped()) return;
    }
  }

  ReadOutcome Survey(std::string& error) {
    const std::uint64_t split = SurveySplit(error);
    const std::size_t block_count =
        static_cast<std::size_t>((size_ + kChunk - 1) / kChunk) + 1;
    SurveyPart first, second;
    first.from = 0;
    first.to = split;
    second.from = split;
    second.to = size_;
    first.blocks.resize(block_count);
    if (split < size_) second.blocks.resize(block_count);
    std::thread helper;
    if (split < size_) helper = std::thread([&] { SurveyRange(second, false); });
    SurveyRange(first, true);
    if (helper.joinable()) helper.join();
    if (Stopped()) return ReadOutcome::kStopped;
    for (SurveyPart* p : {&first, &second}) {
      if (p->failed) {
        error = p->error;
        return ReadOutcome::kError;
      }
    }
    changed_ = first.short_read || second.short_read;
    const bool first_ok = first.validator.Finish();
    const bool second_ok = second.validator.Finish();
    valid_utf8_ = first_ok && second_ok;
    non_ascii_ = first.validator.non_ascii() || second.validator.non_ascii();

    // The chunks: cut just past the first LF of every block after the
    // first; a block without one joins the chunk before it.
    cuts_.assign(1, std::min<std::uint64_t>(mark_, size_));
    out_grow_.assign(1, 0);
    std::uint64_t grow_before_block = 0;
    lf_count_ = 0;
    for (std::size_t k = 0; k < block_count; ++k) {
      BlockSurvey b = first.blocks[k];
      if (!second.blocks.empty()) {
        const BlockSurvey& s = second.blocks[k];
        b.grow += s.grow;
        b.lf += s.lf;
        if (b.cut == kNoCut) {
          b.cut = s.cut;
          b.grow_before_cut = s.grow_before_cut;
        }
      }
      if (b.cut != kNoCut && b.cut > cuts_.back() && b.cut < size_) {
        cuts_.push_back(b.cut);
        out_grow_.push_back(grow_before_block + b.grow_before_cut);
      }
      grow_before_block += b.grow;
      lf_count_ += b.lf;
    }
    cuts_.push_back(size_);
    out_grow_.push_back(grow_before_block);
    return ReadOutcome::kOk;
  }

  // Whether line 1 may be the header of a signed log, from its first
  // 4 MiB decoded: true when it is longer (the pass then decides).
  bool MayBeSigned(std::string& error) {
    constexpr std::size_t kLook = std::size_t{4} << 20;
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(kLook, cuts_[1] - cuts_[0]));
    std::string bytes(want, '\0');
    const std::int64_t got = file_.ReadAt(cuts_[0], bytes.data(), want, error);
    if (got < 0) return true;
    bytes.resize(static_cast<std::size_t>(got));
    std::string text;
    if (encoding_ == LogEncoding::kCp1251)
      text = Cp1251ToUtf8(bytes);
    else
      text = std::move(bytes);
    const std::size_t e = text.find_first_of("\r\n");
    if (e == std::string::npos && static_cast<std::uint64_t>(text.size()) <
                                      cuts_[1] - cuts_[0])
      return true;
    return IsSignedLogHeader(std::string_view(text).substr(0, std::min(e, text.size())));
  }

  // Where the text of cut `i` lands in the buffer.
  std::uint64_t OutOffset(std::size_t i) const {
    if (encoding_ == LogEncoding::kCp1251) return cuts_[i] + out_grow_[i];
    return cuts_[i] - std::min<std::uint64_t>(mark_, cuts_[i]);
  }

  // Decodes chunk `i` into its place; false when the file no longer holds
  // what the survey saw (`changed_`) or cannot be read (`failed`).
  bool DecodeChunk(std::size_t i, char* base, unsigned char* staging,
                   std::string& error, bool& failed) {
    std::uint64_t pos = cuts_[i];
    const std::uint64_t to = cuts_[i + 1];
    char* out = base + OutOffset(i);
    char* const out_end = base + OutOffset(i + 1);
    while (pos < to) {
      const auto want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, to - pos));
      if (encoding_ == LogEncoding::kCp1251) {
        const std::int64_t got = file_.ReadAt(
            pos, reinterpret_cast<char*>(staging), want, error);
        if (got < 0) return !(failed = true);
        if (static_cast<std::size_t>(got) != want) return false;
        if (DecodeCp1251Into(staging, want, out, out_end) != want) return false;
      } else {
        if (static_cast<std::size_t>(out_end - out) < want) return false;
        const std::int64_t got = file_.ReadAt(pos, out, want, error);
        if (got < 0) return !(failed = true);
        if (static_cast<std::size_t>(got) != want) return false;
        out += want;
      }
      pos += want;
    }
    return out == out_end;
  }

  // Hands chunks [0, count) to the sink on the threads; `decode` (may be
  // empty) puts chunk i in place first and says false to give up.
  ReadOutcome RunChunks(std::size_t count, const char* base,
                        const std::function<bool(std::size_t, unsigned char*,
                                                 std::string&, bool&)>& decode,
                        std::uint64_t (Reader::*offset)(std::size_t) const,
                        double progress_from, std::string& error) {
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::atomic<bool> give_up{false};
    std::atomic<bool> failed_any{false};
    std::string errors[2];
    auto work = [&](int t) {
      std::unique_ptr<unsigned char[]> staging;
      if (decode) staging.reset(new unsigned char[kChunk]);
      for (;;) {
        if (give_up.load(std::memory_order_relaxed) || Stopped()) return;
        const std::size_t i = next.fetch_add(1);
        if (i >= count) return;
        bool failed = false;
        if (decode && !decode(i, staging.get(), errors[t], failed)) {
          if (failed) failed_any = true;
          give_up = true;
          return;
        }
        sink_.Chunk(t, i, base, (this->*offset)(i), (this->*offset)(i + 1));
        const std::size_t d = done.fetch_add(1) + 1;
        if (t == 0)
          Report(progress_from + (1 - progress_from) * static_cast<double>(d) /
                                     static_cast<double>(count));
      }
    };
    std::thread helper;
    std::exception_ptr helper_error;
    if (Threads() >= 2 && count > 1) {
      helper = std::thread([&] {
        try {
          work(1);
        } catch (...) {
          helper_error = std::current_exception();
          give_up = true;
        }
      });
    }
    try {
      work(0);
    } catch (...) {
      give_up = true;
      if (helper.joinable()) helper.join();
      throw;
    }
    if (helper.joinable()) helper.join();
    if (helper_error) std::rethrow_exception(helper_error);
    if (failed_any) {
      error = !errors[0].empty() ? errors[0] : errors[1];
      return ReadOutcome::kError;
    }
    if (Stopped()) return ReadOutcome::kStopped;
    if (give_up) changed_ = true;
    return ReadOutcome::kOk;
  }

  ReadOutcome DecodeChunks(TextBuffer& text, std::string& error) {
    char* base = text.data();
    return RunChunks(
        cuts_.size() - 1, base,
        [&](std::size_t i, unsigned char* staging, std::string& e, bool& f) {
          return DecodeChunk(i, base, staging, e, f);
        },
        &Reader::OutOffset, 0.2, error);
  }

  std::uint64_t TextCut(std::size_t i) const { return text_cuts_[i]; }

  // The whole file through one streaming decoder, then the chunks of the
  // decoded text.
  ReadOutcome Streamed(TextBuffer& text, std::string& error) {
    changed_ = false;
    std::string utf8;
    LogEncoding encoding = encoding_;
    if (encoding == LogEncoding::kCp1251 || encoding == LogEncoding::kUtf8) {
      // The survey could not be trusted: decide again from the stream.
      encoding = LogEncoding::kCp1251;
    }
    std::unique_ptr<char[]> block(new char[kChunk]);
    if (encoding_ == LogEncoding::kCp1251 || encoding_ == LogEncoding::kUtf8) {
      // The file changed under the survey: take it as it is now.
      Utf8Validator v;
      std::uint64_t pos = 0;
      for (;;) {
        const std::int64_t got = file_.ReadAt(pos, block.get(), kChunk, error);
        if (got < 0) return ReadOutcome::kError;
        if (got == 0) break;
        v.Feed(reinterpret_cast<const unsigned char*>(block.get()),
               static_cast<std::size_t>(got));
        pos += static_cast<std::uint64_t>(got);
        if (Stopped()) return ReadOutcome::kStopped;
      }
      encoding = v.Finish() && v.non_ascii() ? LogEncoding::kUtf8
                                             : LogEncoding::kCp1251;
    }
    if (encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16Be)
      utf8.reserve(static_cast<std::size_t>(size_ / 2 * 3 + 3));
    else
      utf8.reserve(static_cast<std::size_t>(size_ + size_ / 8));
    StreamDecoder decoder(encoding);
    std::size_t skip = MarkLength(encoding);
    std::uint64_t pos = 0;
    for (;;) {
      const std::int64_t got = file_.ReadAt(pos, block.get(), kChunk, error);
      if (got < 0) return ReadOutcome::kError;
      if (got == 0) break;
      std::string_view piece(block.get(), static_cast<std::size_t>(got));
      const std::size_t s = std::min(skip, piece.size());
      piece.remove_prefix(s);
      skip -= s;
      decoder.Feed(piece, utf8);
      pos += static_cast<std::uint64_t>(got);
      if (size_ > 0)
        Report(0.5 * static_cast<double>(pos) / static_cast<double>(size_));
      if (Stopped()) return ReadOutcome::kStopped;
    }
    decoder.Finish(utf8);
    if (encoding == LogEncoding::kUtf16Le || encoding == LogEncoding::kUtf16Be)
      utf8.shrink_to_fit();
    text = TextBuffer(std::move(utf8));

    // Chunks of whole lines of the decoded text.
    const std::string_view all = text.view();
    text_cuts_.assign(1, 0);
    std::uint64_t lf = 0;
    for (std::size_t at = kChunk; at < all.size();) {
      const std::size_t e = all.find('\n', at);
      if (e == std::string_view::npos || e + 1 >= all.size()) break;
      text_cuts_.push_back(e + 1);
      at = e + 1 + kChunk;
    }
    text_cuts_.push_back(all.size());
    lf = static_cast<std::uint64_t>(std::count(all.begin(), all.end(), '\n'));
    ChunkPlan plan;
    plan.chunks = text_cuts_.size() - 1;
    plan.file_bytes = size_;
    plan.text_bytes = all.size();
    plan.lf_count = lf;
    plan.may_be_signed =
        IsSignedLogHeader(all.substr(0, std::min(all.find_first_of("\r\n"), all.size())));
    if (!sink_.Plan(plan)) return ReadOutcome::kRefused;
    const ReadOutcome r =
        RunChunks(plan.chunks, text.data(), {}, &Reader::TextCut, 0.5, error);
    changed_ = false;
    return r;
  }

  const std::filesystem::path& path_;
  ChunkSink& sink_;
  const ReadOptions& options_;
  RandomAccessFile file_;
  std::uint64_t size_ = 0;
  LogEncoding encoding_ = LogEncoding::kCp1251;
  std::size_t mark_ = 0;
  bool valid_utf8_ = false;
  bool non_ascii_ = false;
  bool changed_ = false;
  std::uint64_t lf_count_ = 0;
  std::vector<std::uint64_t> cuts_;      // chunk starts in the file, then its end
  std::vector<std::uint64_t> out_grow_;  // Windows-1251 growth before each cut
  std::vector<std::uint64_t> text_cuts_;  // chunk starts in a streamed text
  int reported_ = -1;
};

}  // namespace

ReadOutcome ReadLogText(const std::filesystem::path& path, TextBuffer& text,
                        ChunkSink& sink, const ReadOptions& options,
                        std::string& error) {
  Reader reader(path, sink, options);
  const ReadOutcome r = reader.Run(text, error);
  if (r == ReadOutcome::kOk && options.progress) options.progress(1.0);
  return r;
}

}  // namespace vigilog
