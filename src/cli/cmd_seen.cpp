// vigilog-cli seen NICK|--hash H|--ip A: every nick, hash and IP linked to it
// across the indexed logs.
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/common.h"
#include "cli/index_path.h"
#include "index/index_error.h"
#include "index/index_store.h"
#include "index/seen.h"
#include "platform/paths.h"
#include "players/dossier.h"
#include "players/identity_matches.h"

namespace vigilog::cli {
namespace {

// A line number, or null where the log has none for the row.
nlohmann::ordered_json LineJson(std::uint64_t line) {
  // A line number of 0 means the log has no line for the row, and it becomes JSON null.
  if (line == 0) return nullptr;
  return line;
}

// Builds the JSON answer: the query echoed back, then each found nick with its hashes, IPs and one
// entry per indexed log.
nlohmann::ordered_json SeenJson(const SeenQuery& q,
                                const std::vector<SeenNick>& nicks) {
  // Indexed by the integer value of SeenKind, so the order must stay nick, hash, ip.
  static constexpr const char* kKinds[] = {"nick", "hash", "ip"};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const SeenNick& n : nicks) {
    nlohmann::ordered_json logs = nlohmann::ordered_json::array();
    for (const SeenLog& l : n.logs) {
      logs.push_back({{"path", l.path},
                      {"first_seen", LineJson(l.first_line)},
                      {"last_seen", LineJson(l.last_line)},
                      {"modified", LocalDateText(l.modified)},
                      {"sessions", l.sessions},
                      {"kills", l.kills},
                      {"deaths", l.deaths},
                      {"bans", l.bans}});
    }
    list.push_back({{"nick", n.nick},
                    {"depth", n.depth},
                    {"hashes", n.hashes},
                    {"ips", n.ips},
                    {"logs", logs}});
  }
  // Top-level members: the value asked for, its kind, the depth used, and the list of nicks.
  return {{"query", q.value},
          {"kind", kKinds[static_cast<int>(q.kind)]},
          {"depth", q.depth},
          {"nicks", list}};
}

// Joins values with ", " after passing each through TextValue; an empty list gives kNoData, so
// ["a","b"] becomes "a, b" and [] becomes the no-data text.
std::string Joined(const std::vector<std::string>& values) {
  if (values.empty()) return std::string(kNoData);
  std::string out;
  for (const std::string& v : values) {
    if (!out.empty()) out += ", ";
    out += TextValue(v);
  }
  return out;
}

// Text form: one block per nick, with its hashes, its IPs, then one line per log.
void PrintSeenText(const std::vector<SeenNick>& nicks) {
  if (nicks.empty()) {
    std::cout << kNoMatches << '\n';
    return;
  }
  for (const SeenNick& n : nicks) {
    std::cout << TextValue(n.nick);
    // Only nicks with a depth above zero get the link note showing their depth.
    if (n.depth > 0) std::cout << " (связь: " << n.depth << ')';
    std::cout << '\n'
              << "  Хэши: " << Joined(n.hashes) << '\n'
              << "  IP: " << Joined(n.ips) << '\n';
    for (const SeenLog& l : n.logs) {
      std::cout << "  " << LocalDateText(l.modified) << "  "
                << TextValue(l.path);
      // The line range is printed only when first_line is non-zero, the same rule LineJson uses to
      // write null.
      if (l.first_line > 0) {
        std::cout << " (строки " << l.first_line << "–" << l.last_line << ')';
      }
      std::cout << ", сессий: " << l.sessions << ", убийств: " << l.kills
                << ", смертей: " << l.deaths << ", банов: " << l.bans << '\n';
    }
  }
}

}  // namespace

void AddSeenCommand(CLI::App& app, CommonOptions& common, int& exit_code) {
  auto* cmd = app.add_subcommand(
      "seen",
      "every nick, hash and IP linked to a nick, hash or IP across the "
      "indexed logs (whole values, as the dossier matches them)");
  // Each value is held in a shared_ptr, so the callback owns its copy after AddSeenCommand
  // returns.
  auto nick = std::make_shared<std::string>();
  auto hash = std::make_shared<std::string>();
  auto ip = std::make_shared<std::string>();
  auto db = std::make_shared<std::string>();
  auto depth = std::make_shared<int>(1);
  auto* nick_opt = cmd->add_option("NICK", *nick, "the player's nick");
  auto* hash_opt = cmd->add_option("--hash", *hash, "a hash instead of a nick");
  auto* ip_opt = cmd->add_option("--ip", *ip, "an IP address instead of a nick");
  // Nick, hash and IP are mutually exclusive, so CLI11 refuses any two of them before the callback
  // runs.
  nick_opt->excludes(hash_opt)->excludes(ip_opt);
  hash_opt->excludes(ip_opt);
  cmd->add_option("--db", *db,
                  "index file (default: vigilog-index.sqlite in the "
                  "configuration folder)");
  // Depth must be zero or more; 1 is the default.
  cmd->add_option("--depth", *depth,
                  "steps through shared hashes and IPs (default 1)")
      ->check(CLI::NonNegativeNumber);
  cmd->callback([&common, &exit_code, cmd, nick_opt, hash_opt, ip_opt, nick,
                 hash, ip, db, depth] {
    RunCommand(exit_code, [&]() -> int {
      SeenQuery q;
      q.depth = *depth;
      // At most one of the three options can be set. A nick leaves q.kind at its default value.
      if (hash_opt->count() > 0) {
        q.kind = SeenKind::kHash;
        q.value = *hash;
      } else if (ip_opt->count() > 0) {
        q.kind = SeenKind::kIp;
        q.value = *ip;
      } else if (nick_opt->count() > 0) {
        q.value = *nick;
      } else {
        PrintError("seen: укажите ник, --hash или --ip");
        std::cerr << cmd->help();
        return kExitUsage;
      }
      const std::filesystem::path path = IndexDbPath(common, *db);
      std::vector<SeenNick> found;
      try {
        // The index is opened for reading only. A missing index file gets a hint naming the index
        // command that creates it; any other index error is printed as it stands.
        IndexStore store(path, IndexStore::Mode::kRead);
        found = FindSeen(store, q);
      } catch (const IndexError& e) {
        if (e.kind() == IndexErrorKind::kMissing) {
          PrintError(std::string(e.what()) +
                     ". Создайте его: vigilog-cli index ПАПКА_ЛОГОВ");
        } else {
          PrintError(e.what());
        }
        return kExitRefused;
      }
      if (common.json) {
        PrintJson(SeenJson(q, found));
      } else {
        PrintSeenText(found);
      }
      return kExitOk;
    });
  });
}

}  // namespace vigilog::cli
