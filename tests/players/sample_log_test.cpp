// The dossier on the shipped sample log, through the real loading pass: for
// every entry of the player list the index gives the walk's dossier.
#include <gtest/gtest.h>

#include "log/open_file_log.h"
#include "players/dossier.h"
#include "players/player_index.h"

namespace vigilog {
namespace {

TEST(SampleLogTest, IndexAgreesWithWalkForEveryListedPlayer) {
  LoadRequest request;
  request.path = std::filesystem::path(VIGILOG_SOURCE_DIR) / "data" / "sample" /
                 "server.log";
  request.edition.showgame = false;
  LoadResult result = OpenFileLog(request);
  ASSERT_EQ(result.status, LoadStatus::kOk) << result.message;
  const ParsedLog& log = result.log;
  ASSERT_FALSE(log.player_names.empty());
  ASSERT_FALSE(log.session_lines.empty());
  PlayerIndex index(log);
  int with_identity = 0;
  for (std::string_view nick : log.player_names) {
    PlayerDossier w = BuildDossier(log, nick);
    PlayerDossier x = BuildDossier(log, index, nick);
    EXPECT_EQ(w.hash, x.hash) << nick;
    EXPECT_EQ(w.ip, x.ip) << nick;
    EXPECT_EQ(w.session_id, x.session_id) << nick;
    EXPECT_EQ(w.ping, x.ping) << nick;
    EXPECT_EQ(w.first_counter, x.first_counter) << nick;
    EXPECT_EQ(w.deaths, x.deaths) << nick;
    EXPECT_EQ(w.head_shots, x.head_shots) << nick;
    EXPECT_EQ(w.knife_kills, x.knife_kills) << nick;
    EXPECT_EQ(w.suicides, x.suicides) << nick;
    EXPECT_EQ(w.anomaly_deaths, x.anomaly_deaths) << nick;
    EXPECT_EQ(w.identity_text, x.identity_text) << nick;
    EXPECT_EQ(w.matches, x.matches) << nick;
    // Matches are entries of the player list, never the player.
    for (const std::string& m : w.matches) {
      EXPECT_NE(m, nick);
      EXPECT_NE(std::find(log.player_names.begin(), log.player_names.end(), m),
                log.player_names.end());
    }
    with_identity += w.hash != kNoData;
  }
  EXPECT_GT(with_identity, 0);
}

}  // namespace
}  // namespace vigilog
