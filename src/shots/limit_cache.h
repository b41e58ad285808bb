// The two limits of a (weapon, AP key) pair, looked up once per pair and
// kept for the rest of one table build or scan: a log names few pairs, and
// a pair seen again costs one hash of a short key instead of two table
// lookups. One cache per thread; the table it reads is immutable.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tables/weapon_table.h"

namespace vigilog::shots {

struct PairLimits {
  std::string hit_power;  // the texts as the table holds them
  std::string hit_impulse;
  bool hit_power_empty;  // empty after the reduction
  bool hit_impulse_empty;
  std::optional<double> hit_power_max;  // EffectiveLimit: nullopt for no number
  std::optional<double> hit_impulse_max;
};

class LimitCache {
 public:
  // `table` may be null (an empty table); `def` is the caller's default.
  LimitCache(const WeaponTableFile* table, std::string_view def)
      : table_(table), def_(def) {}

  const PairLimits& Get(std::string_view weapon, std::string_view ap_key) {
    key_.assign(weapon);
    key_.push_back('\n');  // no weapon name or AP key holds a line break
    key_.append(ap_key);
    auto it = cache_.find(key_);
    if (it != cache_.end()) return it->second;
    PairLimits limits;
    limits.hit_power =
        table_ ? table_->HitPowerLimit(weapon, ap_key, def_) : def_;
    limits.hit_impulse =
        table_ ? table_->HitImpulseLimit(weapon, ap_key, def_) : def_;
    limits.hit_power_empty = ReduceLimitText(limits.hit_power).empty();
    limits.hit_impulse_empty = ReduceLimitText(limits.hit_impulse).empty();
    limits.hit_power_max = EffectiveLimit(limits.hit_power);
    limits.hit_impulse_max = EffectiveLimit(limits.hit_impulse);
    return cache_.emplace(key_, std::move(limits)).first->second;
  }

 private:
  const WeaponTableFile* table_;
  std::string def_;
  std::string key_;
  std::unordered_map<std::string, PairLimits> cache_;
};

}  // namespace vigilog::shots
