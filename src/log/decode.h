// Decoding a log file into the one UTF-8 buffer of a LogText, and splitting it
// into lines (CR LF, lone LF or lone CR).
#pragma once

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

// Appends one line, at byte `start` and `length` bytes long, to a line index.
// The index keeps 32-bit lengths: a longer line is indexed in pieces. Inline:
// the loading pass calls it once per line.
inline void AppendLineIndex(std::vector<std::uint64_t>& starts,
                            std::vector<std::uint32_t>& lengths,
                            std::uint64_t start, std::size_t length) {
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  while (length > kMax) {
    starts.push_back(start);
    lengths.push_back(static_cast<std::uint32_t>(kMax));
    start += kMax;
    length -= kMax;
  }
  starts.push_back(start);
  lengths.push_back(static_cast<std::uint32_t>(length));
}

// Appends the line index of `text.utf8` from byte `from` on. A terminator
// ends a line; text after the last terminator is one more line.
void IndexLines(LogTextStorage& text, std::size_t from = 0);

// Appends the decoding of `bytes` (no mark), a whole piece of a file that
// ends where the file does or at a line end, to `out`: Windows-1251,
// UTF-8 (copied) or UTF-8 after a mark (invalid bytes become U+FFFD).
// Not for UTF-16.
void AppendDecoded(std::string_view bytes, LogEncoding encoding,
                   std::string& out);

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
bool ReadLogFile(const std::filesystem::path& path, std::string& utf8,
                 std::string& error,
                 const std::function<void(double)>& progress = {},
                 const std::atomic<bool>* stop = nullptr,
                 std::uint64_t limit = UINT64_MAX, ReadInfo* info = nullptr);

}  // namespace vigilog
