// Runs a few parts of one job side by side: part 0 on the calling thread,
// the others on threads of their own. Returns when all parts ended; the first
// exception of any part is thrown again here instead of ending the program.
#pragma once

#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vigilog::shots {

template <typename Part>
void RunParts(std::size_t parts, const Part& part) {
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto guarded = [&](std::size_t p) {
    try {
      part(p);
    } catch (...) {
      const std::lock_guard lock(failure_mutex);
      if (!failure) failure = std::current_exception();
    }
  };
  {
    std::vector<std::jthread> helpers;
    for (std::size_t p = 1; p < parts; ++p) helpers.emplace_back(guarded, p);
    guarded(0);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vigilog::shots
