// The layout of a signed log: header line, the lines, then lower-case hex
// trailer lines. The last line has a fixed length and says where the
// trailer starts, so a reader finds it without scanning the lines.
//
//   [UTF-8 BOM]----- BEGIN STALKER LOG \YYYY-MM-DD hh:mm:ss.zzz<eol>   leaf 0
//   the log's lines, unchanged, each with its terminator             leaves 1..
//   proof lines (copies only): hex(index LE64, gap block hashes...) CR LF
//   final line: hex(magic, kind, leaf count, key id, proof bytes, content hash,
//               tree root, signature) CR LF
//
// The operator signs the leaf count, the content hash (every byte before the
// trailer, read in one sequential pass: what a verification of the original
// checks) and the tree root (what a copy's kept lines and proofs rebuild).
#pragma once

#include <sodium.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hash_tree.h"

namespace logproc {

inline constexpr std::string_view kHeaderPrefix = "----- BEGIN STALKER LOG \\";
inline constexpr std::size_t kStampLength = 23;
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kTrailerEol = "\r\n";

enum class SignedKind : unsigned char { kFull = 1, kCopy = 2 };

struct FinalLine {
  SignedKind kind = SignedKind::kFull;
  std::uint64_t leaf_count = 0;  // lines of the original, header included
  std::array<unsigned char, 8>
      key_id{};                   // which key signed (for a clear message)
  std::uint64_t proof_bytes = 0;  // bytes of proof lines before the final line
  Hash content_hash{};            // of the original's bytes before its trailer
  Hash root{};                    // of the hash tree over the original's lines
  std::array<unsigned char, 64> signature{};
};

// Bytes of the final line on disk, its CR LF included.
std::size_t FinalLineSize();
std::string EncodeFinalLine(const FinalLine& line);
std::optional<FinalLine> DecodeFinalLine(
    std::string_view bytes);  // exactly FinalLineSize()

// Whether `stamp` has the form "YYYY-MM-DD hh:mm:ss.zzz".
bool IsValidStamp(std::string_view stamp);

// The stamp of a header line (BOM and terminator allowed), or nullopt when
// the line is not exactly a header.
std::optional<std::string> ParseHeaderLine(std::string_view line);

// What the operator's signature covers.
std::string SignedMessage(const FinalLine& line);

// The content hash, fed with the original's bytes in order.
class ContentHasher {
 public:
  ContentHasher();
  void Update(std::string_view bytes);
  Hash Final();

 private:
  crypto_generichash_blake2b_state state_;
};

// One proof line: the index of the kept line that follows the gap (or the
// leaf count after the last gap) and the hashes of the gap's blocks.
std::string EncodeProofLine(std::uint64_t index, const TreeBuilder& gap);

}  // namespace logproc
