// Reading a log file into the one UTF-8 buffer of a LogText in a single
// decoding pass: a quick survey settles the encoding and where each chunk of
// whole lines lands in the buffer, then several threads decode chunks and
// hand each one, still warm in the cache, to a sink that classifies it.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "log/log_text.h"

namespace vigilog {

// What the sink is told before the chunks come.
struct ChunkPlan {
  std::size_t chunks = 0;        // chunk indexes are 0 .. chunks - 1
  std::uint64_t file_bytes = 0;  // size of the file
  std::uint64_t text_bytes = 0;  // size of the decoded text
  std::uint64_t lf_count = 0;    // LF bytes of the file: about its lines
  // False only when line 1 surely is not the header of a signed log.
  bool may_be_signed = true;
};

class ChunkSink {
 public:
  virtual ~ChunkSink() = default;
  // Before the survey: the least the decoded text can take, from the size
  // and the mark alone. False refuses the log at once.
  virtual bool Fits(std::uint64_t least_text_bytes) { return true; }
  // Before any chunk and before the buffer is made; called again when the
  // reading starts over (the file changed under the survey): everything
  // handed over before is void. False refuses the log (it would not fit).
  virtual bool Plan(const ChunkPlan& plan) = 0;
  // Chunk `index`: bytes [begin, end) of the text at `base`, whole lines
  // (only the last chunk may end without a terminator). Called on the
  // reading threads (`thread` is 0 for the calling one, below
  // ReadOptions::threads), in any order; each thread sees its chunks in
  // increasing order. The bytes stay where they are.
  virtual void Chunk(int thread, std::size_t index, const char* base,
                     std::uint64_t begin, std::uint64_t end) = 0;
};

struct ReadOptions {
  int threads = 1;
  std::function<void(double)> progress;  // 0.0 to 1.0, on the calling thread
  const std::atomic<bool>* stop = nullptr;
};

enum class ReadOutcome { kOk, kError, kStopped, kRefused };

// Reads and decodes `path` into `text` (the lines are not indexed: that is
// the sink's part). kError carries the system's text in `error`; kRefused
// means the sink's Plan said no.
ReadOutcome ReadLogText(const std::filesystem::path& path, TextBuffer& text,
                        ChunkSink& sink, const ReadOptions& options,
                        std::string& error);

}  // namespace vigilog
