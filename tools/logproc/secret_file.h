// Creating a file that only its owner may read, for the secret signing key.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace logproc {

// Creates `path` (it must not exist yet) with owner-only access and writes
// `bytes`. On failure removes what it created and returns false with the
// reason.
bool WriteNewOwnerOnlyFile(const std::filesystem::path& path,
                           std::string_view bytes, std::string* error);

}  // namespace logproc
