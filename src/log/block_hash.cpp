// Four independent multiply-xorshift lanes over 32 bytes a step, so that the
// hash runs near the speed of reading memory (a gigabyte is checked on every
// flush of a big log).
#include "log/block_hash.h"

#include <cstring>
#include <random>

namespace vigilog {
namespace {

constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;

std::uint64_t Load64(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

std::uint64_t Lane(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * kMul;
  return h ^ (h >> 29);
}

// MurmurHash3's finaliser: every input bit reaches every output bit.
std::uint64_t Finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

}  // namespace

std::uint64_t BlockHashKey() {
  static const std::uint64_t key = [] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ 1;
  }();
  return key;
}

std::uint64_t BlockHash(std::string_view bytes, std::uint64_t key) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::uint64_t a = key ^ 0x243F6A8885A308D3ull;
  std::uint64_t b = key ^ 0x13198A2E03707344ull;
  std::uint64_t c = key ^ 0xA4093822299F31D0ull;
  std::uint64_t d = key ^ 0x082EFA98EC4E6C89ull;
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    a = Lane(a, Load64(p + i));
    b = Lane(b, Load64(p + i + 8));
    c = Lane(c, Load64(p + i + 16));
    d = Lane(d, Load64(p + i + 24));
  }
  for (; i + 8 <= n; i += 8) a = Lane(a, Load64(p + i));
  std::uint64_t rest = 0;
  if (i < n) std::memcpy(&rest, p + i, n - i);
  b = Lane(b, rest);
  const std::uint64_t h = a ^ (b * 3) ^ (c * 5) ^ (d * 7) ^ (n * kMul);
  return Finish(h);
}

}  // namespace vigilog
