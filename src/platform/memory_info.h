// How much memory the system can still give a program without swapping or
// ending it: MemAvailable on Linux, the available physical memory on Windows.
#pragma once

#include <cstdint>
#include <optional>

namespace vigilog {

// nullopt when the system does not say.
std::optional<std::uint64_t> AvailableMemoryBytes();

}  // namespace vigilog
