// Verification: one pass over the lines, rebuilding the signed root.
#include "operations.h"

namespace logproc {

// Checks a signed log against the key: Open checks its frame, then VerifyRest reads the rest in
// one pass. Only on success is `verified` (if given) reset and filled: the stamp and, for a copy,
// its kept lines, the final leaf count less one, and any player proof's nick.
bool VerifyLog(const std::filesystem::path& path, const PublicKey& key,
               Failure& failure, Verified* verified) {
  SignedLogReader reader;
  if (!reader.Open(path, key, failure)) return false;
  if (!reader.VerifyRest(failure)) return false;
  if (verified) {
    *verified = {};
    verified->stamp = reader.Stamp();
    if (reader.Final().kind == SignedKind::kCopy) {
      CopyFacts& copy = verified->copy;
      copy.is_copy = true;
      copy.lines = reader.KeptLines();
      copy.of = reader.Final().leaf_count - 1;
      if (reader.CopyProof()) {
        copy.complete = true;
        copy.nick = reader.CopyProof()->nick;
      }
    }
  }
  return true;
}

}  // namespace logproc
