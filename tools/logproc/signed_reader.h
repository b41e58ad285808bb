// Reads a signed log (a signed original or a signed copy) as the sequence of
// its hash-tree pieces in line order: kept lines as leaves, left-out runs as
// block hashes. It rebuilds the root as it goes and checks the signature at
// the end; two sequential readers (lines and proof lines) keep memory flat.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hash_tree.h"
#include "keys.h"
#include "line_reader.h"
#include "nick_roster.h"
#include "signed_format.h"

namespace logproc {

// Why a log did not verify: a short fixed text for the report line (never a
// path or other outside text), and the details for standard error.
struct Failure {
  std::string reason;
  std::string detail;
};

class SignedLogReader {
 public:
  struct Piece {
    bool is_line = false;
    std::uint64_t index = 0;  // first leaf it covers
    std::string_view line;    // is_line: the line with its terminator
    int height = 0;  // !is_line: a block of BlockSize(height) left-out lines
    Hash hash{};
  };

  // Opens the file and checks its frame: the final line, the header and the
  // key.
  bool Open(const std::filesystem::path& path, const PublicKey& key,
            Failure& failure);

  // The next piece; false at the end or on a fault (then Faulted()).
  bool Next(Piece& piece);
  bool Faulted() const { return !fault_.reason.empty(); }

  // After the last piece: every line accounted for and the signature good.
  // A signed original's pieces prove their per-player lists only through
  // `roster_root`, the root its reader rebuilt from the lines (none: the
  // original counts only when signed before such lists existed).
  bool Finish(Failure& failure, const Hash* roster_root = nullptr);

  // Reads what is left without handing out pieces (a verification): a
  // signed original is checked by its content hash in one sequential pass.
  bool VerifyRest(Failure& failure);

  // Lets go of the file, so that it can be replaced by its own copy.
  void Close() {
    lines_.Close();
    proofs_.Close();
  }

  const FinalLine& Final() const { return final_; }
  // Where the lines end and the trailer begins.
  std::uint64_t ContentEnd() const { return content_end_; }
  // A copy's player proof as Open found it at the end of the proof lines,
  // not yet checked (Finish checks it).
  const std::optional<NickProof>& PeekedCopyProof() const { return peeked_; }
  // After Finish: whether the signature covers per-player line lists (logs
  // signed before they existed do not), and for a copy that proves it holds
  // exactly the lines of one player, that proof.
  bool HasNickLists() const { return nick_lists_; }
  const std::optional<NickProof>& CopyProof() const { return nick_proof_; }
  // Lines a copy keeps besides its header.
  std::uint64_t KeptLines() const { return kept_.Count(); }
  const std::string& Stamp() const { return stamp_; }
  bool Utf8() const {
    return utf8_;
  }  // the header carried a UTF-8 byte-order mark

 private:
  bool Fail(std::string reason, std::string detail);
  bool NextOfCopy(Piece& piece);
  bool CheckSignature(Failure& failure);

  PublicKey key_{};
  std::filesystem::path path_;
  std::uint64_t content_end_ = 0;
  FinalLine final_;
  std::string stamp_;
  bool utf8_ = false;
  LineReader lines_;
  LineReader proofs_;
  TreeBuilder tree_;
  std::string header_;
  bool header_given_ = false;
  bool at_end_ = false;
  Failure fault_;
  // Copies: the proof line being consumed.
  std::vector<unsigned char> proof_;
  std::vector<int> gap_heights_;
  std::size_t gap_next_ = 0;
  bool sentinel_seen_ =
      false;  // the proof line of the run after the last kept line
  std::uint64_t pending_index_ = 0;
  bool line_pending_ = false;
  LineListHasher kept_;  // a copy's own line list, header left out
  std::optional<NickProof> nick_proof_;
  std::optional<NickProof> peeked_;
  bool nick_lists_ = false;
};

}  // namespace logproc
