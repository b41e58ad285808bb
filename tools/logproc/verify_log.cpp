// Verification: one pass over the lines, rebuilding the signed root.
#include "operations.h"

namespace logproc {

bool VerifyLog(const std::filesystem::path& path, const PublicKey& key,
               Failure& failure, std::string* stamp) {
  SignedLogReader reader;
  if (!reader.Open(path, key, failure)) return false;
  if (!reader.VerifyRest(failure)) return false;
  if (stamp) *stamp = reader.Stamp();
  return true;
}

}  // namespace logproc
