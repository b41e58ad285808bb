// vigilog-cli report LOG NICK --format html|doc|txt -o FILE: the save
// command's writers over the FragTable of NICK and the player data of its
// dossier.
#include <iostream>
#include <memory>
#include <string>

#include "charts/pictures.h"
#include "charts/shot_index.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "output/report_name.h"
#include "output/report_writers.h"
#include "players/dossier.h"
#include "shots/build_frag_table.h"
#include "tables/table_store.h"

namespace vigilog::cli {
namespace {

// Held in a shared_ptr by AddReportCommand, so the parsed values stay alive until the callback
// runs after parsing.
struct ReportArgs {
  std::string log_path;
  std::string nick;
  std::string format;
  std::string file;
  // Frag mode used when --mode is absent; the check below admits only killer, killed and all.
  std::string mode = "killer";
};

}  // namespace

void AddReportCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd =
      app.add_subcommand("report", "write the report of a player's shot table");
  auto args = std::make_shared<ReportArgs>();
  cmd->add_option("LOG", args->log_path, "server log (.log or .txt)")
      ->required();
  cmd->add_option("NICK", args->nick,
                  "the player's nick, or \"---- ВСЕ ИГРОКИ ----\"")
      ->required();
  // CLI11 rejects any format other than the three writers handled below, so the final else branch
  // is always the txt case.
  cmd->add_option("--format", args->format, "report type")
      ->required()
      ->check(CLI::IsMember({"html", "doc", "txt"}));
  cmd->add_option("-o", args->file, "report file (its extension is ensured)")
      ->required();
  cmd->add_option("--mode", args->mode, "frag mode (default killer)")
      ->check(CLI::IsMember({"killer", "killed", "all"}));
  cmd->callback([&common, &exit_code, args] {
    RunCommand(exit_code, [&]() -> int {
      // LoadLog returning nothing means the log was refused and its reason already reported, so
      // the command only sets the exit code.
      const Options options = ReadCliOptions(common);
      const std::optional<LoadResult> r =
          LoadLog(args->log_path, common, options);
      if (!r) return kExitRefused;
      const ParsedLog& log = r->log;

      const std::shared_ptr<const WeaponTableFile> weapons =
          OpenWeaponTable(common, log.game_build);
      // The FragTable is built once and is shared by the content, the charts and every writer.
      const FragTable table = BuildFragTable(
          log, args->nick, FragModeOf(args->mode), options, weapons.get());

      // The player-data box holds the dossier's identity text; selecting the
      // all-players entry empties it.
      ReportContent content{args->nick, &table, {}, {}};
      // For one player, the identity text of the dossier fills the player-data box.
      if (args->nick != kAllPlayers)
        content.player_data = IdentityText(log, args->nick);
      // The web page shows the player's charts below the table.
      if (args->format == "html" && args->nick != kAllPlayers) {
        // Charts are built only for the web report of a single player; the shot index comes from a
        // chart snapshot of the same log and weapon table.
        const std::optional<charts::ShotIndex> index = charts::BuildShotIndex(
            charts::SnapshotForCharts(log), weapons.get());
        content.chart_images = charts::PictureDataAddresses(
            charts::ChartsForPlayer(*index, args->nick, options),
            {options.color2, options.color3});
      }

      std::string written;
      std::string error;
      bool ok = false;
      // The Word writer reports the path it actually wrote through `written`; for html and txt the
      // path gets its extension from ReportPathForType before writing.
      if (args->format == "doc") {
        ok = WriteWordReport(args->file, content, &written, &error);
      } else if (args->format == "html") {
        written = ReportPathForType(args->file, ReportType::kHtml);
        ok = WriteHtmlReport(written, content, &error);
      } else {
        written = ReportPathForType(args->file, ReportType::kText);
        ok = WriteTextReport(written, content, &error);
      }
      // A failed write names the path that was tried, which already carries the ensured extension.
      if (!ok) {
        PrintError(written + ": " + error);
        return kExitRefused;
      }
      if (common.json) {
        PrintJson(nlohmann::json{{"path", written}});
      } else {
        std::cout << TextValue(written) << '\n';
      }
      return kExitOk;
    });
  });
}

}  // namespace vigilog::cli
