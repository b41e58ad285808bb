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

// Verifies a signed log or signed copy. On success `stamp` gets its stamp.
bool VerifyLog(const std::filesystem::path& path, const PublicKey& key,
               Failure& failure, std::string* stamp = nullptr);

// Writes at `target` the signed copy of `source` that keeps the header, the
// lines that contain `nick_utf8` and the build lines; no secret key needed.
// The target is replaced only when the source verified and the copy is whole.
bool SaveSignedCopy(const std::filesystem::path& source,
                    const std::string& nick_utf8,
                    const std::filesystem::path& target, const PublicKey& key,
                    Failure& failure);

// Whether a line of the original belongs in the copy for a nick given in the
// log's own encoding (empty optional: the nick cannot occur in this log).
bool KeepInCopy(std::string_view line,
                const std::optional<std::string>& nick_in_log);

}  // namespace logproc
