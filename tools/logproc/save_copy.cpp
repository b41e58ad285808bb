// The signed copy for one player: kept lines verbatim, every left-out run
// replaced by the hashes of its maximal aligned blocks in the proof lines.
#include "operations.h"
#include "platform/process.h"
#include "temp_output.h"
#include "text/cp1251.h"

namespace logproc {

namespace {

// The build line concerns every player: without it the copy would open as a
// log of an unknown edition.
constexpr std::string_view kBuildToken = "'xrCore' build";

// The nick as it is spelt in the log's bytes: UTF-8 after a UTF-8 byte-order
// mark, Windows-1251 otherwise. A nick that Windows-1251 cannot spell cannot
// occur in such a log.
std::optional<std::string> NickInLog(const std::string& nick_utf8,
                                     bool log_is_utf8) {
  if (log_is_utf8) return nick_utf8;
  std::string cp = vigilog::Utf8ToCp1251(nick_utf8);
  if (vigilog::Cp1251ToUtf8(cp) != nick_utf8) return std::nullopt;
  return cp;
}

std::string_view WithoutTerminator(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.remove_suffix(1);
  return line;
}

}  // namespace

bool KeepInCopy(std::string_view line,
                const std::optional<std::string>& nick_in_log) {
  const std::string_view text = WithoutTerminator(line);
  if (text.find(kBuildToken) != std::string_view::npos) return true;
  return nick_in_log && text.find(*nick_in_log) != std::string_view::npos;
}

bool SaveSignedCopy(const std::filesystem::path& source,
                    const std::string& nick_utf8,
                    const std::filesystem::path& target, const PublicKey& key,
                    Failure& failure) {
  SignedLogReader reader;
  if (!reader.Open(source, key, failure)) return false;
  const std::optional<std::string> nick = NickInLog(nick_utf8, reader.Utf8());

  std::string why;
  TempOutput copy;
  if (!copy.Create(target, &why)) {
    failure = {"cannot write the copy", why};
    return false;
  }
  // Proof lines come after the lines, so they wait in a scratch file beside
  // the target, never committed: it goes when the copy is done or abandoned.
  TempOutput proofs;
  if (!proofs.Create(target, &why)) {
    failure = {"cannot write the copy", why};
    return false;
  }
  std::uint64_t proof_bytes = 0;
  auto write_proof = [&](std::uint64_t index, const TreeBuilder& gap) {
    const std::string text = EncodeProofLine(index, gap);
    proofs.Write(text);
    proof_bytes += text.size();
  };

  TreeBuilder gap(1);
  SignedLogReader::Piece piece;
  while (reader.Next(piece)) {
    if (piece.is_line && (piece.index == 0 || KeepInCopy(piece.line, nick))) {
      if (piece.index != 0) write_proof(piece.index, gap);
      copy.Write(piece.line);
      gap.Reset(piece.index + 1);
    } else {
      gap.Push(piece.height, piece.hash);
    }
  }
  if (!reader.Finish(failure)) return false;  // the temporary files go away
  write_proof(reader.Final().leaf_count, gap);
  if (!proofs.Close()) {
    failure = {"cannot write the copy",
               "proof lines: " + vigilog::PathToUtf8(proofs.TempPath())};
    return false;
  }
  if (!copy.Append(proofs.TempPath())) {
    failure = {"cannot write the copy", "cannot copy the proof lines"};
    return false;
  }
  FinalLine final_line = reader.Final();
  final_line.kind = SignedKind::kCopy;
  final_line.proof_bytes = proof_bytes;
  copy.Write(EncodeFinalLine(final_line));
  reader.Close();
  if (!copy.Commit(&why)) {
    failure = {"cannot write the copy", why};
    return false;
  }
  return true;
}

}  // namespace logproc
