// The decoded text of a log and its line index: one UTF-8 buffer, and where
// every 32nd line starts, the others found again on demand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigilog {

// The bytes of the decoded text. Made at its final size without being
// cleared first, so that the pages are first touched by the threads that
// decode into them; or taken over from a string.
class TextBuffer {
 public:
  TextBuffer() = default;
  explicit TextBuffer(std::string text);
  // `size` bytes of uninitialised storage, to be filled by the caller.
  static TextBuffer Uninitialized(std::size_t size);

  const char* data() const { return owned_ ? text_.data() : raw_.get(); }
  char* data() { return owned_ ? text_.data() : raw_.get(); }
  std::size_t size() const { return owned_ ? text_.size() : size_; }
  bool empty() const { return size() == 0; }
  char operator[](std::size_t i) const { return data()[i]; }
  std::string_view view() const { return std::string_view(data(), size()); }
  operator std::string_view() const { return view(); }  // NOLINT: a text
  bool operator==(std::string_view other) const { return view() == other; }

 private:
  bool owned_ = true;
  std::string text_;
  std::unique_ptr<char[]> raw_;
  std::size_t size_ = 0;
};

// Where the lines of a text start: the start of every kStride-th line and
// the number of lines. The lines between are found again in the text on
// demand, so that the index of a log of millions of lines takes a fraction
// of a byte a line.
class LineIndex {
 public:
  static constexpr std::size_t kStride = 32;

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Adds a line at `start`, which is past the previous one.
  void Add(std::uint64_t start) {
    if (count_ % kStride == 0) samples_.push_back(start);
    ++count_;
  }
  // Adds `n` lines at `starts`, in order.
  void AddRun(const std::uint64_t* starts, std::size_t n);
  void Reserve(std::size_t lines) { samples_.reserve(lines / kStride + 1); }
  // The start of line k * kStride.
  std::uint64_t Sample(std::size_t k) const { return samples_[k]; }
  std::size_t SampleCount() const { return samples_.size(); }
  bool operator==(const LineIndex& other) const = default;

 private:
  std::vector<std::uint64_t> samples_;
  std::size_t count_ = 0;
};

// The decoded text of a log, shared by the store and every job that reads it.
// A line ends before its terminator (CR LF, lone LF or lone CR); text after
// the last terminator is one more line; a line longer than 4 GiB is indexed
// in pieces of 2^32 - 1 bytes.
struct LogText {
  TextBuffer utf8;          // the whole log as UTF-8
  LineIndex lines;          // where every line starts
  std::uint64_t max_line_length = 0;  // bytes of the longest line

  std::size_t LineCount() const { return lines.size(); }
  std::uint64_t LineStart(std::size_t i) const;
  std::uint64_t LineLength(std::size_t i) const {
    return EntryLength(LineStart(i));
  }
  std::string_view Line(std::size_t i) const {
    const std::uint64_t start = LineStart(i);
    return utf8.view().substr(start, EntryLength(start));
  }
  // The last line that starts at or before `offset` (0 when none does).
  std::size_t LineOfOffset(std::uint64_t offset) const;

 private:
  // Bytes of the index entry at `start` (a line, or a piece of a long one).
  std::uint64_t EntryLength(std::uint64_t start) const;
  // Where the entry after the one at `start` starts.
  std::uint64_t NextEntry(std::uint64_t start) const;
};

inline void AddStart(LineIndex& index, std::uint64_t start) {
  index.Add(start);
}
inline void AddStart(std::vector<std::uint64_t>& starts, std::uint64_t start) {
  starts.push_back(start);
}

// The most bytes one entry of a line index may cover.
inline constexpr std::uint64_t kMaxIndexedLine = 0xFFFFFFFFu;

// Indexes one line of `length` bytes at `start` (in pieces when longer than
// kMaxIndexedLine), keeping `max_length` up to date. `Index` is a LineIndex
// or a vector of every start.
template <typename Index>
inline void AppendLineIndex(Index& index, std::uint64_t& max_length,
                            std::uint64_t start, std::uint64_t length) {
  while (length > kMaxIndexedLine) {
    AddStart(index, start);
    start += kMaxIndexedLine;
    length -= kMaxIndexedLine;
    max_length = kMaxIndexedLine;
  }
  AddStart(index, start);
  if (length > max_length) max_length = length;
}

}  // namespace vigilog
