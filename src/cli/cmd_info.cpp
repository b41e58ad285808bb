// vigilog-cli info LOG...: the loading pass and what it settled, per log.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"

namespace vigilog::cli {
namespace {

// Gathers what the load settled for one log. Text mode prints from this same object, so both modes
// show the same values.
nlohmann::ordered_json InfoJson(const std::string& path, const LoadResult& r) {
  const ParsedLog& log = r.log;
  nlohmann::ordered_json players = nlohmann::ordered_json::array();
  // PlayerNames is shown only when the log has a controller's kill lines.
  if (log.kill_format != 0) {
    // The nicks are views into the log, so they are copied into strings for the JSON.
    for (std::string_view nick : log.player_names)
      players.push_back(std::string(nick));
  }
  return {
      {"path", path},
      {"game_build", log.game_build},
      {"edition", r.edition_text},
      {"kill_format", log.kill_format},
      {"signed", log.signed_log},
      {"signature_date", log.signature_date},
      {"counts",
       {{"kill", log.kill_lines.size()},
        {"session", log.session_lines.size()},
        {"chat", log.chat_lines.size()},
        {"ban", log.ban_lines.size()},
        {"special", log.special_kill_lines.size()}}},
      {"players", std::move(players)},
  };
}

// Reads each field back from InfoJson's object. The edition is printed without TextValue.
void PrintInfoText(const nlohmann::ordered_json& info) {
  std::cout << "path: " << TextValue(info["path"].get<std::string>()) << '\n'
            << "edition: " << info["edition"].get<std::string>() << '\n'
            << "game_build: " << info["game_build"].get<int>() << '\n'
            << "kill_format: " << info["kill_format"].get<int>() << '\n'
            << "signed: " << (info["signed"].get<bool>() ? "yes" : "no") << '\n'
            << "signature_date: "
            << TextValue(info["signature_date"].get<std::string>()) << '\n';
  const auto& c = info["counts"];
  std::cout << "counts: kill " << c["kill"].get<std::size_t>() << ", session "
            << c["session"].get<std::size_t>() << ", chat "
            << c["chat"].get<std::size_t>() << ", ban "
            << c["ban"].get<std::size_t>() << ", special "
            << c["special"].get<std::size_t>() << '\n';
  std::cout << "players: " << info["players"].size() << '\n';
  for (const auto& nick : info["players"])
    std::cout << "  " << TextValue(nick.get<std::string>()) << '\n';
}

}  // namespace

void AddInfoCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "info", "the loading pass and what it settled, per log");
  auto logs = std::make_shared<std::vector<std::string>>();
  cmd->add_option("LOG", *logs, "server log (.log or .txt)")->required();
  cmd->callback([&common, &exit_code, logs] {
    RunCommand(exit_code, [&]() -> int {
      const Options options = ReadCliOptions(common);
      // Stays kExitOk unless some log fails to load. A failure does not stop the remaining logs.
      int status = kExitOk;
      nlohmann::ordered_json all = nlohmann::ordered_json::array();
      int printed = 0;
      for (const std::string& path : *logs) {
        const std::optional<LoadResult> r = LoadLog(path, common, options);
        if (!r) {
          status = kExitRefused;
          continue;
        }
        nlohmann::ordered_json info = InfoJson(path, *r);
        if (common.json) {
          all.push_back(std::move(info));
        } else {
          // printed counts only the logs shown, so a failed first log adds no blank line.
          if (printed++ > 0) std::cout << '\n';  // a blank line between logs
          PrintInfoText(info);
        }
      }
      if (common.json) {
        // A single LOG prints one object rather than an array, and nothing at all if it failed to
        // load. With several logs, the failed ones are simply missing from the array.
        if (logs->size() == 1) {
          if (!all.empty()) PrintJson(all[0]);
        } else {
          PrintJson(all);
        }
      }
      return status;
    });
  });
}

}  // namespace vigilog::cli
