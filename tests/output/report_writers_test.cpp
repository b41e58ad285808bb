// Report writers byte for byte, the document through LibreOffice, and the
// replace-only-when-complete rule.
#include "output/report_writers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/paths.h"
#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;

FragTable TwoByTwo() {
  FragTable t;
  t.nick = "Wolf_77";
  t.columns = 2;
  t.Add("Raven", Rgb(128, 0, 0), Rgb(254, 248, 222));
  t.Add("HIT=0.65", Rgb(255, 0, 0), kDefaultColour);
  t.Add("", kDefaultColour, kDefaultColour);
  t.Add("a<b & \"c\"", Rgb(0, 0, 255), Rgb(0, 128, 0));
  return t;
}



TEST(HtmlReportTest, ByteForByte) {
  FragTable t = TwoByTwo();
  ReportContent c{"<b>Wolf", &t, {"(name: Wolf), (ip: 10.0.0.5)", "Client 中"}};
  std::string expected = Utf8ToCp1251(
      "<meta http-equiv=\"Content-Type\" content=\"text/html; "
      "charset=windows-1251\">\r\n"
      "<font size=\"3\">Данные на игрока: </font><font "
      "size=\"4\">&lt;b&gt;Wolf</font>\r\n"
      "<table width=\"auto\" border=\"0\" cellpadding=\"2\" style=\"font-size: "
      "8pt; font-family: "
      "Tahoma;\">\r\n"
      "<tr>\r\n"
      "<td bgcolor=\"#FEF8DE\"><font color=\"#800000\">Raven</font></td>\r\n"
      "<td bgcolor=\"#FFFFFF\"><font color=\"#FF0000\">HIT=0.65</font></td>\r\n"
      "</tr>\r\n"
      "<tr>\r\n"
      "<td bgcolor=\"#FFFFFF\"><font color=\"#000000\"></font></td>\r\n"
      "<td bgcolor=\"#008000\"><font color=\"#0000FF\">a&lt;b &amp; "
      "&quot;c&quot;</font></td>\r\n"
      "</tr>\r\n"
      "</table>\r\n"
      "<br><table width=\"auto\" border=\"0\" cellpadding=\"2\" "
      "style=\"font-size: 8pt; "
      "font-family: Tahoma;\">\r\n"
      "<tr><td>(name: Wolf), (ip: 10.0.0.5)</td></tr>\r\n"
      "<tr><td>Client ?</td></tr>\r\n"
      "</table>\r\n");
  EXPECT_EQ(BuildHtmlReport(c), expected);
  // Windows-1251 bytes, not UTF-8.
  EXPECT_NE(BuildHtmlReport(c).find("\xC4\xE0\xED\xED\xFB\xE5"),
            std::string::npos);
}

TEST(HtmlReportTest, EmptyPlayerDataGivesAnEmptySecondTable) {
  FragTable t;
  t.Add("нет выстрелов");
  std::string page = Cp1251ToUtf8(BuildHtmlReport({"Raven", &t, {}}));
  EXPECT_NE(page.find("<font color=\"#000000\">нет выстрелов</font>"),
            std::string::npos);
  EXPECT_TRUE(page.ends_with("Tahoma;\">\r\n</table>\r\n"));
}

TEST(TextReportTest, RowsEndWithABlankAndEveryLineWithCrLf) {
  FragTable t = TwoByTwo();
  EXPECT_EQ(
      Cp1251ToUtf8(BuildTextReport({"Wolf_77", &t, {"line 1", "line 2"}})),
      "Данные на игрока: Wolf_77\r\n"
      "\r\n"
      "Raven HIT=0.65 \r\n"
      " a<b & \"c\" \r\n"
      "\r\n"
      "line 1\r\n"
      "line 2\r\n");
  // An empty box: the file ends with two empty lines.
  EXPECT_TRUE(
      BuildTextReport({"Wolf_77", &t, {}}).ends_with("\"c\" \r\n\r\n\r\n"));
}

TEST(ReportFileTest, WritesAndReplacesOnlyWhenComplete) {
  TempDir dir;
  FragTable t = TwoByTwo();
  ReportContent c{"Wolf_77", &t, {"x"}};
  const fs::path html = dir.path() / "r.html";
  std::string error;
  ASSERT_TRUE(WriteHtmlReport(html.string(), c, &error)) << error;
  EXPECT_EQ(ReadBytes(html), BuildHtmlReport(c));

  std::string written;
  ASSERT_TRUE(WriteWordReport((dir.path() / "r").string(), c, &written, &error))
      << error;
  EXPECT_EQ(written, (dir.path() / "r.doc").string());
  EXPECT_TRUE(ReadBytes(written).starts_with("{\\rtf1"));

  // A file that cannot be written reports the reason.
  EXPECT_FALSE(
      WriteTextReport((dir.path() / "missing" / "r.txt").string(), c, &error));
  EXPECT_FALSE(error.empty());
  // A failed write leaves the existing file as it was.
  const fs::path old = dir.path() / "old.txt";
  std::ofstream(old, std::ios::binary) << "old";
  fs::permissions(old, fs::perms::owner_read);
  // Also where the target is a folder: the folder and its content stay.
  fs::create_directories(dir.path() / "busy.txt");
  std::ofstream(dir.path() / "busy.txt" / "inner", std::ios::binary) << "kept";
  EXPECT_FALSE(WriteTextReport((dir.path() / "busy.txt").string(), c, &error));
  EXPECT_EQ(ReadBytes(dir.path() / "busy.txt" / "inner"), "kept");
#ifdef _WIN32
  const bool read_only_holds = true;  // the read-only attribute binds everyone
#else
  const bool read_only_holds = geteuid() != 0;  // root passes the mode bits
#endif
  if (read_only_holds) {
    EXPECT_FALSE(WriteTextReport(PathToUtf8(old), c, &error));
    EXPECT_EQ(ReadBytes(old), "old");
  }
}

TEST(RtfReportTest, CyrillicAsUnicodeEscapesAndOnlyAscii) {
  FragTable t = TwoByTwo();
  std::string rtf = BuildRtfReport({"Ворон{x}", &t, {"строка"}});
  EXPECT_NE(rtf.find("\\u1044?"), std::string::npos);  // Д
  EXPECT_NE(rtf.find("\\u1042?\\u1086?\\u1088?\\u1086?\\u1085?\\{x\\}"),
            std::string::npos);
  EXPECT_NE(rtf.find("\\fs16"), std::string::npos);
  EXPECT_NE(rtf.find("\\trpaddt20"), std::string::npos);
  EXPECT_NE(rtf.find("\\trpaddr0"), std::string::npos);
  for (char ch : rtf) EXPECT_LT(static_cast<unsigned char>(ch), 0x80);
}

// Whitespace runs as one blank (LibreOffice wraps its HTML lines).
std::string Squeezed(const std::string& s) {
  std::string out;
  for (char ch : s) {
    bool space = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : ch;
  }
  return out;
}

// The text of an XML or HTML document without its tags.
std::string WithoutTags(const std::string& s) {
  std::string out;
  bool in_tag = false;
  for (char ch : s) {
    if (ch == '<')
      in_tag = true;
    else if (ch == '>') {
      in_tag = false;
      out += ' ';
    } else if (!in_tag)
      out += ch;
  }
  return Squeezed(out);
}

std::size_t Count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = s.find(what); p != std::string::npos;
       p = s.find(what, p + 1))
    ++n;
  return n;
}

// Opens the document with LibreOffice (no word processor of ours): its HTML
// export shows texts and font colours cell by cell, its flat ODF export the
// font size, the paddings and the one table.
TEST(RtfReportTest, LibreOfficeReadsTextsColoursAndPaddings) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "soffice is not installed (libreoffice-writer-nogui)";
  }
  TempDir dir;
  FragTable t = TwoByTwo();
  std::string written, error;
  ASSERT_TRUE(WriteWordReport(
      (dir.path() / "Ворон").string(),
      {"Ворон", &t, {"(name: Ворон), (ip: 10.0.0.5)", "второй"}}, &written,
      &error))
      << error;
  // LibreOffice gets a profile of its own, so that it neither reads nor
  // changes the user's and runs beside another instance.
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);
  for (const char* format : {"html", "fodt"}) {
    std::string cmd =
        "cd '" + dir.path().string() + "' && HOME='" + home.string() +
        "' soffice --headless --norestore -env:UserInstallation=file://" +
        home.string() + "/lo --convert-to " + format +
        " --outdir out 'Ворон.doc' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << format;
  }
  const std::string html =
      Squeezed(ReadBytes(dir.path() / "out" / "Ворон.html"));
  const std::string fodt = ReadBytes(dir.path() / "out" / "Ворон.fodt");
  ASSERT_FALSE(html.empty());
  ASSERT_FALSE(fodt.empty());

  const std::string text = WithoutTags(html);
  for (const char* part : {"Данные на игрока Ворон", "Raven", "HIT=0.65",
                           "a&lt;b &amp; &quot;c&quot;",
                           "(name: Ворон), (ip: 10.0.0.5)", "второй"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // The title comes first, the player data after the table.
  EXPECT_LT(text.find("Данные на игрока"), text.find("Raven"));
  EXPECT_GT(html.find("второй"), html.find("</table>"));
  std::string lower = html;
  for (char& ch : lower)
    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (auto [colour, cell] :
       {std::pair{"#800000", "Raven"}, std::pair{"#ff0000", "HIT=0.65"},
        std::pair{"#0000ff", "a&lt;b"}}) {
    std::size_t at = lower.find(std::string("<font color=\"") + colour + "\">");
    ASSERT_NE(at, std::string::npos) << colour;
    std::size_t next_cell = lower.find("</td>", at);
    EXPECT_LT(html.find(cell, at), next_cell) << colour << " " << cell;
  }
  EXPECT_EQ(Count(lower, "<table"), 1u);
  EXPECT_EQ(Count(lower, "<tr"), 2u);

  EXPECT_NE(fodt.find("fo:font-size=\"8pt\""), std::string::npos);
  for (const char* padding :
       {"fo:padding-top=\"0.0139in\"", "fo:padding-bottom=\"0.0139in\"",
        "fo:padding-left=\"0.0139in\"", "fo:padding-right=\"0in\""}) {
    EXPECT_NE(fodt.find(padding), std::string::npos) << padding;
  }
}

}  // namespace
}  // namespace vigilog
