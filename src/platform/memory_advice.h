// Hints to the operating system about big blocks of memory.
#pragma once

#include <cstddef>

namespace vigilog {

// Asks for large pages on the whole pages inside [data, data + bytes), so
// that filling a block of hundreds of megabytes takes hundreds of page faults
// instead of hundreds of thousands. Only a hint: ignored where the platform
// has no such request or refuses it.
void AdviseHugePages(void* data, std::size_t bytes);

// Gives the whole pages inside [data, data + bytes) back to the system while
// the block stays allocated: for a block that has just been copied elsewhere
// and is about to be freed, so that the copy and the original are not both
// resident at their full size. What those pages held is lost (they read as
// zeros where they are given back). Only a hint: nothing happens where the
// platform has no such request.
void ReleasePages(void* data, std::size_t bytes);

}  // namespace vigilog
