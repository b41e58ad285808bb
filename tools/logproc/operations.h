// What stalker_logproc does: create a key pair, sign a finished log, verify a
// signed log, and write the signed copy of a log for one player.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "keys.h"
#include "signed_reader.h"

namespace logproc {

// Signs `input` into `output` (which may be the same file; replaced only when
// the signed file is complete). `stamp` is "YYYY-MM-DD hh:mm:ss.zzz".
bool SignLog(const std::filesystem::path& input,
             const std::filesystem::path& output, const SecretKey& key,
             const std::string& stamp, std::string* error);

// The local time now as a creation stamp.
std::string CurrentStamp();

// What a verification or a signed copy established about a copy.
struct CopyFacts {
  bool is_copy = false;
  // The copy proves that it holds every line of `nick` (and the build lines)
  // and no other; a copy of a log signed before per-player lists existed
  // proves only that its lines are the signed ones.
  bool complete = false;
  std::string nick;         // UTF-8, for a complete copy
  std::uint64_t lines = 0;  // lines it keeps besides the header
  std::uint64_t of = 0;     // lines of the original besides the header
};

struct Verified {
  std::string stamp;
  CopyFacts copy;
};

// Verifies a signed log or signed copy; on success `verified` (if given) says
// what was verified.
bool VerifyLog(const std::filesystem::path& path, const PublicKey& key,
               Failure& failure, Verified* verified = nullptr);

// The failure reason of a copy for a text that is no nick of the log.
inline constexpr char kNoSuchPlayer[] = "no such player in the signed log";

// Writes at `target` the signed copy of `source` that keeps the header, the
// build lines and the lines that contain the nick `nick_utf8`, with the proof
// that these are all of that player's lines; no secret key needed. A text
// that is no nick of the log is refused. A copy can be copied again only for
// its own player. The target is replaced only when the source verified and
// the copy is whole.
bool SaveSignedCopy(const std::filesystem::path& source,
                    const std::string& nick_utf8,
                    const std::filesystem::path& target, const PublicKey& key,
                    Failure& failure, CopyFacts* made = nullptr);

// Whether a line belongs in the copy for a nick given in the log's own
// encoding (empty optional: the nick cannot occur in this log), for copies of
// copies made before per-player lists existed.
bool KeepInCopy(std::string_view line,
                const std::optional<std::string>& nick_in_log);

}  // namespace logproc
