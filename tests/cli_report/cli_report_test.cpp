// vigilog-cli report end to end: the three writers on a loaded log, the
// extension rule, and files replaced only when the new one is complete.
#include <nlohmann/json.hpp>

#include "support/cli_test.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

// Adds nothing to CliTest; each test works in the fixture's dir_ through Write, Cli and ReadBytes.
class CliReportTest : public testing::CliTest {};
using testing::ReadBytes;
namespace fs = std::filesystem;

// The log is written in UTF-8 here and converted to CP1251, the code page the reports are read
// back in. It has a build line, one kill by Wolf<77> and one player line whose angle brackets test
// HTML escaping.
std::string ServerLog() {
  return Utf8ToCp1251(
      "'xrCore' build 3795\r\n"
      "Raven killed by Wolf<77> from mp_wpn_bm16 HT=3 BT=1 HIT=0.65 AP=0.10 "
      "HIM=1.00\r\n"
      "(name: Wolf<77>), (session id: 51), (hash: abcdef12), (ip: 1.2.3.4), "
      "(ping: 40)\r\n");
}

// A target without the extension gets it appended, so "wolf" becomes "wolf.html", and that final
// path is what the command prints on standard output.
TEST_F(CliReportTest, HtmlReportEnsuresItsExtension) {
  const auto log = Write("server.log", ServerLog());
  auto r = Cli({"report", log.string(), "Wolf<77>", "--format", "html", "-o",
                (dir_ / "wolf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, (dir_ / "wolf.html").string() + "\n");
  const std::string page = Cp1251ToUtf8(ReadBytes(dir_ / "wolf.html"));
  // The page declares windows-1251 and escapes the nick's brackets as entities.
  EXPECT_TRUE(
      page.starts_with("<meta http-equiv=\"Content-Type\" content=\"text/html; "
                       "charset=windows-1251\">\r\n"
                       "<font size=\"3\">Данные на игрока: </font><font "
                       "size=\"4\">Wolf&lt;77&gt;</font>\r\n"));
  // The player line of the log becomes the last row of the table.
  EXPECT_NE(
      page.find(
          "<tr><td>(name: Wolf&lt;77&gt;), (session id: 51), (hash: abcdef12), "
          "(ip: 1.2.3.4), (ping: 40)</td></tr>\r\n</table>\r\n"),
      std::string::npos);
  // A name that holds the extension anywhere keeps it as it is.
  r = Cli({"report", log.string(), "Wolf<77>", "--format", "html", "-o",
           (dir_ / "a.html.b").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "a.html.b"));
}

TEST_F(CliReportTest, TextAndDocumentReports) {
  const auto log = Write("server.log", ServerLog());
  // "wolf.html" holds no ".txt", so the text report goes to "wolf.html.txt".
  auto r = Cli({"report", log.string(), "Wolf<77>", "--format", "txt", "-o",
                (dir_ / "wolf.html").string(), "--mode", "all"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = Cp1251ToUtf8(ReadBytes(dir_ / "wolf.html.txt"));
  EXPECT_TRUE(text.starts_with("Данные на игрока: Wolf<77>\r\n\r\n")) << text;
  EXPECT_TRUE(
      text.ends_with(" \r\n\r\n(name: Wolf<77>), (session id: 51), (hash: "
                     "abcdef12), (ip: 1.2.3.4), "
                     "(ping: 40)\r\n"))
      << text;

  // With --json the written file's path is given as the "path" member, and the doc format writes
  // RTF.
  r = Cli({"--json", "report", log.string(), "Wolf<77>", "--format", "doc",
           "-o", (dir_ / "wolf").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["path"], (dir_ / "wolf.doc").string());
  EXPECT_TRUE(ReadBytes(dir_ / "wolf.doc").starts_with("{\\rtf1"));
}

TEST_F(CliReportTest, ReportFailuresLeaveFilesAlone) {
  const auto log = Write("server.log", ServerLog());
  const auto old = Write("old.txt", "old");
  ASSERT_EQ(Cli({"report", log.string(), "Wolf<77>", "--format", "txt", "-o",
                 old.string()})
                .status,
            0);
  // old.txt already has the extension, so it is the file replaced.
  EXPECT_NE(ReadBytes(old), "old");  // replaced when complete

  // The target is a folder: nothing is written, and the folder stays.
  fs::create_directories(dir_ / "busy.txt");
  Write("busy.txt/inner", "kept");
  auto r = Cli({"report", log.string(), "Wolf<77>", "--format", "txt", "-o",
                (dir_ / "busy.txt").string()});
  // A folder as the target is a run failure, status 1, with an error message, and the folder's
  // contents stay.
  EXPECT_EQ(r.status, 1);
  EXPECT_FALSE(r.err.empty());
  EXPECT_EQ(ReadBytes(dir_ / "busy.txt" / "inner"), "kept");

  // An unknown format is a usage error (status 2), and so is a missing -o.
  EXPECT_EQ(
      Cli({"report", log.string(), "Wolf<77>", "--format", "pdf", "-o", "x"})
          .status,
      2);
  EXPECT_EQ(Cli({"report", log.string(), "Wolf<77>", "--format", "txt"}).status,
            2);
  // The upper-case ".TXT" input is refused as a run failure (status 1), and no report file is left
  // behind.
  EXPECT_EQ(Cli({"report", Write("r.TXT", "x").string(), "Raven", "--format",
                 "txt", "-o", (dir_ / "never").string()})
                .status,
            1);
  EXPECT_FALSE(fs::exists(dir_ / "never.txt"));
}

}  // namespace
}  // namespace vigilog
