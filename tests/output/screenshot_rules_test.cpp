// Screenshot file name, folder and imprint lines.
#include "output/screenshot_rules.h"

#include <gtest/gtest.h>

namespace vigilog {
namespace {

namespace fs = std::filesystem;

TEST(ScreenshotTest, FileNameReplacesForbiddenCharacters) {
  EXPECT_EQ(ScreenshotFileName("Wolf_77"), "Wolf_77_screen.png");
  EXPECT_EQ(ScreenshotFileName("a/b"), "a_b_screen.png");
  EXPECT_EQ(ScreenshotFileName("..\\..\\x:y*?\"<>|\t"),
            ".._.._x_y________screen.png");
  EXPECT_EQ(ScreenshotFileName("---- ВСЕ ИГРОКИ ----"),
            "---- ВСЕ ИГРОКИ ----_screen.png");
}

TEST(ScreenshotTest, TargetFolder) {
  Options o;
  o.scrtolog = true;
  ScreenshotTarget t = ScreenshotTargetFor(o, "/logs/server.log", "a/b");
  EXPECT_EQ(t.folder, fs::path("/logs"));
  EXPECT_EQ(t.file, fs::path("/logs/a_b_screen.png"));
  EXPECT_FALSE(t.create_folder);

  o.scrtolog = false;
  o.scrtofold = true;
  o.folderscr = "/shots";
  t = ScreenshotTargetFor(o, "/logs/server.log", "Raven");
  EXPECT_EQ(t.file, fs::path("/shots/Raven_screen.png"));
  EXPECT_TRUE(t.create_folder);

  // An empty chosen folder would name the root: the log's folder serves.
  o.folderscr.clear();
  t = ScreenshotTargetFor(o, "/logs/server.log", "Raven");
  EXPECT_EQ(t.file, fs::path("/logs/Raven_screen.png"));
  EXPECT_FALSE(t.create_folder);
}

TEST(ScreenshotTest, ImprintLines) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(ImprintLines({"(name: Raven), (session id: 51), (hash: abc), (ip: "
                          "10.0.0.5), (ping: 45)"}),
            Lines{"(name: Raven), (hash: abc), (ip: 10.0.0.5), (ping: 45)"});
  // Pings 45, 47, 45 of one player: one line.
  EXPECT_EQ(ImprintLines(
                {"(name: Raven), (session id: 51), (hash: abc), (ping: 45)",
                 "(name: Raven), (session id: 51), (hash: abc), (ping: 47)",
                 "(name: Raven), (session id: 51), (hash: abc), (ping: 45)"}),
            Lines{"(name: Raven), (hash: abc), (ping: 45)"});
  // No "(ping:": empty prefix, equal to the first previous one, so nothing.
  EXPECT_TRUE(ImprintLines({"Игрок не попал в listplayers"}).empty());
  // A line without "(ping:" prints after one that had it; the id of an
  // earlier line is still cut from a later line that holds it.
  EXPECT_EQ(ImprintLines({"(name: Raven), (player session id: 7), (ping: 45)",
                          "Client Raven (player session id: 7)  banned"}),
            (Lines{"(name: Raven), (ping: 45)", "Client Raven banned"}));
}

}  // namespace
}  // namespace vigilog
