#include "log/decode.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "log/decode_parts.h"
#include "log/log_reader.h"
#include "platform/memory_advice.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

using detail::MarkLength;
using detail::StreamDecoder;
using detail::Utf8Validator;

}  // namespace

LogEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return LogEncoding::kUtf8Bom;
  if (bytes.starts_with("\xFF\xFE")) return LogEncoding::kUtf16Le;
  if (bytes.starts_with("\xFE\xFF")) return LogEncoding::kUtf16Be;
  Utf8Validator v;
  v.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return v.Finish() && v.non_ascii() ? LogEncoding::kUtf8
                                     : LogEncoding::kCp1251;
}

std::string DecodeLogBytes(std::string_view bytes) {
  const LogEncoding e = DetectEncoding(bytes);
  bytes.remove_prefix(MarkLength(e));
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  StreamDecoder d(e);
  d.Feed(bytes, out);
  d.Finish(out);
  return out;
}

void IndexLines(LogText& text, std::size_t from) {
  const char* base = text.utf8.data();
  const std::size_t n = text.utf8.size();
  std::size_t start = from;
  auto add = [&](std::size_t b, std::size_t e) {
    AppendLineIndex(text.lines, text.max_line_length, b, e - b);
  };
  std::size_t i = from;
  while (i < n) {
    const char c = base[i];
    if (c == '\n' || c == '\r') {
      add(start, i);
      i += (c == '\r' && i + 1 < n && base[i + 1] == '\n') ? 2 : 1;
      start = i;
    } else {
      ++i;
    }
  }
  if (start < n) add(start, n);
}

LogText MakeLogText(std::string_view file_bytes) {
  LogText t;
  t.utf8 = TextBuffer(DecodeLogBytes(file_bytes));
  IndexLines(t);
  return t;
}

namespace {

// A sink that keeps nothing: the text alone is wanted.
class NoLines : public ChunkSink {
 public:
  bool Plan(const ChunkPlan&) override { return true; }
  void Chunk(int, std::size_t, const char*, std::uint64_t,
             std::uint64_t) override {}
};

}  // namespace

bool ReadLogFile(const std::filesystem::path& path, std::string& utf8,
                 std::string& error,
                 const std::function<void(double)>& progress,
                 const std::atomic<bool>* stop) {
  TextBuffer text;
  NoLines sink;
  ReadOptions options;
  options.threads = static_cast<int>(
      std::min(2u, std::max(1u, std::thread::hardware_concurrency())));
  options.progress = progress;
  options.stop = stop;
  if (ReadLogText(path, text, sink, options, error) != ReadOutcome::kOk)
    return false;
  utf8.assign(text.view());
  return true;
}

}  // namespace vigilog
