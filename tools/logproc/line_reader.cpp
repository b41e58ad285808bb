// Block-wise line splitting with the log grammar's three line ends.
#include "line_reader.h"

#include <cstring>

namespace logproc {

namespace {
// Read size; a longer line is gathered in carry_.
constexpr std::size_t kBlockSize = 1 << 20;
}

bool LineReader::Open(const std::filesystem::path& path, std::uint64_t begin,
                      std::uint64_t end, std::string* error) {
  in_.open(path, std::ios::binary);
  if (!in_) {
    if (error) *error = "cannot open the file";
    return false;
  }
  in_.seekg(static_cast<std::streamoff>(begin));
  if (!in_) {
    if (error) *error = "cannot read the file";
    return false;
  }
  // A reversed range reads nothing.
  remaining_ = end > begin ? end - begin : 0;
  block_.resize(kBlockSize);
  pos_ = end_ = 0;
  return true;
}

bool LineReader::Refill() {
  if (remaining_ == 0) return false;
  const std::size_t want = remaining_ < block_.size()
                               ? static_cast<std::size_t>(remaining_)
                               : block_.size();
  in_.read(block_.data(), static_cast<std::streamsize>(want));
  const std::size_t got = static_cast<std::size_t>(in_.gcount());
  if (got != want) {
    failed_ = true;  // the file became shorter than its trailer said
    remaining_ = 0;
    return false;
  }
  remaining_ -= got;
  pos_ = 0;
  end_ = got;
  return true;
}

bool LineReader::NextLine(std::string_view& line) {
  carry_.clear();
  for (;;) {
    // At the range's end, bytes gathered without a terminator form the last line; if nothing was
    // gathered the result is false.
    if (pos_ == end_ && !Refill()) {
      line = carry_;
      return !carry_.empty() && !failed_;
    }
    const char* base = block_.data() + pos_;
    const std::size_t avail = end_ - pos_;
    const char* nl = static_cast<const char*>(std::memchr(base, '\n', avail));
    // CR is sought only before the first LF, so the earlier terminator ends the line; e.g.
    // "a\rb\n" yields "a\r", then "b\n".
    const std::size_t scan = nl ? static_cast<std::size_t>(nl - base) : avail;
    const char* cr = static_cast<const char*>(std::memchr(base, '\r', scan));
    std::size_t len;
    bool cr_at_block_end = false;
    if (cr) {
      len = static_cast<std::size_t>(cr - base) + 1;
      if (cr + 1 == nl) {
        ++len;  // CR LF
      } else if (len == avail) {
        cr_at_block_end = true;  // an LF may open the next block
      }
    } else if (nl) {
      len = scan + 1;
    } else {
      // The rest of the block has no terminator, so it is kept and reading goes on.
      carry_.append(base, avail);
      pos_ = end_;
      continue;
    }
    pos_ += len;
    // The CR was the block's last byte, so the next block is read now. A leading LF there joins
    // this line; otherwise pos_ stays 0 and that block starts the next line.
    if (cr_at_block_end) {
      carry_.append(base, len);
      if (Refill() && block_[0] == '\n') {
        carry_.push_back('\n');
        pos_ = 1;
      }
      line = carry_;
      return !failed_;
    }
    // The view points into the block or into carry_, and both change on the next call.
    if (carry_.empty()) {
      line = std::string_view(base, len);
    } else {
      carry_.append(base, len);
      line = carry_;
    }
    return true;
  }
}

}  // namespace logproc
