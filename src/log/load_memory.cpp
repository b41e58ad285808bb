// The memory estimate of a load. Its constants were measured: the peak
// resident memory of `vigilog-cli --quiet info` on logs of several shapes
// (Windows-1251, UTF-8 and UTF-16, a twentieth to four fifths kill lines)
// against their decoded size and their lines; the estimate lies 1-10 % above
// each.
#include "log/load_memory.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "log/decode.h"
#include "log/parsed_log.h"

namespace vigilog {
namespace {

// Bytes of the head that are looked at: enough lines to judge the mix, read
// and decoded in a few milliseconds.
constexpr std::size_t kHeadBytes = std::size_t{4} << 20;

// Kept per line: the line index (4 bytes), the starts of the stores' views
// of it (4 bytes each: a line can give more than one kill view), the room
// reserved ahead for them, and a piece of the second half's stores while
// the halves are joined. A 1 GiB log of 13.6 million lines takes 8 bytes a
// line with the pass's own room.
constexpr double kBytesPerLine = 9;
// The pass's own working room: read blocks, the collation, the name sets.
constexpr std::uint64_t kFixedBytes = std::uint64_t{64} << 20;

}  // namespace

LoadMemoryEstimate EstimateLoadMemory(std::uint64_t file_bytes,
                                      std::string_view head) {
  LoadMemoryEstimate e;
  const bool utf16 =
      head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
  if (head.size() < file_bytes) {
    // Whole lines only: a cut multi-byte character would read as another
    // encoding.
    std::size_t cut = head.find_last_of("\r\n");
    if (cut != std::string_view::npos) {
      // UTF-16 is cut after the whole unit of the line end.
      cut = utf16 ? (cut + 2) & ~std::size_t{1} : cut + 1;
      head = head.substr(0, std::min(cut, head.size()));
    }
  }
  if (!head.empty()) {
    // Counted without decoding where the encoding allows: the head's text
    // would be megabytes of fresh memory, which costs more than the count.
    DecodedShape shape = MeasureDecoded(head);
    if (!shape.sure) {
      const LogText text = MakeLogText(head);
      shape.bytes = text.utf8.size();
      shape.lines = text.LineCount();
    }
    const double scale =
        static_cast<double>(file_bytes) / static_cast<double>(head.size());
    e.text_bytes =
        static_cast<std::uint64_t>(static_cast<double>(shape.bytes) * scale);
    e.lines =
        static_cast<std::uint64_t>(static_cast<double>(shape.lines) * scale);
  }
  e.bytes = e.text_bytes +
            static_cast<std::uint64_t>(static_cast<double>(e.lines) *
                                       kBytesPerLine) +
            kFixedBytes;
  // UTF-16 is decoded into a buffer of its largest size and then copied into
  // one of the size it took: the text twice at the peak.
  if (utf16) e.bytes += e.text_bytes;
  return e;
}

LoadMemoryEstimate MostLoadMemory(std::uint64_t file_bytes) {
  LoadMemoryEstimate e;
  e.text_bytes = file_bytes * 3;
  e.lines = file_bytes;
  // The text twice (UTF-16 at its peak) and every line in every store.
  e.bytes = e.text_bytes * 2 + file_bytes * 32 + kFixedBytes;
  return e;
}

std::optional<FileHead> ReadFileHead(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  FileHead f;
  f.size = size;
  f.head.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)));
  in.read(f.head.data(), static_cast<std::streamsize>(f.head.size()));
  f.head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return f;
}

std::uint64_t NeededMemory(const LoadMemoryEstimate& estimate,
                           double headroom) {
  return estimate.bytes +
         static_cast<std::uint64_t>(static_cast<double>(estimate.bytes) *
                                    std::max(headroom, 0.0));
}

bool FitsInMemory(const LoadMemoryEstimate& estimate, double headroom,
                  std::uint64_t available) {
  return NeededMemory(estimate, headroom) <= available;
}

namespace {

// "1,5 ГБ" from a gibibyte on, "640 МБ" below.
std::string Amount(std::uint64_t bytes) {
  char text[32];
  constexpr double kGiB = 1024.0 * 1024 * 1024;
  if (static_cast<double>(bytes) >= kGiB) {
    const auto tenths = static_cast<std::uint64_t>(
        static_cast<double>(bytes) / kGiB * 10 + 0.5);
    std::snprintf(text, sizeof text, "%llu,%llu ГБ",
                  static_cast<unsigned long long>(tenths / 10),
                  static_cast<unsigned long long>(tenths % 10));
  } else {
    std::snprintf(text, sizeof text, "%llu МБ",
                  static_cast<unsigned long long>((bytes + (1 << 20) - 1) >> 20));
  }
  return text;
}

}  // namespace

std::string TooLargeMessage(std::uint64_t needed, std::uint64_t available) {
  return "Лог слишком велик для памяти этого компьютера: для него нужно около " +
         Amount(needed) + ", а свободно " + Amount(available) +
         ".\rЛог не загружен. Закройте другие программы или разделите лог "
         "на части.";
}

}  // namespace vigilog
