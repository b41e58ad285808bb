// The text buffer and the compact line index of a decoded log.
#include "log/log_text.h"

#include <algorithm>

namespace vigilog {

TextBuffer::TextBuffer(std::string text) : owned_(true), text_(std::move(text)) {}

TextBuffer TextBuffer::Uninitialized(std::size_t size) {
  TextBuffer b;
  b.owned_ = false;
  // new char[] leaves the bytes as they are: fresh pages are not touched.
  b.raw_.reset(new char[size == 0 ? 1 : size]);
  b.size_ = size;
  return b;
}

void LineIndex::AddRun(const std::uint64_t* starts, std::size_t n) {
  // The first of the run that falls on a sample, then every kStride-th.
  std::size_t j = (kStride - count_ % kStride) % kStride;
  for (; j < n; j += kStride) samples_.push_back(starts[j]);
  count_ += n;
}

std::uint64_t LogText::NextEntry(std::uint64_t start) const {
  const char* d = utf8.data();
  const std::uint64_t n = utf8.size();
  std::uint64_t i = start;
  while (i < n && d[i] != '\n' && d[i] != '\r') ++i;
  if (i - start > kMaxIndexedLine) return start + kMaxIndexedLine;
  if (i >= n) return n;
  return i + ((d[i] == '\r' && i + 1 < n && d[i + 1] == '\n') ? 2 : 1);
}

std::uint64_t LogText::EntryLength(std::uint64_t start) const {
  const char* d = utf8.data();
  const std::uint64_t n = utf8.size();
  std::uint64_t i = start;
  while (i < n && d[i] != '\n' && d[i] != '\r') ++i;
  return std::min<std::uint64_t>(i - start, kMaxIndexedLine);
}

std::uint64_t LogText::LineStart(std::size_t i) const {
  std::uint64_t pos = lines.Sample(i / LineIndex::kStride);
  for (std::size_t k = i % LineIndex::kStride; k > 0; --k) pos = NextEntry(pos);
  return pos;
}

std::size_t LogText::LineOfOffset(std::uint64_t offset) const {
  const std::size_t samples = lines.SampleCount();
  if (samples == 0 || lines.Sample(0) > offset) return 0;
  std::size_t lo = 0, hi = samples;  // the last sample at or before offset
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (lines.Sample(mid) <= offset)
      lo = mid;
    else
      hi = mid;
  }
  std::size_t line = lo * LineIndex::kStride;
  std::uint64_t pos = lines.Sample(lo);
  while (line + 1 < LineCount()) {
    const std::uint64_t next = NextEntry(pos);
    if (next > offset) break;
    pos = next;
    ++line;
  }
  return line;
}

}  // namespace vigilog
