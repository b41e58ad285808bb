// The hash set in front of PlayerNames: texts already seen, byte for byte,
// so that the collation only ever sees each distinct text once. Internal to
// log/.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vigilog::detail {

class SeenNames {
 public:
  SeenNames() : slots_(1024) {}

  // True when `s` was not seen before (and is now).
  bool Insert(std::string_view s) {
    const std::uint64_t h = Hash(s);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used) {
        Take(slot, s, h);
        return true;
      }
      if (slot.hash == h && slot.size == s.size() &&
          Same(slot.data, s.data(), s.size())) {
        return false;
      }
    }
  }

 private:
  struct Slot {
    const char* data = nullptr;
    std::size_t size = 0;
    std::uint64_t hash = 0;
    bool used = false;
  };

  // memcmp of nicks, which are mostly 4 to 16 bytes, without a library call:
  // two loads that may overlap, never past either text's end.
  static bool Same(const char* a, const char* b, std::size_t n) {
    if (n >= 8) {
      std::uint64_t x, y;
      for (std::size_t i = 0; i + 8 < n; i += 8) {
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
      }
      std::memcpy(&x, a + n - 8, 8);
      std::memcpy(&y, b + n - 8, 8);
      return x == y;
    }
    if (n >= 4) {
      std::uint32_t x1, y1, x2, y2;
      std::memcpy(&x1, a, 4);
      std::memcpy(&y1, b, 4);
      std::memcpy(&x2, a + n - 4, 4);
      std::memcpy(&y2, b + n - 4, 4);
      return x1 == y1 && x2 == y2;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  static std::uint64_t Hash(std::string_view s) {
    // FNV-1a over 8-byte words, then a final mix: nicks are short.
    std::uint64_t h = 0xcbf29ce484222325ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0x100000001b3ull;
    }
    // The last 1-7 bytes by fixed-size loads: a memcpy of a varying length
    // is a library call, and this runs for every name of every kill line.
    const std::size_t rest = s.size() - i;
    const char* r = s.data() + i;
    std::uint64_t tail = 0;
    if (rest >= 4) {
      std::uint32_t a, b;
      std::memcpy(&a, r, 4);
      std::memcpy(&b, r + rest - 4, 4);
      tail = (std::uint64_t{a} << 32) | b;
    } else if (rest > 0) {
      tail = (std::uint64_t{static_cast<unsigned char>(r[0])} << 16) |
             (std::uint64_t{static_cast<unsigned char>(r[rest / 2])} << 8) |
             static_cast<unsigned char>(r[rest - 1]);
    }
    h = (h ^ tail) * 0x100000001b3ull;
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return h;
  }

  // Nearly every text looked up was seen before: the rest of the work of a
  // new one stays out of the lookup's way.
  [[gnu::noinline]] void Take(Slot& slot, std::string_view s, std::uint64_t h) {
    slot = Slot{s.data(), s.size(), h, true};
    if (++count_ * 2 > slots_.size()) Grow();
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (!slot.used) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].used) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t count_ = 0;
};

}  // namespace vigilog::detail
