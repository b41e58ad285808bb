// BuildFragTable: the shot table of one player (or of "---- ВСЕ ИГРОКИ ----")
// in a FragMode, with the base colours and every mark the options ask for.
#pragma once

#include <string_view>

#include "log/parsed_log.h"
#include "settings/options.h"
#include "shots/frag_table.h"
#include "tables/weapon_table.h"

namespace vigilog {

// Builds the table for the list entry `nick` over the log's KillLines. The
// caller keeps `nick` as FragTableNick and SelectedNick. `table` is the
// weapon table of the log's edition (EditionForBuild(log.game_build));
// nullptr reads as an empty table, as a missing file does.
//
// In dialects 1 and 2 a line names only its shooter, so every mode there
// selects the player's own shots, as the killer mode does.
FragTable BuildFragTable(const ParsedLog& log, std::string_view nick,
                         FragMode mode, const Options& options,
                         const WeaponTableFile* table);

}  // namespace vigilog
