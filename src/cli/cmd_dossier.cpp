// vigilog-cli dossier LOG NICK: BuildDossier and FindIdentityMatches.
#include <iostream>
#include <memory>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "players/dossier.h"
#include "players/identity_matches.h"

namespace vigilog::cli {
namespace {

// ordered_json keeps the keys in the order listed here.
nlohmann::ordered_json DossierJson(const PlayerDossier& d) {
  return {
      {"nick", d.nick},
      {"hash", d.hash},
      {"ip", d.ip},
      {"session_id", d.session_id},
      {"ping", d.ping},
      {"first_counter_caption", d.first_counter_caption},
      {"first_counter", d.first_counter},
      {"deaths", d.deaths},
      {"head_shots", d.head_shots},
      {"eye_shots", d.eye_shots},
      {"knife_kills", d.knife_kills},
      {"grenade_kills", d.grenade_kills},
      {"bleeding_deaths", d.bleeding_deaths},
      {"anomaly_deaths", d.anomaly_deaths},
      {"suicides", d.suicides},
      {"identity_text", d.identity_text},
      {"matches", d.matches},
  };
}

// The captions of the dossier page, one field a line, then the identity text
// and the match list as the page shows them.
void PrintDossierText(const PlayerDossier& d) {
  // Strings from the log go through TextValue. The counts and the first-counter caption are
  // printed as they are.
  std::cout << "Ник: " << TextValue(d.nick) << '\n'
            << "Хэш: " << TextValue(d.hash) << '\n'
            << "IP: " << TextValue(d.ip) << '\n'
            << "ID сессии: " << TextValue(d.session_id) << '\n'
            << "Пинг: " << TextValue(d.ping) << '\n'
            << d.first_counter_caption << ' ' << d.first_counter << '\n'
            << "Смертей: " << d.deaths << '\n'
            << "В голову: " << d.head_shots << '\n'
            << "В глаз: " << d.eye_shots << '\n'
            << "Ножом: " << d.knife_kills << '\n'
            << "Гранатой: " << d.grenade_kills << '\n'
            << "От потери крови: " << d.bleeding_deaths << '\n'
            << "От аномалий: " << d.anomaly_deaths << '\n'
            << "Самоубийств: " << d.suicides << '\n'
            << '\n'
            << "Данные игрока:\n";
  for (const std::string& line : d.identity_text)
    std::cout << "  " << TextValue(line) << '\n';
  std::cout << '\n' << "Совпадение хэша или IP с другими никами:\n";
  // The matches are printed as MatchListEntries formats them, one indented line each.
  for (const std::string& m : MatchListEntries(d.matches))
    std::cout << "  " << TextValue(m) << '\n';
}

}  // namespace

// Registers dossier. Both positional arguments are required and are held in shared_ptrs that the
// callback captures, so they outlive registration.
void AddDossierCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "dossier", "the dossier of a player and the nicks sharing a hash or IP");
  auto log_path = std::make_shared<std::string>();
  auto nick = std::make_shared<std::string>();
  cmd->add_option("LOG", *log_path, "server log (.log or .txt)")->required();
  cmd->add_option("NICK", *nick,
                  "the player's nick, as the player list shows it")
      ->required();
  cmd->callback([&common, &exit_code, log_path, nick] {
    RunCommand(exit_code, [&]() -> int {
      const Options options = ReadCliOptions(common);
      const std::optional<LoadResult> r = LoadLog(*log_path, common, options);
      // A failed load returns refused before any output.
      if (!r) return kExitRefused;
      // One dossier of a loaded log: a walk costs what building the index
      // would.
      const PlayerDossier d = BuildDossier(r->log, *nick);
      // JSON and text output carry the same fields of the one dossier.
      if (common.json) {
        PrintJson(DossierJson(d));
      } else {
        PrintDossierText(d);
      }
      return kExitOk;
    });
  });
}

}  // namespace vigilog::cli
