// The signed copy for one player: kept lines verbatim, every left-out run
// replaced by the hashes of its maximal aligned blocks in the proof lines.
#include "nick_roster.h"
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

namespace {

// Pass 1 over a signed original's lines: its encoding and nicks, as the
// loading pass would find them.
bool GatherNicks(const std::filesystem::path& source,
                 const SignedLogReader& reader, NickGatherer& gatherer,
                 Failure& failure) {
  LineReader lines;
  std::string why;
  if (!lines.Open(source, 0, reader.ContentEnd(), &why)) {
    failure = {"cannot read the log", why};
    return false;
  }
  std::string_view line;
  bool header = true;
  while (lines.NextLine(line)) {
    if (!header) gatherer.AddLine(line);
    header = false;
  }
  if (lines.Failed()) {
    failure = {"cannot read the log", "read error"};
    return false;
  }
  return true;
}

}  // namespace

bool SaveSignedCopy(const std::filesystem::path& source,
                    const std::string& nick_utf8,
                    const std::filesystem::path& target, const PublicKey& key,
                    Failure& failure, CopyFacts* made) {
  // The copy replaces its target only when done; were the target the source
  // under another name, the signed log would be gone.
  std::error_code ec;
  if (std::filesystem::equivalent(source, target, ec)) {
    failure = {"the copy would replace its own log",
               vigilog::PathToUtf8(target) + " is the log itself"};
    return false;
  }
  SignedLogReader reader;
  if (!reader.Open(source, key, failure)) return false;
  const bool from_copy = reader.Final().kind == SignedKind::kCopy;
  const std::optional<NickProof>& source_proof = reader.PeekedCopyProof();
  // A copy for one player holds nobody else's lines in full.
  if (from_copy && source_proof && source_proof->nick != nick_utf8) {
    failure = {kNoSuchPlayer,
               "the copy holds only the lines of another player"};
    return false;
  }
  std::optional<NickRoster> roster;
  vigilog::LogEncoding encoding = vigilog::LogEncoding::kCp1251;
  int keep = -1;
  if (!from_copy) {
    NickGatherer gatherer(reader.Utf8());
    if (!GatherNicks(source, reader, gatherer, failure)) return false;
    encoding = gatherer.Encoding();
    roster.emplace(gatherer.Nicks());
    keep = roster->Find(nick_utf8);
    if (keep < 0) {
      failure = {kNoSuchPlayer,
                 "no nick of the log reads \"" + nick_utf8 + "\""};
      return false;
    }
  }
  // Copies of copies made before per-player lists: the old substring rule.
  const std::optional<std::string> nick_in_log =
      NickInLog(nick_utf8, reader.Utf8());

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
  auto write_proof = [&](std::string_view text) {
    proofs.Write(text);
    proof_bytes += text.size();
  };

  TreeBuilder gap(1);
  std::string decoded;
  std::uint64_t written = 0;  // lines besides the header
  SignedLogReader::Piece piece;
  while (reader.Next(piece)) {
    bool kept = false;
    if (piece.is_line) {
      if (piece.index == 0) {
        kept = true;
      } else if (roster) {
        kept = roster->AddLine(piece.index,
                               DecodeLine(piece.line, encoding, decoded), keep);
      } else {
        kept = source_proof || KeepInCopy(piece.line, nick_in_log);
      }
    }
    if (kept) {
      if (piece.index != 0) {
        write_proof(EncodeProofLine(piece.index, gap));
        ++written;
      }
      copy.Write(piece.line);
      gap.Reset(piece.index + 1);
    } else {
      gap.Push(piece.height, piece.hash);
    }
  }
  std::optional<Hash> roster_root;
  if (roster && !reader.Faulted()) roster_root = roster->Root();
  if (!reader.Finish(failure, roster_root ? &*roster_root : nullptr))
    return false;  // the temporary files go away
  write_proof(EncodeProofLine(reader.Final().leaf_count, gap));
  if (reader.HasNickLists()) {
    NickProof proof;
    if (from_copy) {
      proof = *reader.CopyProof();
      if (proof.nick != nick_utf8) {  // the file changed since it was opened
        failure = {kNoSuchPlayer,
                   "the copy holds only the lines of another player"};
        return false;
      }
    } else {
      proof.nick = nick_utf8;
      proof.leaf = static_cast<std::uint64_t>(keep);
      proof.leaf_count = roster->Nicks().size();
      proof.blocks = roster->ProofOf(keep);
    }
    write_proof(EncodeNickProofLine(proof));
  }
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
  if (made) {
    *made = {};
    made->is_copy = true;
    made->complete = reader.HasNickLists();
    if (made->complete) made->nick = nick_utf8;
    made->lines = written;
    made->of = reader.Final().leaf_count - 1;
  }
  return true;
}

}  // namespace logproc
