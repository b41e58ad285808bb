// vigilog-cli table LOG (--player NICK | --all) [--mode killer|killed|all]
// [--hints]: the FragTable with every mark of the settings in force.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "shots/build_frag_table.h"
#include "shots/row_hint.h"
#include "tables/table_store.h"

namespace vigilog::cli {
namespace {

struct TableArgs {
  std::string log;
  std::string player;
  bool all = false;
  std::string mode = "killer";
  bool hints = false;
};

// "#RRGGBB", or null for the grid's default.
nlohmann::ordered_json ColourJson(Colour c) {
  if (c == kDefaultColour) return nullptr;
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", Red(c), Green(c), Blue(c));
  return std::string(text);
}

nlohmann::ordered_json CellsJson(const FragTable& t, std::size_t row) {
  nlohmann::ordered_json cells = nlohmann::ordered_json::array();
  for (std::size_t c = 0; c < t.columns; ++c) {
    nlohmann::ordered_json item;
    item["text"] = std::string(t.text(row, c));
    item["fg"] = ColourJson(t.fg(row, c));
    item["bg"] = ColourJson(t.bg(row, c));
    cells.push_back(std::move(item));
  }
  return cells;
}

int RunTable(const TableArgs& args, const CommonOptions& common) {
  const Options options = ReadCliOptions(common);
  const std::optional<LoadResult> loaded = LoadLog(args.log, common, options);
  if (!loaded) return kExitRefused;
  const ParsedLog& log = loaded->log;

  const std::shared_ptr<const WeaponTableFile> table =
      OpenWeaponTable(common, log.game_build);

  const std::string nick = args.all ? std::string(kAllPlayers) : args.player;
  const FragTable t =
      BuildFragTable(log, nick, FragModeOf(args.mode), options, table.get());

  if (common.json) {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    for (std::size_t r = 0; r < t.rows(); ++r) {
      if (args.hints) {
        nlohmann::ordered_json row;
        row["cells"] = CellsJson(t, r);
        row["hint"] = RowHint(t, r, log.game_build, table.get());
        rows.push_back(std::move(row));
      } else {
        rows.push_back(CellsJson(t, r));
      }
    }
    nlohmann::ordered_json doc;
    doc["nick"] = t.nick;
    doc["columns"] = t.columns;
    doc["rows"] = std::move(rows);
    PrintJson(doc);
    return kExitOk;
  }
  std::string out;
  for (std::size_t r = 0; r < t.rows(); ++r) {
    for (std::size_t c = 0; c < t.columns; ++c) {
      if (c > 0) out += '\t';
      out += TextValue(t.text(r, c));
    }
    if (args.hints) {
      out += '\t';
      out += TextValue(RowHint(t, r, log.game_build, table.get()));
    }
    out += '\n';
    if (out.size() > (1u << 20)) {
      std::cout << out;
      out.clear();
    }
  }
  std::cout << out;
  return kExitOk;
}

}  // namespace

void AddTableCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "table", "the shot table of a player or of all players");
  auto args = std::make_shared<TableArgs>();
  cmd->add_option("LOG", args->log, "server log (.log or .txt)")->required();
  auto* player =
      cmd->add_option("--player", args->player, "the player's nick, exactly");
  auto* all = cmd->add_flag("--all", args->all,
                            "every shot (\"---- ВСЕ ИГРОКИ ----\")");
  player->excludes(all);
  cmd->add_option("--mode", args->mode, "killer (default), killed or all")
      ->check(CLI::IsMember({"killer", "killed", "all"}));
  cmd->add_flag("--hints", args->hints, "the hint of every row");
  cmd->callback([&common, &exit_code, args, player] {
    if (!args->all && player->count() == 0)
      throw CLI::ValidationError("table", "give --player NICK or --all");
    RunCommand(exit_code, [&] { return RunTable(*args, common); });
  });
}

}  // namespace vigilog::cli
