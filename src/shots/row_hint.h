// The hint of a FragTable row: the limits of the weapon and ammunition the
// shot was judged against, or why it cannot be judged.
#pragma once

#include <cstddef>
#include <string>

#include "shots/frag_table.h"
#include "tables/weapon_table.h"

namespace vigilog {

// The hint text of `row` ("\r" is the line break the hint window shows).
// Empty for a (game build, dialect) pair outside the assessment map and for a
// table of at most two columns. `table` is the weapon table of the log's
// edition, read anew by the caller for every hint; nullptr reads as empty.
std::string RowHint(const FragTable& frag, std::size_t row, int game_build,
                    const WeaponTableFile* table);

}  // namespace vigilog
