// The hit-impulse list (`hims`) as the user-interface thread publishes it to
// a running scan: an immutable snapshot replaced whole, so the scan reads the
// list of the moment for every shot without waiting on anyone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace vigilog {

class HitImpulseListSource {
 public:
  explicit HitImpulseListSource(std::string list = {})
      : current_(std::make_shared<const std::string>(std::move(list))) {}

  // Replaces the list; shots examined from now on see the new one.
  void Publish(std::string list) {
    current_.store(std::make_shared<const std::string>(std::move(list)));
    version_.fetch_add(1, std::memory_order_release);
  }

  std::shared_ptr<const std::string> Current() const { return current_.load(); }

  // Changes whenever Publish ran; a reader keeps its snapshot while it stays.
  std::uint64_t Version() const {
    return version_.load(std::memory_order_acquire);
  }

 private:
  std::atomic<std::shared_ptr<const std::string>> current_;
  std::atomic<std::uint64_t> version_{0};
};

}  // namespace vigilog
