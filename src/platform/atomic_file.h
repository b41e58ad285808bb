// Whole-file replacement that no reader ever sees half done: the new bytes go
// to a temporary file beside the target, which is then renamed over it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vigilog {

// Replaces (or creates) `path` with `bytes`. The temporary file lives in the
// same folder, so the rename is atomic; an existing file keeps its permission
// bits, and a symbolic link is followed (its target is replaced, the link
// stays). An existing file that we may not write is refused like Windows
// refuses a read-only file, even where the folder would allow the rename.
// On failure returns false, leaves the target exactly as it was, removes the
// temporary file and, when `error` is not null, stores the system's reason.
bool ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* error);

namespace detail {

// Whether `name` is one of the temporary files that a replace of a file named
// `target_name` makes beside it: "." + target name + "." + six letters or
// digits. Such a file left by an interrupted save (a kill, a power cut) is
// removed by the next replace of the same file, unless a save still holds it.
bool IsTemporaryNameFor(std::string_view name, std::string_view target_name);

}  // namespace detail

// The whole content of a file; nullopt when it is missing or cannot be read.
// `missing`, when not null, tells the two apart (true: there is no such file).
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path,
                                         bool* missing = nullptr);

}  // namespace vigilog
