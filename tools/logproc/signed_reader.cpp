// The frame checks and the piece sequence of a signed log.
#include "signed_reader.h"

#include <sodium.h>

#include <algorithm>
#include <fstream>

#include "hex.h"
#include "platform/process.h"

namespace logproc {

inline constexpr char kNotSigned[] = "not a signed log";
inline constexpr char kDamaged[] = "damaged signature trailer";
inline constexpr char kOtherKey[] = "signed with another key";
inline constexpr char kAltered[] = "content does not match the signature";
inline constexpr char kUnreadable[] = "cannot read the log";

namespace {

// Line 1 as far as a header can reach, with its line end, from the first
// `size` bytes: a longer first line is no header and is never read whole.
std::optional<std::string> ReadHeaderLine(const std::filesystem::path& path,
                                          std::uint64_t size) {
  // The longest possible header: BOM, prefix, 23-character stamp and CR LF. A file shorter than
  // this is read only as far as it goes.
  const std::size_t longest =
      kUtf8Bom.size() + kHeaderPrefix.size() + kStampLength + 2;
  std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(
                       size, static_cast<std::uint64_t>(longest))),
                   '\0');
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  if (static_cast<std::size_t>(in.gcount()) != head.size()) return std::nullopt;
  // If there is no line end within the window, the first line is longer than any header and is
  // rejected without being read further.
  const std::size_t end = head.find_first_of("\r\n");
  if (end == std::string::npos) return std::nullopt;
  std::size_t length = end + 1;
  if (head[end] == '\r' && end + 1 < head.size() && head[end + 1] == '\n')
    ++length;
  head.resize(length);
  return head;
}

}  // namespace

// Records the first fault. Next returns false once Faulted() holds, and Finish reports the stored
// fault.
bool SignedLogReader::Fail(std::string reason, std::string detail) {
  fault_ = {std::move(reason), std::move(detail)};
  return false;
}

// Works from the end of the file inward. It decodes the final line, checks its sizes and key id,
// then reads the header within the content. It then opens the line reader over [end of header,
// content end) and, for a copy, the proof reader over [content end, body).
bool SignedLogReader::Open(const std::filesystem::path& path,
                           const PublicKey& key, Failure& failure) {
  key_ = key;
  path_ = path;
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) {
    failure = {kUnreadable, vigilog::PathToUtf8(path) + ": " + ec.message()};
    return false;
  }
  const std::size_t final_size = FinalLineSize();
  std::string tail(final_size, '\0');
  bool have_tail = false;
  if (size >= final_size) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(size - final_size));
    in.read(tail.data(), static_cast<std::streamsize>(final_size));
    have_tail = in.gcount() == static_cast<std::streamsize>(final_size);
  }
  std::optional<FinalLine> final_line;
  if (have_tail) final_line = DecodeFinalLine(tail);
  std::string why;
  // Tells a file with a valid header but a broken last line apart from one that was never signed.
  if (!final_line) {
    // Tell a log that never had a signature from one whose trailer broke.
    const std::optional<std::string> first = ReadHeaderLine(path, size);
    if (first && ParseHeaderLine(*first))
      failure = {kDamaged, "the last line is not a signature line"};
    else
      failure = {kNotSigned, "no signed-log header and trailer"};
    return false;
  }
  final_ = *final_line;
  // body is every byte before the final line. For a copy, the proof lines occupy its last
  // proof_bytes bytes.
  const std::uint64_t body = size - final_size;
  // An original has no proof lines, so any nonzero proof_bytes means the trailer is damaged.
  if (final_.proof_bytes > body ||
      (final_.kind == SignedKind::kFull && final_.proof_bytes != 0)) {
    failure = {kDamaged, "the trailer's sizes do not fit the file"};
    return false;
  }
  // The key id is checked before any hashing, which gives a clear message when the wrong key is
  // used.
  if (final_.key_id != KeyIdOf(key)) {
    failure = {kOtherKey, "key id " + ToHex(final_.key_id.data(), 8) +
                              ", expected " + ToHex(KeyIdOf(key).data(), 8)};
    return false;
  }
  const std::uint64_t content_end = body - final_.proof_bytes;
  content_end_ = content_end;
  const std::optional<std::string> first = ReadHeaderLine(path, content_end);
  const std::optional<std::string> stamp =
      first ? ParseHeaderLine(*first) : std::nullopt;
  if (!stamp) {
    failure = {kNotSigned, "line 1 is not a signed-log header"};
    return false;
  }
  // The line reader starts after the header, because Next hands out the header itself as leaf 0.
  if (!lines_.Open(path, first->size(), content_end, &why) ||
      (final_.kind == SignedKind::kCopy &&
       !proofs_.Open(path, content_end, body, &why))) {
    failure = {kUnreadable, why};
    return false;
  }
  // Only the last proof line is read here, to learn early which player a copy names. If it does
  // not decode, peeked_ stays empty. Finish decodes that line again from the real proof stream.
  if (final_.kind == SignedKind::kCopy) {
    LineReader peek;
    std::string_view proof;
    std::string last;  // a view would die with the next read
    if (peek.Open(path, content_end, body, &why)) {
      while (peek.NextLine(proof)) last.assign(proof);
      peeked_ = DecodeNickProofLine(last);
    }
  }
  stamp_ = *stamp;
  utf8_ = first->starts_with(kUtf8Bom);
  header_ = *first;
  tree_.Reset(0);
  return true;
}

// The first call yields the header as leaf 0. After that, an original yields one leaf per line,
// and a copy goes through NextOfCopy.
bool SignedLogReader::Next(Piece& piece) {
  if (at_end_ || Faulted()) return false;
  if (!header_given_) {
    header_given_ = true;
    piece = {};
    piece.is_line = true;
    piece.index = 0;
    piece.line = header_;
    piece.hash = LeafHash(header_);
    tree_.Push(0, piece.hash);
    return true;
  }
  if (final_.kind == SignedKind::kCopy) return NextOfCopy(piece);
  std::string_view line;
  if (!lines_.NextLine(line)) {
    at_end_ = true;
    if (lines_.Failed()) return Fail(kUnreadable, "read error");
    return false;
  }
  // A line past the signed leaf count fails at once, without reading the rest.
  if (tree_.Position() >= final_.leaf_count)
    return Fail(kAltered, "more lines than signed");
  piece = {};
  piece.is_line = true;
  piece.index = tree_.Position();
  piece.line = line;
  piece.hash = LeafHash(line);
  tree_.Push(0, piece.hash);
  return true;
}

// A loop that first returns the gap blocks of the current proof line, then its kept line, and only
// then reads the next proof line. The final proof line, whose index equals the leaf count, has no
// kept line after it and ends the sequence.
bool SignedLogReader::NextOfCopy(Piece& piece) {
  for (;;) {
    if (gap_next_ < gap_heights_.size()) {
      piece = {};
      piece.index = tree_.Position();
      piece.height = gap_heights_[gap_next_];
      // A decoded proof line is an 8-byte index followed by 32 bytes per block.
      std::copy_n(proof_.begin() + 8 + 32 * gap_next_, 32, piece.hash.begin());
      ++gap_next_;
      tree_.Push(piece.height, piece.hash);
      return true;
    }
    if (line_pending_) {
      line_pending_ = false;
      std::string_view line;
      if (!lines_.NextLine(line))
        return Fail(kAltered, "a kept line is missing");
      piece = {};
      piece.is_line = true;
      piece.index = pending_index_;
      piece.line = line;
      piece.hash = LeafHash(line);
      tree_.Push(0, piece.hash);
      // Kept indices other than the header are collected for the roster check in Finish.
      if (piece.index != 0) kept_.Add(piece.index);
      return true;
    }
    if (sentinel_seen_) {
      at_end_ = true;
      return false;
    }
    std::string_view text;
    if (!proofs_.NextLine(text))
      return Fail(kDamaged, "proof lines end too early");
    if (!text.ends_with(kTrailerEol) ||
        !FromHex(text.substr(0, text.size() - kTrailerEol.size()), proof_) ||
        proof_.size() < 8)
      return Fail(kDamaged, "a proof line is not hex");
    std::uint64_t index = 0;
    for (int i = 7; i >= 0; --i) index = index << 8 | proof_[i];
    const std::uint64_t from = tree_.Position();
    // index == from means an empty gap between adjacent kept lines. index == leaf_count closes the
    // last gap.
    if (index < from || index > final_.leaf_count)
      return Fail(kDamaged, "proof lines out of order");
    gap_heights_ = GapHeights(from, index);
    gap_next_ = 0;
    // The block count depends only on the two indices, so any extra or missing hash is caught
    // here.
    if (proof_.size() != 8 + 32 * gap_heights_.size())
      return Fail(kDamaged, "a proof line has the wrong length");
    pending_index_ = index;
    line_pending_ = index < final_.leaf_count;
    sentinel_seen_ = !line_pending_;
  }
}

// A copy, or a reader that has already faulted, finishes the piece sequence and goes through
// Finish. An original is instead hashed as raw bytes up to the content end. Its tree root is not
// recomputed: the signed content hash ties the bytes to the signature.
bool SignedLogReader::VerifyRest(Failure& failure) {
  if (final_.kind != SignedKind::kFull || Faulted()) {
    Piece piece;
    while (Next(piece)) {
    }
    return Finish(failure);
  }
  // An original: one sequential pass over its bytes, no line splitting.
  std::ifstream in(path_, std::ios::binary);
  std::vector<char> block(std::size_t{1} << 20);
  ContentHasher content;
  std::uint64_t remaining = content_end_;
  while (in && remaining > 0) {
    const std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(remaining, block.size()));
    in.read(block.data(), static_cast<std::streamsize>(want));
    // A short read stops the loop, and the remaining count that is left over reports it as an
    // error.
    if (static_cast<std::size_t>(in.gcount()) != want) break;
    content.Update(std::string_view(block.data(), want));
    remaining -= want;
  }
  if (remaining > 0) {
    failure = {kUnreadable, "read error"};
    return false;
  }
  // Marks the reader as ended, so a later Next returns nothing.
  at_end_ = true;
  if (content.Final() != final_.content_hash) {
    failure = {kAltered, "the bytes do not match the signed content hash"};
    return false;
  }
  return CheckSignature(failure);
}

// Called after all pieces have been taken. roster_root is an optional roster root supplied by the
// caller, rebuilt from the log's lines.
bool SignedLogReader::Finish(Failure& failure, const Hash* roster_root) {
  if (Faulted()) {
    failure = fault_;
    return false;
  }
  if (final_.kind == SignedKind::kCopy) {
    // After the proof of the last gap, a copy for one player names that
    // player and proves its line list; a copy of a log signed before such
    // lists existed has no such line.
    std::string_view extra;
    // A copy may have one player-list proof line after the final gap proof. Any further proof line
    // is damage.
    if (proofs_.NextLine(extra)) {
      nick_proof_ = DecodeNickProofLine(extra);
      if (!nick_proof_) {
        failure = {kDamaged, "a proof line is not a player's line list"};
        return false;
      }
      if (proofs_.NextLine(extra)) {
        failure = {kDamaged, "proof lines after the last one"};
        return false;
      }
    }
    // Log lines left over after the last proof were never accounted for by a gap or a kept line.
    if (lines_.NextLine(extra)) {
      failure = {kAltered, "lines that no proof accounts for"};
      return false;
    }
  }
  if (tree_.Position() != final_.leaf_count) {
    failure = {kAltered, "line count " + std::to_string(tree_.Position()) +
                             ", signed " + std::to_string(final_.leaf_count)};
    return false;
  }
  const Hash line_root = tree_.Root();
  // The root can match in one of three ways. It can match the copy's own player proof, the bare
  // line root (a log without player lists), or the line root combined with a roster root the
  // caller rebuilt.
  if (nick_proof_) {
    // The player's proof is checked against the kept indices: their count and the hash kept_ built
    // from them.
    const Hash roster =
        RosterRootOf(*nick_proof_, kept_.Count(), kept_.Final());
    if (SignedRootOf(line_root, roster) != final_.root) {
      failure = {kAltered,
                 "the lines are not the signed lines of the player named"};
      return false;
    }
    nick_lists_ = true;
  } else if (line_root == final_.root) {
    nick_lists_ = false;  // signed before per-player lists existed
  } else if (roster_root &&
             SignedRootOf(line_root, *roster_root) == final_.root) {
    nick_lists_ = true;
  } else {
    failure = {kAltered, "the lines do not match the signed tree root"};
    return false;
  }
  return CheckSignature(failure);
}

// Verifies the operator's signature over SignedMessage, that is, the leaf count, the content hash
// and the root.
bool SignedLogReader::CheckSignature(Failure& failure) {
  const std::string message = SignedMessage(final_);
  if (crypto_sign_verify_detached(
          final_.signature.data(),
          reinterpret_cast<const unsigned char*>(message.data()),
          message.size(), key_.data()) != 0) {
    failure = {kAltered, "the signature does not match"};
    return false;
  }
  return true;
}

}  // namespace logproc
