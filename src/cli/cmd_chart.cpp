// vigilog-cli chart LOG NICK -o DIR: the hit-distribution pictures of a
// player (the time line, and per weapon and ammunition the HitPower and
// HitImpulse histograms) as PNG and SVG files for scripts.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "charts/pictures.h"
#include "charts/png_writer.h"
#include "charts/shot_index.h"
#include "charts/svg_writer.h"
#include "cli/commands.h"
#include "cli/common.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace vigilog::cli {
namespace {

struct ChartArgs {
  std::string log_path;
  std::string nick;
  std::string dir;
};

// Loads the log, builds the shot index and the player's charts, then writes each picture as PNG
// and SVG into the folder. It then lists the paths it wrote.
int RunChart(const ChartArgs& args, const CommonOptions& common) {
  const Options options = ReadCliOptions(common);
  const std::optional<LoadResult> r = LoadLog(args.log_path, common, options);
  if (!r) return kExitRefused;
  const ParsedLog& log = r->log;
  const std::shared_ptr<const WeaponTableFile> weapons =
      OpenWeaponTable(common, log.game_build);
  // A default stop token never reports a stop, so the build here always returns an index. A null
  // weapons table counts as an empty one.
  const std::optional<charts::ShotIndex> index =
      charts::BuildShotIndex(charts::SnapshotForCharts(log), weapons.get());
  const charts::PlayerCharts player =
      charts::ChartsForPlayer(*index, args.nick, options);
  // A player with no pairs gets no pictures, and the command is refused.
  if (player.pairs.empty()) {
    PrintError(args.nick + ": нет выстрелов");
    return kExitRefused;
  }

  const std::filesystem::path dir = PathFromUtf8(args.dir);
  std::error_code ec;
  // create_directories leaves ec clear when the folder already exists.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    PrintError(args.dir + ": " + ec.message());
    return kExitRefused;
  }
  const charts::ChartColours colours{options.color2, options.color3};
  std::vector<std::string> files;
  for (const charts::Picture& picture :
       charts::PlayerPictures(player, colours)) {
    const std::string png = charts::EncodePng(charts::Rasterise(picture.scene));
    const std::string svg = charts::SceneToSvg(picture.scene);
    // Each picture is written as PNG and then SVG under the same base name.
    for (const auto& [extension, bytes] :
         {std::pair<const char*, const std::string*>{".png", &png},
          {".svg", &svg}}) {
      const std::filesystem::path path =
          dir / PathFromUtf8(picture.name + extension);
      std::string error;
      const std::string shown = PathToUtf8(path);
      // The first failed write ends the command; files written before it remain.
      if (!ReplaceFileAtomically(path, *bytes, &error)) {
        PrintError(shown + ": " + error);
        return kExitRefused;
      }
      files.push_back(shown);
    }
  }
  // JSON output gives {"files": [...]}; text output gives one path per line.
  if (common.json) {
    PrintJson(nlohmann::ordered_json{{"files", files}});
  } else {
    std::string out;
    for (const std::string& f : files) out += TextValue(f) + '\n';
    std::cout << out;
  }
  return kExitOk;
}

}  // namespace

void AddChartCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "chart", "write a player's hit-distribution pictures (PNG and SVG)");
  // The arguments live in a shared_ptr that the callback keeps, so the bound options stay valid
  // after this function returns. common and exit_code are captured by reference and must outlive
  // the parse.
  auto args = std::make_shared<ChartArgs>();
  cmd->add_option("LOG", args->log_path, "server log (.log or .txt)")
      ->required();
  cmd->add_option("NICK", args->nick, "the player's nick")->required();
  cmd->add_option("-o", args->dir, "folder of the pictures (made if missing)")
      ->required();
  cmd->callback([&common, &exit_code, args] {
    RunCommand(exit_code, [&] { return RunChart(*args, common); });
  });
}

}  // namespace vigilog::cli
