// Decoding a log file into the one UTF-8 buffer of a LogText, and splitting it
// into lines (CR LF, lone LF or lone CR).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "log/parsed_log.h"

namespace vigilog {

// The encoding of a file that starts with `head` and holds `bytes` in all:
// a byte-order mark decides; without one, text that is entirely valid UTF-8
// and holds a non-ASCII byte is UTF-8, anything else Windows-1251.
LogEncoding DetectEncoding(std::string_view bytes);

// Decodes the bytes of a whole file (mark included) into UTF-8. Invalid
// UTF-8 after a mark, lone surrogates and an odd last byte of UTF-16 become
// U+FFFD, so the result is always valid UTF-8.
std::string DecodeLogBytes(std::string_view bytes);

// Appends one line, at byte `start` and `length` bytes long, to a line index
// (see LogTextStorage). A line longer than 4 GiB is indexed in pieces.
// Inline: the loading pass calls it once per line.
inline void AppendLineEnd(std::vector<std::uint32_t>& ends,
                          std::vector<std::uint64_t>& wraps,
                          std::uint64_t start, std::size_t length) {
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Nearly every line: shorter than 4 GiB and ending before the next 4 GiB
  // mark that is not in the index yet.
  if (length <= kMax && ((start + length) >> 32) <= wraps.size()) {
    ends.push_back(static_cast<std::uint32_t>(start + length));
    return;
  }
  for (;;) {
    const std::size_t piece = std::min(length, kMax);
    const std::uint64_t end = start + piece;
    while (wraps.size() < (end >> 32)) wraps.push_back(ends.size());
    ends.push_back(static_cast<std::uint32_t>(end));
    if (length <= kMax) return;
    start = end;
    length -= piece;
  }
}

// What a piece of a file decodes to, without decoding it: its UTF-8 size and
// lines (as IndexLines counts them). Not `sure` for the encodings whose size
// only the decoding tells: UTF-16, and UTF-8 after a mark that is not valid.
struct DecodedShape {
  bool sure = false;
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
};
DecodedShape MeasureDecoded(std::string_view file_bytes);

// Appends the index of a later part of the same text (`more_ends` and
// `more_wraps` count their lines from the first of that part).
void AppendLineEnds(std::vector<std::uint32_t>& ends,
                    std::vector<std::uint64_t>& wraps,
                    const std::vector<std::uint32_t>& more_ends,
                    const std::vector<std::uint64_t>& more_wraps);

// Appends the line index of `text.utf8` from byte `from` on. A terminator
// ends a line; text after the last terminator is one more line.
void IndexLines(LogTextStorage& text, std::size_t from = 0);

// Appends the decoding of `bytes` (no mark), a whole piece of a file that
// ends where the file does or at a line end, to `out`: Windows-1251,
// UTF-8 (copied) or UTF-8 after a mark (invalid bytes become U+FFFD).
// Not for UTF-16.
void AppendDecoded(std::string_view bytes, LogEncoding encoding,
                   std::string& out);

// Decodes Windows-1251 into [out, out_end), moving `out` on, and returns how
// many of the n bytes it decoded: all, or fewer where the room ran out (a
// character is never cut). Nothing is written past `out_end`.
std::size_t DecodeCp1251Into(const unsigned char* in, std::size_t n, char*& out,
                             char* out_end);

// Decodes bytes of a whole file and indexes the lines.
LogText MakeLogText(std::string_view file_bytes);

// What ReadLogFile found: the encoding and how many bytes of the file it
// decoded.
struct ReadInfo {
  LogEncoding encoding = LogEncoding::kCp1251;
  std::uint64_t bytes = 0;
};

// Reads and decodes a file block by block straight into the final buffer,
// the first `limit` bytes at most (the encoding is settled by those alone).
// On failure returns false with the system's error text in `error`.
// `progress` gets 0.0 to 1.0 of the reading. Lines are not indexed. The
// buffer keeps some spare room, so that a follower can append to it in place.
bool ReadLogFile(const std::filesystem::path& path, TextBytes& utf8,
                 std::string& error,
                 const std::function<void(double)>& progress = {},
                 const std::atomic<bool>* stop = nullptr,
                 std::uint64_t limit = UINT64_MAX, ReadInfo* info = nullptr);

}  // namespace vigilog
