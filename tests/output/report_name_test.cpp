// Report file names: the proposed name, the extension rule and the dialog's
// set-up.
#include "output/report_name.h"

#include <gtest/gtest.h>

#include "output/screenshot_rules.h"

namespace vigilog {
namespace {

// The date is day-month-two-digit-year and the time hour-minute-second, each padded to two digits:
// month 1 becomes "01".
const ReportClock kClock{2011, 1, 5, 21, 7, 45};

TEST(ReportNameTest, DateAndTimeInTheProposedName) {
  struct Case {
    bool date, time;
    std::string name;
  };
  for (const Case& c :
       std::vector<Case>{{false, false, "Wolf_77"},
                         {true, false, "Wolf_77 05-01-11"},
                         {false, true, "Wolf_77 21-07-45"},
                         {true, true, "Wolf_77 05-01-11 21-07-45"}}) {
    // The date comes before the time, each after a blank.
    EXPECT_EQ(ProposeReportFileName("Wolf_77", c.date, c.time, kClock), c.name);
  }
  EXPECT_EQ(ProposeReportFileName("x", true, true,
                                  ReportClock{2009, 12, 31, 0, 0, 3}),
            "x 31-12-09 00-00-03");
}

// Path separators, the drive colon, wildcard, quote and bracket-angle characters and control
// characters (0x7F too) each become '_'; dots, square brackets, blanks and Cyrillic stay.
TEST(ReportNameTest, NickIsCleanedAsForTheScreenshot) {
  struct Case {
    std::string nick, name;
  };
  for (const Case& c : std::vector<Case>{
           {"..\\..\\x", ".._.._x"},
           {"../../etc/x", ".._.._etc_x"},
           {"C:\\Windows\\x", "C__Windows_x"},
           {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
           {"tab\tnl\ncr\r\x7F", "tab_nl_cr__"},
           {"Волк [BY]", "Волк [BY]"},
       }) {
    EXPECT_EQ(ProposeReportFileName(c.nick, false, false, kClock), c.name)
        << c.nick;
    // The screenshot of the same nick agrees.
    EXPECT_EQ(ScreenshotFileName(c.nick), c.name + "_screen.png") << c.nick;
  }
  // The extension follows the date, after the cleaned nick.
  Options o;
  o.html = true;
  o.adddate = true;
  EXPECT_EQ(ProposeReportDialog("..\\..\\x", o, kClock, false).file_name,
            ".._.._x 05-01-11.html");
}

// An extension is added unless it occurs anywhere in the name, compared case-sensitively:
// "a.html.b" is kept and ".HTML" gets a second extension; a signed log keeps a ".txt" it already
// has.
TEST(ReportNameTest, ExtensionIsEnsuredBySubstringTest) {
  EXPECT_EQ(EnsureExtension("Wolf_77", ".html"), "Wolf_77.html");
  EXPECT_EQ(EnsureExtension("a.html.b", ".html"), "a.html.b");
  EXPECT_EQ(EnsureExtension("Wolf_77.HTML", ".html"), "Wolf_77.HTML.html");
  EXPECT_EQ(ReportPathForType("Wolf_77.html", ReportType::kText),
            "Wolf_77.html.txt");
  EXPECT_EQ(ReportPathForType("Wolf_77.txt", ReportType::kSignedLog),
            "Wolf_77.txt");
  // The document writer ensures ".doc" itself.
  EXPECT_EQ(ReportPathForType("Wolf_77", ReportType::kWord), "Wolf_77");
}

// HTML selects filter 3 and the HTML type; with the last argument true, filter 4 and the signed
// log, whose ".txt" follows ".html".
TEST(ReportNameTest, DialogSetUp) {
  Options o;
  o.html = true;
  o.adddate = o.addtime = true;
  ReportDialogSetup s = ProposeReportDialog("Wolf_77", o, kClock, false);
  EXPECT_EQ(s.file_name, "Wolf_77 05-01-11 21-07-45.html");
  EXPECT_EQ(s.filter, kReportFilter3);
  EXPECT_EQ(s.preselected, ReportType::kHtml);

  o.adddate = o.addtime = false;
  s = ProposeReportDialog("Wolf_77", o, kClock, true);
  EXPECT_EQ(s.file_name, "Wolf_77.html.txt");
  EXPECT_EQ(s.filter, kReportFilter4);
  EXPECT_EQ(s.preselected, ReportType::kSignedLog);

  o.html = false;
  o.text = true;
  EXPECT_EQ(ProposeReportDialog("Wolf_77", o, kClock, true).file_name,
            "Wolf_77.txt");
  o.text = false;
  o.word = true;
  s = ProposeReportDialog("Wolf_77", o, kClock, false);
  // The dialog's name has ".doc", although ReportPathForType leaves a Word path unchanged.
  EXPECT_EQ(s.file_name, "Wolf_77.doc");
  EXPECT_EQ(s.preselected, ReportType::kWord);
}

}  // namespace
}  // namespace vigilog
