// vigilog-cli chart end to end: the pictures of a player in a folder, their
// list in text and JSON, and a player without shots refused; the web report
// carries the same charts inside the page.
#include <nlohmann/json.hpp>

#include "support/cli_test.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

class CliChartTest : public testing::CliTest {};
using testing::ReadBytes;
namespace fs = std::filesystem;

std::string ServerLog() {
  return Utf8ToCp1251(
      "'xrCore' build 3795\r\n"
      "Raven killed by Wolf from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
      "HIM=1.00\r\n"
      "Raven killed by Wolf from mp_wpn_bm16 HT=3 BT=1 HIT=0.55 AP=0.10 "
      "HIM=1.00\r\n"
      "Wolf killed by Raven from mp_wpn_bm16 HT=3 BT=1 HIT=0.50 AP=0.10 "
      "HIM=2.00\r\n");
}

TEST_F(CliChartTest, WritesPngAndSvgPicturesAndListsThem) {
  Write("config/SCSu.su", "[mp_wpn_bm16]\r\n0.10=0.5; 0.60\r\n");
  const auto log = Write("server.log", ServerLog());
  const fs::path out = dir_ / "charts" / "wolf";  // made as needed
  auto r = Cli({"chart", log.string(), "Wolf", "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> names = {
      "00_time_line.png", "00_time_line.svg",
      "01_mp_wpn_bm16_0.10_hit_power.png", "01_mp_wpn_bm16_0.10_hit_power.svg",
      "01_mp_wpn_bm16_0.10_hit_impulse.png",
      "01_mp_wpn_bm16_0.10_hit_impulse.svg"};
  std::string expected;
  for (const std::string& n : names) expected += (out / n).string() + "\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_TRUE(ReadBytes(out / names[0]).starts_with("\x89PNG\r\n\x1a\n"));
  const std::string svg = ReadBytes(out / names[3]);
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg;
  // The limit the table colours by, and one of two shots above it.
  EXPECT_NE(svg.find("предел 0.60"), std::string::npos) << svg;
  EXPECT_NE(svg.find("выше предела 50.0 %"), std::string::npos) << svg;

  r = Cli({"--json", "chart", log.string(), "Wolf", "-o", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  ASSERT_EQ(doc["files"].size(), names.size());
  EXPECT_EQ(doc["files"][2], (out / names[2]).string());
}

TEST_F(CliChartTest, PlayerWithoutShotsIsRefused) {
  const auto log = Write("server.log", ServerLog());
  const auto r = Cli({"chart", log.string(), "Nobody", "-o",
                      (dir_ / "none").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("нет выстрелов"), std::string::npos) << r.err;
}

TEST_F(CliChartTest, WebReportHoldsTheChartsInsideThePage) {
  const auto log = Write("server.log", ServerLog());
  auto r = Cli({"report", log.string(), "Wolf", "--format", "html", "-o",
                (dir_ / "wolf.html").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string page = Cp1251ToUtf8(ReadBytes(dir_ / "wolf.html"));
  std::size_t images = 0;
  for (std::size_t at = page.find("<img src=\"data:image/svg+xml;base64,");
       at != std::string::npos;
       at = page.find("<img src=\"data:image/svg+xml;base64,", at + 1))
    ++images;
  EXPECT_EQ(images, 3u);  // the time line and the two histograms
  // The table's page has none.
  r = Cli({"report", log.string(), "---- ВСЕ ИГРОКИ ----", "--format", "html",
           "-o", (dir_ / "all.html").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(dir_ / "all.html").find("<img"), std::string::npos);
}

}  // namespace
}  // namespace vigilog
