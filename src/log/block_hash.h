// A fast keyed 64-bit hash of a block of bytes: tells whether a block of a
// log still holds the bytes read earlier without keeping those bytes. Not a
// cryptographic hash; the key is drawn per process, so that no text written
// into a log can be made to collide on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vigilog {

// The process's key (random, drawn at first use).
std::uint64_t BlockHashKey();

std::uint64_t BlockHash(std::string_view bytes, std::uint64_t key);

}  // namespace vigilog
