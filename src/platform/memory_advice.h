// Hints to the operating system about big blocks of memory.
#pragma once

#include <cstddef>

namespace vigilog {

// Asks for large pages on the whole pages inside [data, data + bytes), so
// that filling a block of hundreds of megabytes takes hundreds of page faults
// instead of hundreds of thousands. Only a hint: ignored where the platform
// has no such request or refuses it.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace vigilog
