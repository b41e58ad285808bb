// options.ini: defaults, value forms, radio groups, key orders, close-time
// keys, refusals.
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "tables/ini_file.h"

namespace vigilog {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// Compares every stored Options field, including the close-time keys asconsole and recentfile, so
// a key lost on write or read fails the round-trip tests.
bool SameOptions(const Options& a, const Options& b) {
  return a.defdir == b.defdir && a.server == b.server && a.recent == b.recent && a.dir == b.dir &&
         a.log == b.log && a.html == b.html && a.word == b.word && a.text == b.text &&
         a.adddate == b.adddate && a.addtime == b.addtime && a.hlsostav == b.hlsostav &&
         a.hlhit == b.hlhit && a.colenabl1 == b.colenabl1 && a.colenabl2 == b.colenabl2 &&
         a.color1 == b.color1 && a.color2 == b.color2 && a.defsoc == b.defsoc &&
         a.defcs == b.defcs && a.defcop == b.defcop && a.showgame == b.showgame &&
         a.asconsole == b.asconsole && a.scrtolog == b.scrtolog && a.scrtofold == b.scrtofold &&
         a.folderscr == b.folderscr && a.showfoldscr == b.showfoldscr && a.showscr == b.showscr &&
         a.printdata == b.printdata && a.formscr == b.formscr && a.hims == b.hims &&
         a.hlhim == b.hlhim && a.colenabl3 == b.colenabl3 && a.color3 == b.color3 &&
         a.maxhimenable == b.maxhimenable && a.maxhim == b.maxhim && a.recentfile == b.recentfile;
}

// A missing file gives every default and the geometry defaults, and reading never creates the
// file.
TEST(SettingsStore, AFirstStartWithoutOptionsIniGivesEveryDefault) {
  TempDir dir;
  const Options o = ReadOptions(dir / "options.ini");
  EXPECT_TRUE(SameOptions(o, Options{}));
  EXPECT_TRUE(o.recent && o.html && o.showgame && o.scrtolog && o.showscr);
  EXPECT_FALSE(o.hlsostav || o.hlhit || o.hlhim);
  EXPECT_EQ(o.color1, Rgb(128, 0, 128));
  EXPECT_EQ(o.color2, Rgb(255, 0, 0));
  EXPECT_EQ(o.color3, Rgb(0, 0, 255));
  EXPECT_EQ(o.maxhim, 2);
  EXPECT_EQ(o.hims, kDefaultHims);
  const MainFormGeometry g = ReadMainForm(dir / "options.ini");
  EXPECT_EQ(g.top, 100);
  EXPECT_EQ(g.left, 100);
  EXPECT_EQ(g.width, 1180);
  EXPECT_EQ(g.height, 620);
  EXPECT_FALSE(fs::exists(dir / "options.ini"));
}

// Exact bytes: CRLF line ends, MainForm before options, asconsole and recentfile first in options,
// colours written by name, and the default hims list spelled out.
TEST(SettingsStore, ClosingTheFirstTimeWritesEveryKeyInOrder) {
  TempDir dir;
  WriteOnClose(dir / "options.ini", MainFormGeometry{}, Options{});
  EXPECT_EQ(ReadBytes(dir / "options.ini"),
            "[MainForm]\r\nleft=100\r\ntop=100\r\nwidth=1180\r\nheight=620\r\n"
            "[options]\r\nasconsole=0\r\nrecentfile=\r\n"
            "defdir=0\r\nserver=0\r\nrecent=1\r\ndir=\r\nlog=\r\nhtml=1\r\nword=0\r\ntext=0\r\n"
            "adddate=0\r\naddtime=0\r\nhlsostav=0\r\nhlhit=0\r\ncolenabl1=0\r\ncolenabl2=0\r\n"
            "color1=clPurple\r\ncolor2=clRed\r\ndefsoc=0\r\ndefcs=0\r\ndefcop=0\r\nshowgame=1\r\n"
            "scrtolog=1\r\nscrtofold=0\r\nfolderscr=\r\nshowfoldscr=0\r\nshowscr=1\r\n"
            "printdata=0\r\nformscr=0\r\n"
            "hims=0.00; 37.50; 40.00; 49.99; 50.00; 56.25; 62.00; 62.50; 70.31; 74.99; 75.00; "
            "80.00; 93.73; 93.74; 93.75; 99.99; 100.00; 112.50; 117.17; 117.18; 117.19;\r\n"
            "hlhim=0\r\ncolor3=clBlue\r\ncolenabl3=0\r\nmaxhimenable=0\r\nmaxhim=2\r\n");
}

// Geometry given as {10, 20, 1024, 700} reads back as top 10 and left 20, so the aggregate's first
// member is top, although the file writes left first.
TEST(SettingsStore, WhatIsWrittenReadsBack) {
  TempDir dir;
  Options o;
  o.defdir = true;
  o.server = true;
  o.recent = false;
  o.dir = "C:\\Логи";
  o.log = "/srv/stalker/server.log";
  o.html = false;
  o.text = true;
  o.hlhit = true;
  o.color1 = Rgb(64, 128, 255);
  o.color2 = Rgb(255, 255, 0);
  o.defcop = true;
  o.showgame = false;
  o.asconsole = true;
  o.scrtolog = false;
  o.scrtofold = true;
  o.folderscr = "/tmp/shots";
  o.hims = "10; 20;";
  o.maxhim = 3.5;
  o.recentfile = "/logs/last.log";
  WriteOnClose(dir / "options.ini", MainFormGeometry{10, 20, 1024, 700}, o);
  EXPECT_TRUE(SameOptions(ReadOptions(dir / "options.ini"), o));
  const MainFormGeometry g = ReadMainForm(dir / "options.ini");
  EXPECT_EQ(g.top, 10);
  EXPECT_EQ(g.left, 20);
  EXPECT_EQ(g.width, 1024);
  EXPECT_EQ(g.height, 700);
  // The settings save leaves the close-time keys alone.
  Options later = o;
  later.asconsole = false;
  later.recentfile = "/elsewhere.log";
  WriteOptions(dir / "options.ini", later);
  const Options back = ReadOptions(dir / "options.ini");
  EXPECT_TRUE(back.asconsole);
  EXPECT_EQ(back.recentfile, "/logs/last.log");
  const std::string bytes = ReadBytes(dir / "options.ini");
  // Rgb(64, 128, 255) is written as blue-green-red hex. maxhim is written in its shortest form,
  // and the UTF-8 dir is stored in the single-byte encoding searched for below.
  EXPECT_NE(bytes.find("color1=$00FF8040\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("color2=clYellow\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("maxhim=3.5\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("dir=C:\\\xCB\xEE\xE3\xE8\r\n"), std::string::npos);  // Windows-1251
}

// Flags are read as integers: nonzero is true, 0x, 0X and $ hex prefixes and surrounding blanks
// are accepted. Words, empty text, decimals and values beyond int range give the default. showgame
// is the only set key of its group here, so even "0" leaves it at its default.
TEST(SettingsStore, FlagsReadAsIntegersWithTheDefaultForJunk) {
  struct Case {
    const char* text;
    bool hlhit;   // default false
    bool showgame;  // default true (read with the same text, alone in its group)
  };
  const Case cases[] = {
      {"1", true, true},      {"0", false, true},  // a group left empty takes its default
      {"2", true, true},      {"-1", true, true},    {"0x10", true, true},
      {"0X0", false, true},   {"$1", true, true},    {"yes", false, true},
      {"", false, true},      {"1.0", false, true},  {"99999999999", false, true},
      {" 1 ", true, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "options.ini",
               std::string("[options]\nhlhit=") + c.text + "\nshowgame=" + c.text + "\n");
    const Options o = ReadOptions(dir / "options.ini");
    EXPECT_EQ(o.hlhit, c.hlhit) << c.text;
    EXPECT_EQ(o.showgame, c.showgame) << c.text;
  }
}

// In a radio group, when several keys are set the later one wins, and when none is set the group
// takes its default. Groups here: server/recent, html/word/text, defsoc/defcs/defcop/showgame,
// scrtolog/scrtofold.
TEST(SettingsStore, EachRadioGroupEndsWithExactlyOneChoice) {
  TempDir dir;
  WriteBytes(dir / "options.ini",
             "[options]\nserver=1\nrecent=1\n"         // both: the later one wins
             "html=0\nword=0\ntext=0\n"                // none: the default (html)
             "defsoc=1\ndefcs=0\ndefcop=0\nshowgame=0\n"
             "scrtolog=0\nscrtofold=1\n");
  const Options o = ReadOptions(dir / "options.ini");
  EXPECT_TRUE(o.recent);
  EXPECT_FALSE(o.server);
  EXPECT_TRUE(o.html);
  EXPECT_FALSE(o.word || o.text);
  EXPECT_TRUE(o.defsoc);
  EXPECT_FALSE(o.defcs || o.defcop || o.showgame);
  EXPECT_TRUE(o.scrtofold);
  EXPECT_FALSE(o.scrtolog);
}

// maxhim takes a comma as the decimal point, and junk, empty text, inf and nan give 2. Section and
// key names match regardless of case, width reads 0x400 as 1024, and a bad left or missing height
// gives the default.
TEST(SettingsStore, NumbersAndGeometry) {
  struct Case {
    const char* text;
    double maxhim;
  };
  for (const Case& c : {Case{"5", 5}, Case{"2.5", 2.5}, Case{"2,5", 2.5}, Case{"x", 2}, Case{"", 2},
                      Case{"inf", 2}, Case{"nan", 2}}) {
    TempDir dir;
    WriteBytes(dir / "options.ini", std::string("[options]\nmaxhim=") + c.text + "\n");
    EXPECT_EQ(ReadOptions(dir / "options.ini").maxhim, c.maxhim) << c.text;
  }
  TempDir dir;
  WriteBytes(dir / "options.ini", "[mainform]\nTOP=-5\nleft=abc\nwidth=0x400\n");
  const MainFormGeometry g = ReadMainForm(dir / "options.ini");
  EXPECT_EQ(g.top, -5);
  EXPECT_EQ(g.left, 100);
  EXPECT_EQ(g.width, 1024);
  EXPECT_EQ(g.height, 620);
  EXPECT_EQ(ShortestNumberText(2), "2");
  EXPECT_EQ(ShortestNumberText(2.5), "2.5");
  EXPECT_EQ(ShortestNumberText(0.1), "0.1");
}

// Reading normalises hims. SaveOptions writes the field's raw text but returns the normalised form
// for display.
TEST(SettingsStore, TheHitImpulseListComesBackNormalised) {
  TempDir dir;
  WriteBytes(dir / "options.ini", "[options]\nhims=10;;20\n");
  EXPECT_EQ(ReadOptions(dir / "options.ini").hims, "10; 20;");
  // The save writes the field as it stands and hands back the normal form.
  Options o;
  o.hims = "10;20";
  const Options shown = SaveOptions(dir.path(), o, nullptr);
  EXPECT_EQ(shown.hims, "10;20;");
  EXPECT_NE(ReadBytes(dir / "options.ini").find("hims=10;20\r\n"), std::string::npos);
}

// With a tables pointer, SaveOptions stores both the tables and the options. With nullptr, the
// stored tables stay as they were, even though the in-memory copy changed.
TEST(SettingsStore, SaveWithTablesWritesTheTablesFirst) {
  TempDir dir;
  Settings s = LoadOptions(dir.path());
  s.tables[Edition::kCS].cells[1][0] = "mp_wpn_pkm";
  s.options.hlhit = true;
  SaveOptions(dir.path(), s.options, &s.tables);
  const Settings back = LoadOptions(dir.path());
  EXPECT_EQ(back.tables[Edition::kCS].cells[1][0], "mp_wpn_pkm");
  EXPECT_TRUE(back.options.hlhit);
  // Without tables, the tables stay as they are.
  s.tables[Edition::kCS].cells[1][0] = "mp_wpn_pm";
  SaveOptions(dir.path(), s.options, nullptr);
  EXPECT_EQ(LoadOptions(dir.path()).tables[Edition::kCS].cells[1][0], "mp_wpn_pkm");
}

// The file is made read-only. WriteOptions must throw IniWriteError with this message and leave
// the LF-ended original bytes untouched.
TEST(SettingsStore, ARefusedWriteRaisesTheMessageAndLeavesTheFileAsItWas) {
  TempDir dir;
  const fs::path ini = dir / "options.ini";
  WriteBytes(ini, "[options]\nhlhit=0\n");
  fs::permissions(ini, fs::perms::owner_read);
  Options o;
  o.hlhit = true;
  try {
    WriteOptions(ini, o);
    FAIL() << "no error";
  } catch (const IniWriteError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.string());
  }
  EXPECT_EQ(ReadBytes(ini), "[options]\nhlhit=0\n");
}

// A leading comment, another section and the options header survive. The changed key is rewritten
// as "hlhit=1", without its old spacing or trailing comment.
TEST(SettingsStore, UnknownKeysCommentsAndOtherSectionsSurviveASave) {
  TempDir dir;
  const std::string before = "; my notes\r\n[extra]\r\nx=1\r\n[options]\r\nhlhit = 0 ; old\r\n";
  WriteBytes(dir / "options.ini", before);
  Options o = ReadOptions(dir / "options.ini");
  o.hlhit = true;
  WriteOptions(dir / "options.ini", o);
  const std::string after = ReadBytes(dir / "options.ini");
  EXPECT_EQ(after.rfind("; my notes\r\n[extra]\r\nx=1\r\n[options]\r\nhlhit=1\r\n", 0), 0u);
  // A second save of the same options changes nothing on disk.
  const auto stamp = fs::last_write_time(dir / "options.ini");
  // Saving the same values again must not rewrite the file, so its timestamp and bytes stay the
  // same.
  WriteOptions(dir / "options.ini", ReadOptions(dir / "options.ini"));
  EXPECT_EQ(fs::last_write_time(dir / "options.ini"), stamp);
  EXPECT_EQ(ReadBytes(dir / "options.ini"), after);
}

}  // namespace
}  // namespace vigilog
