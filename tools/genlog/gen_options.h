// What one generator run makes: edition, dialects, encoding, line ends, size,
// seed and the shares of the line kinds; and the parsers of their option texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weapon_facts.h"

namespace genlog {

enum class Encoding { kCp1251, kUtf8, kUtf8Bom, kUtf16Le, kUtf16Be };
enum class LineEnd { kCrLf, kLf, kCr, kMixed };

struct GenOptions {
  std::uint64_t seed = 1;
  Edition edition = Edition::kCs;
  int build = 0;  // when not 0, the build line names this build instead of the edition's
  std::vector<int> dialects = {3};  // kill-line dialects 1 to 5, mixed in this order of weight
  Encoding encoding = Encoding::kCp1251;
  LineEnd line_end = LineEnd::kCrLf;
  std::uint64_t max_lines = 0;  // stop after this many lines (0: no limit)
  std::uint64_t max_bytes = 0;  // stop at the first line end at or past this size (0: no limit)
  int players = 16;             // players on the server at once
  double kill_share = 1.0 / 3;  // share of kill lines among all lines
  double suspect_share = 0.01;  // share of shots with a value above the weapon's limits
  bool signed_tokens = false;   // "[hash:...]" on kill lines of dialects 3 and 4
  bool opening = true;          // a first round that holds every line kind once
  bool unknown_ammo = false;    // piercing keys that no shipped table holds
};

// "1000", "64K", "512M", "1G", "1GiB", "2.5G": binary multiples. nullopt when malformed.
std::optional<std::uint64_t> ParseSize(std::string_view text);
std::optional<Encoding> ParseEncoding(std::string_view text);
std::optional<LineEnd> ParseLineEnd(std::string_view text);
std::optional<Edition> ParseEdition(std::string_view text);
// "3", "1,3", "1-5": dialect numbers 1 to 5. nullopt when malformed or out of range.
std::optional<std::vector<int>> ParseDialects(std::string_view text);

int BuildOf(Edition edition);

}  // namespace genlog
