// Sequential reading of one byte range of a file, line by line, in blocks:
// memory stays at one block plus the longest line, whatever the file's size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace logproc {

class LineReader {
 public:
  // Reads [begin, end) of `path`; false (with the reason) when it cannot open.
  bool Open(const std::filesystem::path& path, std::uint64_t begin,
            std::uint64_t end, std::string* error);

  // The next line with its terminator (CR LF, LF or a lone CR; the last line
  // of the range may have none). The view lives until the next call. False at
  // the end of the range or on a read error (see Failed()).
  bool NextLine(std::string_view& line);

  bool Failed() const { return failed_; }

  // Lets go of the file (Windows will not replace a file that is open).
  void Close() { in_.close(); }

 private:
  bool Refill();

  std::ifstream in_;
  std::uint64_t remaining_ = 0;
  std::vector<char> block_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::string carry_;  // a line that crosses a block boundary
  bool failed_ = false;
};

}  // namespace logproc
