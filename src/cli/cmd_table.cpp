// vigilog-cli table LOG (--player NICK | --all) [--mode killer|killed|all]
// [--hints]: the FragTable with every mark of the settings in force.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/json_text.h"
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
void AppendColour(Colour c, std::string& out) {
  if (c == kDefaultColour) {
    out += "null";
    return;
  }
  char text[10];
  std::snprintf(text, sizeof text, "\"#%02X%02X%02X\"", Red(c), Green(c),
                Blue(c));
  out += text;
}

// The cells of `row` as a JSON array that starts where `out` ends, on a line
// indented by `pad`.
void AppendCells(const FragTable& t, std::size_t row, std::size_t pad,
                 std::string& out) {
  if (t.columns == 0) {
    out += "[]";
    return;
  }
  // The start of a member's line: indent, name, colon.
  auto member = [&](std::string_view name) {
    out.append(pad + 4, ' ');
    out += '"';
    out += name;
    out += "\": ";
  };
  out += "[\n";
  for (std::size_t c = 0; c < t.columns; ++c) {
    if (c > 0) out += ",\n";
    out.append(pad + 2, ' ');
    out += "{\n";
    member("text");
    AppendJsonString(t.text(row, c), out);
    out += ",\n";
    member("fg");
    AppendColour(t.fg(row, c), out);
    out += ",\n";
    member("bg");
    AppendColour(t.bg(row, c), out);
    out += '\n';
    out.append(pad + 2, ' ');
    out += '}';
  }
  out += '\n';
  out.append(pad, ' ');
  out += ']';
}

// The table as one JSON document, written as it is made: byte for byte what
// dumping it as a document with an indent of 2 gives, without holding every
// cell as a JSON value first (gigabytes for all the shots of a big log).
void PrintTableJson(const FragTable& t, bool hints, int game_build,
                    const WeaponTableFile* table) {
  std::string out = "{\n  \"nick\": ";
  AppendJsonString(t.nick, out);
  out += ",\n  \"columns\": ";
  out += std::to_string(t.columns);
  out += ",\n  \"rows\": ";
  if (t.rows() == 0) {
    out += "[]";
  } else {
    out += "[\n";
    for (std::size_t r = 0; r < t.rows(); ++r) {
      if (r > 0) out += ",\n";
      if (hints) {
        out += "    {\n      \"cells\": ";
        AppendCells(t, r, 6, out);
        out += ",\n      \"hint\": ";
        AppendJsonString(RowHint(t, r, game_build, table), out);
        out += "\n    }";
      } else {
        out += "    ";
        AppendCells(t, r, 4, out);
      }
      if (out.size() > (1u << 20)) {
        std::cout << out;
        out.clear();
      }
    }
    out += "\n  ]";
  }
  out += "\n}\n";
  std::cout << out;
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
    PrintTableJson(t, args.hints, log.game_build, table.get());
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
