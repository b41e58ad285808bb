// Per-edition weapon facts the generator draws shots from, so that generated
// weapon names and armour-piercing values find their rows in the weapon tables.
#pragma once

#include <span>

namespace genlog {

enum class Edition { kNone, kSoc, kCs, kCop };

enum class WeaponKind { kBullet, kShotgun, kKnife, kGrenade };

struct AmmoFact {
  const char* ammo;
  const char* k_ap;      // as a log writes it: two decimals
  double hit_limit;      // highest hit power a shot of this ammunition reaches
  double impulse_limit;  // highest hit impulse
};

struct WeaponFact {
  const char* section;
  WeaponKind kind;
  int first_ammo;
  int ammo_count;
};

struct EditionFacts {
  std::span<const WeaponFact> weapons;
  std::span<const AmmoFact> ammo;
};

// A log without an edition still needs weapons: it gets the Clear Sky ones.
EditionFacts FactsOf(Edition edition);

}  // namespace genlog
