// The memory a loaded log will hold, guessed before the loading pass from the
// file's size and its first bytes, and the refusal of a log that would not
// fit in the memory the system can give.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vigilog {

struct LoadMemoryEstimate {
  std::uint64_t text_bytes = 0;  // the decoded (UTF-8) text
  std::uint64_t lines = 0;
  std::uint64_t bytes = 0;  // everything the pass keeps at its peak
};

// From the size of the whole file and its first bytes (`head`, the file
// itself when it is short): the decoded size and the lines of the head,
// scaled to the file.
LoadMemoryEstimate EstimateLoadMemory(std::uint64_t file_bytes,
                                      std::string_view head);

// The most a file of `file_bytes` can take, whatever it holds (three bytes of
// UTF-8 a byte, a line a byte): a file whose most fits needs no estimate.
LoadMemoryEstimate MostLoadMemory(std::uint64_t file_bytes);

// The head of a file as EstimateLoadMemory reads it, and the file's size;
// nullopt when the file cannot be read (the pass then says why).
struct FileHead {
  std::uint64_t size = 0;
  std::string head;
};
std::optional<FileHead> ReadFileHead(const std::filesystem::path& path);

// Whether a load of `estimate` fits: the store, plus `headroom` (a share of
// the store) for what the caller builds from it, within `available`.
bool FitsInMemory(const LoadMemoryEstimate& estimate, double headroom,
                  std::uint64_t available);

// The refusal, CR between its sentences: how much the log would take
// (store and headroom) and how much the system has.
std::string TooLargeMessage(std::uint64_t needed, std::uint64_t available);

// What FitsInMemory compares with `available`.
std::uint64_t NeededMemory(const LoadMemoryEstimate& estimate,
                           double headroom);

}  // namespace vigilog
