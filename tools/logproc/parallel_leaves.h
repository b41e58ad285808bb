// The lines of a byte range of a file hashed into the tree on two threads:
// the leaf hashes (one BLAKE2b compression per line) are the bulk of a
// verification, and their order is restored before they enter the tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "hash_tree.h"

namespace logproc {

// Pushes one leaf per line of [begin, end) (lines split as LineReader splits
// them) into `tree`. False with the reason when the file cannot be read.
bool PushLinesOfRange(const std::filesystem::path& path, std::uint64_t begin, std::uint64_t end,
                      TreeBuilder& tree, std::string* error);

}  // namespace logproc
