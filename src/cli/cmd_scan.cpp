// vigilog-cli scan LOG: the suspicious-player scan over all shots, whatever
// hlhit and hlhim say (the desktop program only decides whether to start it).
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/json_text.h"
#include "shots/check_players.h"
#include "tables/table_store.h"

namespace vigilog::cli {
namespace {

constexpr std::size_t kOutputBlock = std::size_t{1} << 20;

int RunScan(const std::string& path, const CommonOptions& common) {
  const Options options = ReadCliOptions(common);
  const std::optional<LoadResult> loaded = LoadLog(path, common, options);
  if (!loaded) return kExitRefused;
  const ParsedLog& log = loaded->log;

  TableStore store(ResolveConfigDir(common));
  const HitImpulseListSource hims(options.hims);
  const ScanResult result = CheckPlayers(
      SnapshotForScan(log, 0),
      [&store](Edition e) { return WarnIfUnreadable(store.Get(e), e); }, hims);

  switch (result.status) {
    case ScanStatus::kCompleted:
    case ScanStatus::kStopped:
      break;
    case ScanStatus::kNoTable:
      PrintError(path + ": для сборки " + std::to_string(log.game_build) +
                 " нет таблицы оружия, выстрелы не проверены");
      break;
    case ScanStatus::kFailed:
      PrintError(path + ": " + result.error);
      return kExitRefused;
  }
  if (result.skipped_shots > 0) {
    PrintError(
        path + ": " + std::to_string(result.skipped_shots) +
        " выстрел(ов) не проверено: значение или предел в таблице не число");
  }

  // Output goes out a block at a time: millions of marks make a text of
  // hundreds of megabytes.
  std::string out;
  auto flush_if_full = [&out] {
    if (out.size() < kOutputBlock) return;
    std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
    out.clear();
  };
  if (!common.json) {
    for (const std::string_view mark : result.marks) {
      AppendTextValue(mark, out);
      out += '\n';
      flush_if_full();
    }
    std::cout << out;
    return kExitOk;
  }
  // Counts per non-empty nick, in the order the nicks first appear.
  struct Counts {
    std::string_view nick;
    int killer = 0, killed = 0, hims = 0;
  };
  std::vector<Counts> counts;
  std::unordered_map<std::string_view, std::size_t> index;
  for (const std::string_view m : result.marks) {
    const std::size_t eq = m.find('=');
    const std::string_view word = m.substr(0, eq);
    const std::string_view nick = m.substr(eq + 1);
    if (nick.empty()) continue;
    const auto [it, added] = index.try_emplace(nick, counts.size());
    if (added) counts.push_back({nick});
    Counts& c = counts[it->second];
    ++(word == "killer" ? c.killer : word == "killed" ? c.killed : c.hims);
  }
  nlohmann::ordered_json players = nlohmann::ordered_json::object();
  for (const Counts& c : counts) {
    players[std::string(c.nick)] = {
        {"killer", c.killer}, {"killed", c.killed}, {"hims", c.hims}};
  }
  // The document as PrintJson writes it, with the marks (millions on a
  // modded server) written straight into the text instead of into a JSON
  // value each first.
  out += "{\n  \"marks\": ";
  if (result.marks.empty()) {
    out += "[]";
  } else {
    out += "[\n";
    bool first = true;
    for (const std::string_view mark : result.marks) {
      if (!first) out += ",\n";
      first = false;
      out += "    ";
      AppendJsonString(mark, out);
      flush_if_full();
    }
    out += "\n  ]";
  }
  out += ",\n  \"players\": ";
  // One level deeper than its own dump: every line after the first moves
  // two places right (a JSON text holds no line break inside a string).
  const std::string players_text =
      players.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  for (const char c : players_text) {
    out += c;
    if (c == '\n') out += "  ";
  }
  out += ",\n  \"skipped_shots\": ";
  out += std::to_string(result.skipped_shots);
  out += "\n}\n";
  std::cout << out;
  return kExitOk;
}

}  // namespace

void AddScanCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd =
      app.add_subcommand("scan", "the suspicious-player scan over all shots");
  auto path = std::make_shared<std::string>();
  cmd->add_option("LOG", *path, "server log (.log or .txt)")->required();
  cmd->callback([&common, &exit_code, path] {
    RunCommand(exit_code, [&] { return RunScan(*path, common); });
  });
}

}  // namespace vigilog::cli
