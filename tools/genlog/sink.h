// Where generated lines go: each UTF-8 line is written in the chosen encoding
// with the chosen line end, through a block buffer, so memory stays small
// however large the log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "gen_options.h"
#include "rng.h"

namespace genlog {

class Sink {
 public:
  // `file` null: the text is kept in memory (Text()); otherwise it is written
  // to `file` in blocks. `seed` drives the choice of mixed line ends.
  Sink(Encoding encoding, LineEnd line_end, std::FILE* file, std::uint64_t seed);

  void Line(std::string_view utf8);
  // Writes what is buffered; false when the file reported an error.
  bool Flush();

  std::uint64_t lines() const { return lines_; }
  std::uint64_t bytes() const { return bytes_; }
  const std::string& Text() const { return buffer_; }

 private:
  void Append(std::string_view encoded);
  void AppendUtf16(std::string_view utf8);
  void AppendUnit(char16_t unit);

  Encoding encoding_;
  LineEnd line_end_;
  std::FILE* file_;
  Rng rng_;
  std::string buffer_;
  std::uint64_t lines_ = 0;
  std::uint64_t bytes_ = 0;
  bool failed_ = false;
};

}  // namespace genlog
