// The least any loading pass that keeps the log's text in memory can cost on
// this machine: the file read into a buffer of its size, fresh from the
// system, in two halves on two threads, with the same allocation and the same
// large-page request as the pass. No decoding, no line index, nothing looked
// at. bench/pass.sh times it in the same rounds as the grep and the pass.
//   read_floor LOG
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include "log/text_bytes.h"
#include "platform/memory_advice.h"

namespace {

bool ReadRange(const std::filesystem::path& path, std::uint64_t from,
               std::uint64_t to, char* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(static_cast<std::streamoff>(from));
  constexpr std::uint64_t kBlock = std::uint64_t{4} << 20;  // as the pass
  while (from < to) {
    const auto want = static_cast<std::streamsize>(std::min(kBlock, to - from));
    in.read(out, want);
    if (in.gcount() != want) return false;
    out += want;
    from += static_cast<std::uint64_t>(want);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: read_floor LOG\n";
    return 2;
  }
  const std::filesystem::path path = argv[1];
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    std::cerr << path.string() << ": " << ec.message() << "\n";
    return 1;
  }
  vigilog::TextBytes text;
  text.reserve(static_cast<std::size_t>(size + size / 16 + (64 << 10)));
  vigilog::AdviseHugePages(text.data(), text.capacity());
  char* const base = text.Extend(static_cast<std::size_t>(size));
  const std::uint64_t mid = size / 2;
  bool second_ok = true;
  std::thread helper([&] { second_ok = ReadRange(path, mid, size, base + mid); });
  const bool first_ok = ReadRange(path, 0, mid, base);
  helper.join();
  if (!first_ok || !second_ok) {
    std::cerr << path.string() << ": read failed\n";
    return 1;
  }
  // Something that depends on every page, so that nothing is left out.
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < size; i += 4096)
    sum += static_cast<unsigned char>(base[i]);
  std::printf("%llu bytes read, page sum %llu\n",
              static_cast<unsigned long long>(size),
              static_cast<unsigned long long>(sum));
  return 0;
}
