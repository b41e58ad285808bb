// The loading pass: refusals, stores, PlayerNames, lists, signed logs, the
// edition, and the same result on one thread as on two.
#include "log/open_file_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace vigilog {
namespace {

using Views = std::vector<std::string_view>;
using Strings = std::vector<std::string>;

// Copies views into owned strings, so EXPECT_EQ compares the texts and prints them on failure. The
// overload below does the same for LineViews.
Strings S(const Views& v) { return Strings(v.begin(), v.end()); }
Strings S(const LineViews& v) { return Strings(v.begin(), v.end()); }

// Puts the line end after every line, the last one too, so a joined file always ends with a
// complete line. For example, Join({"a", "b"}) gives "a\r\nb\r\n".
std::string Join(const Strings& lines, const char* end = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + end;
  return s;
}

// showgame is off, so a log without a build line gets build 0 and is not left unsettled.
// EditionDialogChangesTheSettings shows the showgame-on case with nobody to ask.
LoadRequest Request(const std::filesystem::path& path) {
  LoadRequest r;
  r.path = path;
  r.collation_locale = "ru_RU";
  r.edition.showgame = false;
  return r;
}

// Two different 32-character hashes, so SignedLog can tell two identities apart.
const std::string kHash = "0123456789abcdef0123456789abcdef";
const std::string kHash2 = "ffffffffffffffffffffffffffffffff";

TEST(CheckLogExtensionTest, RefusesAllButLogAndTxt) {
  struct Case {
    const char* path;
    // For a refused path this holds the extension the message must quote: "" when there is none,
    // "." for a trailing dot.
    const char* ext;  // nullptr: accepted
  };
  // The check is case-sensitive (".TXT" and ".LOG" are refused). Only the last dot of the file
  // name counts, so "a/b.c/server" has no extension, while ".log" alone is accepted.
  const Case cases[] = {
      {"server.log", nullptr}, {"a/b.c/server.txt", nullptr}, {".log", nullptr},
      {"report.TXT", ".TXT"},  {"server.LOG", ".LOG"},        {"server", ""},
      {"a.b/server", ""},      {"server.log.bak", ".bak"},    {"server.", "."},
      {"журнал.лог", ".лог"},
  };
  for (const Case& c : cases) {
    // u8path makes the Cyrillic path below decode as UTF-8 on every platform.
    const auto r = CheckLogExtension(std::filesystem::u8path(c.path));
    if (c.ext == nullptr) {
      EXPECT_FALSE(r.has_value()) << c.path;
      continue;
    }
    // ASSERT stops the test here, so a refused case without a result is not dereferenced below.
    ASSERT_TRUE(r.has_value()) << c.path;
    EXPECT_EQ(r->status, LoadStatus::kWrongExtension);
    EXPECT_EQ(r->message_title, "Неверный файл");
    // The two sentences of the message are split by a lone "\r".
    EXPECT_EQ(r->message, std::string("Выбранный файл имеет расширение '") +
                              c.ext +
                              "' и не является логом.\rВыберите файл с "
                              "расширением '.log' или '.txt'");
  }
}

// A refusal leaves no buffer at all. The missing-file message is exactly the system text for
// ENOENT. A directory named like a log is a read error whose text is not pinned.
TEST(OpenFileLogTest, RefusedAndUnreadableFilesGiveNoLog) {
  testing::TempDir dir;
  const auto wrong = dir.Write("server.LOG", "Raven connected\n");
  LoadResult r = OpenFileLog(Request(wrong));
  EXPECT_EQ(r.status, LoadStatus::kWrongExtension);
  EXPECT_EQ(r.log.buffer, nullptr);

  r = OpenFileLog(Request(dir.path() / "missing.log"));
  EXPECT_EQ(r.status, LoadStatus::kReadError);
  EXPECT_EQ(r.message, std::generic_category().message(ENOENT));

  std::filesystem::create_directory(dir.path() / "folder.log");
  r = OpenFileLog(Request(dir.path() / "folder.log"));
  EXPECT_EQ(r.status, LoadStatus::kReadError);
  EXPECT_FALSE(r.message.empty());
}

// An empty file still loads as kOk with an empty store. The lists hold only the unknown-controller
// placeholder, saving is off and the build is 0.
TEST(OpenFileLogTest, EmptyFile) {
  testing::TempDir dir;
  LoadRequest req = Request(dir.Write("empty.log", ""));
  const LoadResult r = OpenFileLog(req);
  ASSERT_EQ(r.status, LoadStatus::kOk);
  EXPECT_EQ(r.log.buffer->LineCount(), 0u);
  EXPECT_TRUE(r.log.kill_lines.empty());
  EXPECT_TRUE(r.log.player_names.empty());
  EXPECT_EQ(S(r.list_name), Strings{"Неизвестный контролер"});
  EXPECT_EQ(S(r.list_name2), Strings{"Неизвестный контролер"});
  EXPECT_EQ(r.nick_caption, "Ники игроков");
  EXPECT_TRUE(r.save_disabled);
  EXPECT_FALSE(r.all_frags_enabled);
  EXPECT_EQ(r.edition_text, "Неизвестная игра (build 0)");
  EXPECT_FALSE(r.log.signed_log);
}

TEST(OpenFileLogTest, StoresAndPlayerNames) {
  testing::TempDir dir;
  const Strings lines = {
      "'xrCore' build 3312, Dec 1 2008",
      "Raven connected",
      "raven connected",
      "Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10",
      "# srv: # - Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 "
      "AP=0.10 HIM=120.00",
      "Мишка killed by Wolf_77 HIT=0.6 HIM=1.0 DST=3.0",
      "Client Raven blocked by admin",
      "(name: Raven), (session id: 51) (hash: 0a1b), (ip: 10.0.0.7), (ping: "
      "45)",
      "(name: Raven), (session id: 51) (hash: 0a1b), (ip: 10.0.0.7), (ping: "
      "45)",
      "(name: 007), (session id: 52)",
      "Чат: Raven: привет",
      "Raven banned by admin",
      "Raven blocked banned by x",
      "Raven killed by Wolf_77 в голову",
      "'xrCore' build 3795",
      "connected",
  };
  // Windows-1251 with mixed line ends, as a server on Windows writes it.
  const std::string text = Utf8ToCp1251(Join(lines, "\r\n")) + "tail\rend";
  // The text ends in "tail\rend", two lines beyond the list: "tail" is closed by a lone CR and
  // "end" has no end at all. A full pass still counts "end", so 16 listed lines plus 2 give 18.
  LoadRequest req = Request(dir.Write("server.log", text));
  req.hlhit = true;
  const LoadResult r = OpenFileLog(req);
  ASSERT_EQ(r.status, LoadStatus::kOk) << r.message;
  const ParsedLog& log = r.log;
  EXPECT_EQ(log.buffer->LineCount(), lines.size() + 2);
  // The "# srv: # - " prefix is stripped from the server line. The "в голову" line is not a kill
  // line here; it is expected under special_kill_lines below.
  EXPECT_EQ(
      S(log.kill_lines),
      (Strings{
          "Wolf_77 [mp_wpn_bm16] Raven HT 3 HP 0.65 BT 1 HIM 120.00 K_AP 0.10",
          "Raven killed by Wolf_77 from mp_wpn_bm16 HT=3 HIT=0.65 AP=0.10 "
          "HIM=120.00",
          "Мишка killed by Wolf_77 HIT=0.6 HIM=1.0 DST=3.0",
          "Мишка killed by Wolf_77 HIT=0.6 HIM=1.0 DST=3.0"}));
  // The last kill line decides the dialect number; the earlier bracketed HP/K_AP line does not.
  EXPECT_EQ(log.kill_format, 5);
  EXPECT_EQ(log.game_build, 3795);  // the second build line wins
  // In an unsigned log session lines stay raw: the repeated line is kept twice and a line without
  // a hash is kept as well.
  EXPECT_EQ(S(log.session_lines), (Strings{lines[7], lines[8], lines[9]}));
  EXPECT_EQ(S(log.chat_lines), Strings{"Чат: Raven: привет"});
  EXPECT_EQ(
      S(log.ban_lines),
      (Strings{"Client Raven blocked by admin", "Raven banned by admin",
               "Raven blocked banned by x", "Raven blocked banned by x"}));
  EXPECT_EQ(S(log.special_kill_lines),
            Strings{"Raven killed by Wolf_77 в голову"});
  // ru_RU: digits, Cyrillic, then Latin with lower case first; «Raven» and
  // «raven» are two entries; blocked lines are entries as whole lines.
#ifdef _WIN32
  // Windows' own collation puts Latin before Cyrillic in every locale.
  EXPECT_EQ(S(log.player_names),
            (Strings{"007", "Client Raven blocked by admin", "raven", "Raven",
                     "Raven blocked banned by x", "Wolf_77", "Мишка"}));
#else
  // The bare "connected" line gives no entry. The seven names include two whole ban lines, and
  // case-different nicks stay separate.
  EXPECT_EQ(S(log.player_names),
            (Strings{"007", "Мишка", "Client Raven blocked by admin", "raven",
                     "Raven", "Raven blocked banned by x", "Wolf_77"}));
#endif
  // list_name is the names with the all-players header at index 0. list_name2 is the names alone,
  // and the caption counts the 7 names.
  EXPECT_EQ(r.list_name.size(), log.player_names.size() + 1);
  EXPECT_EQ(r.list_name[0], "---- ВСЕ ИГРОКИ ----");
  EXPECT_EQ(S(r.list_name2), S(log.player_names));
  EXPECT_EQ(r.nick_caption, "Ники игроков (7 чел.)");
  EXPECT_EQ(r.list_name_selected, 0);
  EXPECT_TRUE(r.all_frags_enabled);
  EXPECT_FALSE(r.save_disabled);
  EXPECT_EQ(r.edition_text, "Чистое Небо (build 3795)");
  EXPECT_TRUE(r.start_scan);
  EXPECT_FALSE(r.start_verification);
  EXPECT_EQ(log.current_log_path, req.path.string());
  // Stored lines are views into the one buffer, not copies.
  const std::string_view buf = log.buffer->utf8;
  // Each kill view must lie inside the single UTF-8 buffer, which proves the store holds views and
  // not copies.
  for (std::string_view v : log.kill_lines) {
    EXPECT_GE(v.data(), buf.data());
    EXPECT_LE(v.data() + v.size(), buf.data() + buf.size());
  }
}

// Two HP/K_AP lines come first, then one line of another dialect: the result is 3. The trailing
// "connected" line leaves the format unchanged, and all 3 kill lines are kept.
TEST(OpenFileLogTest, KillFormatIsTheDialectOfTheLastKillLine) {
  testing::TempDir dir;
  const std::string text =
      Join({"a [mp_wpn_x] b HP 0.5 K_AP 0.1", "a [mp_wpn_x] b HP 0.5 K_AP 0.1",
            "b killed by a HIT=0.5 BT=1 HIM=1.0", "Raven connected"});
  const LoadResult r = OpenFileLog(Request(dir.Write("a.txt", text)));
  EXPECT_EQ(r.log.kill_format, 3);
  EXPECT_EQ(r.log.kill_lines.size(), 3u);
}

// A nick of characters the collation ignores (a soft hyphen) compares equal
// to the empty text; it must not be lost with the empty text an extractor
// gives for a line without a killer.
TEST(OpenFileLogTest, AnIgnorableNickIsNotLostWithTheEmptyText) {
  // The first line has an empty killer between two spaces and must add no entry. The Windows-1251
  // byte 0xAD decodes to U+00AD, stored as "\xC2\xAD", which sorts before "Raven".
  testing::TempDir dir;
  const std::string text =
      Join({"x killed by  HIT=0.5 HIM=1.0", "\xAD killed by Raven HIT=0.5 HIM=1.0"});
  const LoadResult r = OpenFileLog(Request(dir.Write("a.log", text)));
  EXPECT_EQ(S(r.log.player_names), (Strings{"\xC2\xAD", "Raven", "x"}));
}

// Only an exact, case-sensitive match selects its entry: "Raven" is at index 2. Any other text,
// "raven" included, falls back to 0, the all-players entry.
TEST(OpenFileLogTest, ReselectNick) {
  testing::TempDir dir;
  const auto path =
      dir.Write("a.log", Join({"a killed by Raven HIT=0.5 HIM=1.0"}));
  struct Case {
    const char* nick;
    int selected;
  };
  // Entries: "---- ВСЕ ИГРОКИ ----", "a", "Raven".
  for (const Case& c : {Case{"Raven", 2}, Case{"Gone", 0}, Case{"", 0},
                        Case{"---- ВСЕ ИГРОКИ ----", 0}, Case{"raven", 0}}) {
    LoadRequest req = Request(path);
    req.reselect_nick = c.nick;
    EXPECT_EQ(OpenFileLog(req).list_name_selected, c.selected) << c.nick;
  }
}

// Without kill lines the format stays 0, the list shows only the placeholder and the selection is
// -1. A refresh that passes a non-zero format builds the normal sorted list.
TEST(OpenFileLogTest, NoKillLinesKeepTheListsUnknown) {
  testing::TempDir dir;
  const auto path =
      dir.Write("a.log", Join({"Raven connected", "Wolf connected"}));
  const LoadResult r = OpenFileLog(Request(path));
  EXPECT_EQ(r.log.kill_format, 0);
  EXPECT_EQ(r.log.player_names.size(), 2u);  // collected, but not shown
  EXPECT_EQ(S(r.list_name), Strings{"Неизвестный контролер"});
  EXPECT_EQ(r.list_name_selected, -1);
  // A refresh that passes the previous KillFormat keeps it.
  LoadRequest again = Request(path);
  again.kill_format = 3;
  EXPECT_EQ(S(OpenFileLog(again).list_name),
            (Strings{"---- ВСЕ ИГРОКИ ----", "Raven", "Wolf"}));
}

// The signature date is the header's text after the backslash, before " -----", prefixed with
// "Дата создания:". Wolf's two lines share one hash, so they give a single identity line.
TEST(OpenFileLogTest, SignedLog) {
  testing::TempDir dir;
  const Strings lines = {
      "----- BEGIN STALKER LOG \\2024.05.01 12:30:45.123 -----",
      "(name: Raven), (session id: 51) (hash: 0a1b), (ip: 10.0.0.7), (ping: "
      "45)",
      "b killed by Wolf [hash:" + kHash + "] HIT=0.5 HIM=1.0",
      "b killed by Wolf [hash:" + kHash + "] HIT=0.5 BT=2 HIM=1.0",
      "c killed by Alpha [hash:" + kHash2 + "] HIT=0.5 HIM=1.0",
      "d killed by Beta [hash:" + kHash2 + "] HIT=0.5 DST=1.0",
  };
  LoadRequest req = Request(dir.Write("signed.log", Join(lines)));
  const LoadResult r = OpenFileLog(req);
  EXPECT_TRUE(r.log.signed_log);
  EXPECT_TRUE(r.start_verification);
  EXPECT_EQ(r.log.signature_date, "Дата создания:2024.05.01 12:30:45.123");
  // Identity lines in collation order, each once; the session lines are gone
  // and the dialect-5 line gives none.
  EXPECT_EQ(S(r.log.session_lines),
            (Strings{"(name: Alpha), (hash: " + kHash2 + ");",
                     "(name: Wolf), (hash: " + kHash + ");"}));
  // identity_lines is set only for a signed log; here it holds the two identities Alpha and Wolf.
  ASSERT_NE(r.log.identity_lines, nullptr);
  EXPECT_EQ(r.log.identity_lines->size(), 2u);

  // The header only counts in line 1.
  const LoadResult late = OpenFileLog(
      Request(dir.Write("late.log", Join({"x", lines[0], lines[2]}))));
  EXPECT_FALSE(late.log.signed_log);
  EXPECT_EQ(late.log.signature_date, "");
  EXPECT_TRUE(late.log.session_lines.empty());
}

TEST(OpenFileLogTest, Edition) {
  testing::TempDir dir;
  const auto no_build =
      dir.Write("a.log", Join({"a killed by b HIT=0.5 HIM=1.0"}));
  const auto odd_build = dir.Write("b.log", Join({"'xrCore' build 1234"}));
  struct Case {
    const char* name;
    std::filesystem::path path;
    // Fields in order showgame, defsoc, defcs, defcop, as the case names show. With showgame off,
    // the first set def flag picks 3312, 3795 or 3967 and the text says the choice was made by
    // hand.
    EditionSettings settings;
    std::optional<EditionChoice> choice;
    int prev_build;
    bool prev_by_hand;
    int build;
    const char* text;
  };
  // A build line in the file wins over the dialog: 1234 is kept and shown as an unknown game. On a
  // refresh, the previous build is kept, and prev_by_hand only decides the text's form.
  const Case cases[] = {
      {"none",
       no_build,
       {false, false, false, false},
       {},
       0,
       false,
       0,
       "Неизвестная игра (build 0)"},
      {"defsoc",
       no_build,
       {false, true, false, false},
       {},
       0,
       false,
       3312,
       "Тень Чернобыля (ручн. выб.)"},
      {"defcs",
       no_build,
       {false, false, true, false},
       {},
       0,
       false,
       3795,
       "Чистое Небо (ручн. выб.)"},
      {"defcop",
       no_build,
       {false, false, false, true},
       {},
       0,
       false,
       3967,
       "Зов Припяти (ручн. выб.)"},
      {"dialog",
       no_build,
       {true, true, false, false},
       EditionChoice{3967, false},
       0,
       false,
       3967,
       "Зов Припяти (ручн. выб.)"},
      {"unknown_build",
       odd_build,
       {true, false, false, false},
       EditionChoice{3312, false},
       0,
       false,
       1234,
       "Неизвестная игра (build 1234)"},
      // A refresh keeps a GameBuild chosen by hand and asks no second time.
      {"refresh_by_hand",
       no_build,
       {true, false, false, false},
       EditionChoice{3312, false},
       3795,
       true,
       3795,
       "Чистое Небо (ручн. выб.)"},
      {"refresh_from_line",
       no_build,
       {true, false, false, false},
       EditionChoice{3312, false},
       3795,
       false,
       3795,
       "Чистое Небо (build 3795)"},
  };
  for (const Case& c : cases) {
    LoadRequest req = Request(c.path);
    req.edition = c.settings;
    req.game_build = c.prev_build;
    req.game_build_by_hand = c.prev_by_hand;
    // Counts calls to choose_edition. Only the "dialog" case, with showgame on and neither a build
    // line nor a previous build, may ask, and only once.
    int asked = 0;
    if (c.choice)
      req.choose_edition = [&] {
        ++asked;
        return *c.choice;
      };
    const LoadResult r = OpenFileLog(req);
    EXPECT_EQ(r.log.game_build, c.build) << c.name;
    EXPECT_EQ(r.edition_text, c.text) << c.name;
    EXPECT_EQ(asked, std::string(c.name) == "dialog" ? 1 : 0) << c.name;
  }
}

// A choice whose second field is true turns showgame off and sets only the def flag of the chosen
// build (3967 sets defcop). With false, showgame stays on and no def flag is set.
TEST(OpenFileLogTest, EditionDialogChangesTheSettings) {
  testing::TempDir dir;
  const auto path = dir.Write("a.log", Join({"x"}));
  LoadRequest req = Request(path);
  req.edition = {true, true, false, false};
  req.choose_edition = [] { return EditionChoice{3967, true}; };
  LoadResult r = OpenFileLog(req);
  ASSERT_TRUE(r.new_edition_settings.has_value());
  EXPECT_FALSE(r.new_edition_settings->showgame);
  EXPECT_FALSE(r.new_edition_settings->defsoc);
  EXPECT_FALSE(r.new_edition_settings->defcs);
  EXPECT_TRUE(r.new_edition_settings->defcop);

  req.choose_edition = [] { return EditionChoice{3795, false}; };
  r = OpenFileLog(req);
  ASSERT_TRUE(r.new_edition_settings.has_value());
  EXPECT_TRUE(r.new_edition_settings->showgame);
  EXPECT_FALSE(r.new_edition_settings->defsoc ||
               r.new_edition_settings->defcs || r.new_edition_settings->defcop);

  // showgame on and nobody to ask: GameBuild stays 0 and the caller is told.
  req.choose_edition = nullptr;
  r = OpenFileLog(req);
  EXPECT_EQ(r.log.game_build, 0);
  EXPECT_TRUE(r.edition_unsettled);
  EXPECT_FALSE(r.new_edition_settings.has_value());
}

// A signed log of some megabytes with every kind of line and every line end.
std::string MixedLog() {
  std::string text =
      "----- BEGIN STALKER LOG \\2024.05.01 12:30:45.123 -----\r\n";
  const char* ends[] = {"\r\n", "\n", "\r"};
  // 60000 kill lines with 997 victims p0..p996 and 13 killers P0..P12, so 1010 names. The hash
  // letter cycles over six values. Because 13 and 6 are coprime, every killer meets every hash: 13
  // × 6 = 78 identity lines.
  for (int i = 0; i < 60000; ++i) {
    const std::string n = "p" + std::to_string(i % 997);
    const std::string m = "P" + std::to_string(i % 13);
    text += n + " killed by " + m +
            " [hash:" + std::string(32, static_cast<char>('a' + i % 6)) +
            "] HIT=0.5 HIM=1.0" + ends[i % 3];
    // Uses the next line end in turn, so session lines also end in all three ways.
    if (i % 7 == 0)
      text += "(name: " + n + "), (session id: 1)" + ends[(i + 1) % 3];
    if (i % 11 == 0) text += m + " [mp_wpn_x] " + n + " HP 0.5 K_AP 0.1\r\n";
    // One build line every 500 lines; the last, at i = 59500, gives 3000 + 119 = 3119.
    if (i % 500 == 0)
      text += "'xrCore' build " + std::to_string(3000 + i / 500) + "\n";
    // Windows-1251 chat lines in an otherwise ASCII file.
    if (i % 13 == 0) text += Utf8ToCp1251("Чат: " + n + ": привет") + "\r\n";
  }
  return text;
}

// Both loads must be kOk first, because ASSERT leaves the helper before any buffer is
// dereferenced. Then line ends, wraps, every stored list, the names, the format and the build are
// compared.
void ExpectSameLog(const LoadResult& a, const LoadResult& b) {
  ASSERT_EQ(a.status, LoadStatus::kOk);
  ASSERT_EQ(b.status, LoadStatus::kOk);
  EXPECT_TRUE(std::ranges::equal(a.log.buffer->line_ends, b.log.buffer->line_ends));
  EXPECT_EQ(a.log.buffer->line_wraps, b.log.buffer->line_wraps);
  EXPECT_EQ(S(a.log.kill_lines), S(b.log.kill_lines));
  EXPECT_EQ(S(a.log.session_lines), S(b.log.session_lines));
  EXPECT_EQ(S(a.log.chat_lines), S(b.log.chat_lines));
  EXPECT_EQ(S(a.log.special_kill_lines), S(b.log.special_kill_lines));
  EXPECT_EQ(S(a.log.player_names), S(b.log.player_names));
  EXPECT_EQ(a.log.kill_format, b.log.kill_format);
  EXPECT_EQ(a.log.game_build, b.log.game_build);
}

// A log big enough to be shared by two threads must give what one thread gives.
TEST(OpenFileLogTest, TwoThreadsGiveTheResultOfOne) {
  testing::TempDir dir;
  const std::string text = MixedLog();
  const auto path = dir.Write("big.log", text);
  // Fails if MixedLog ever drops to 2 MiB or less.
  ASSERT_GT(text.size(), std::size_t{2} << 20);
  LoadRequest one = Request(path);
  one.threads = 1;
  LoadRequest two = Request(path);
  two.threads = 2;
  const LoadResult a = OpenFileLog(one), b = OpenFileLog(two);
  ExpectSameLog(a, b);
  EXPECT_EQ(a.log.game_build, 3119);
  EXPECT_EQ(a.log.player_names.size(), 997u + 13u);
  EXPECT_EQ(a.log.session_lines.size(),
            13u * 6u);  // identity lines: each killer with each hash
}

// The thread that reports the progress is held up at every report, so the
// other finishes its half first and takes over the far half of what is left,
// again and again: the pieces must still join in file order.
TEST(OpenFileLogTest, AThreadHeldUpLeavesItsWorkToTheOther) {
  testing::TempDir dir;
  const auto path = dir.Write("big.log", MixedLog());
  LoadRequest one = Request(path);
  one.threads = 1;
  LoadRequest two = Request(path);
  two.threads = 2;
  // Sleeps 5 ms on each report strictly between one third and 1. For example, 0.5 sleeps, while
  // the final 1.0 does not.
  two.progress = [](double f) {
    if (f > 1.0 / 3 && f < 1.0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  ExpectSameLog(OpenFileLog(one), OpenFileLog(two));
}

// 200000 short kill lines give many chances to report. last starts at -1, so the first report
// always counts as monotonic, and the final one must be exactly 1.0.
TEST(OpenFileLogTest, ProgressIsReportedAFewHundredTimesAtMost) {
  testing::TempDir dir;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "a killed by b HIT=0.5 HIM=1.0\n";
  LoadRequest req = Request(dir.Write("p.log", text));
  int calls = 0;
  double last = -1;
  bool monotonic = true;
  req.progress = [&](double f) {
    ++calls;
    monotonic = monotonic && f >= last;
    last = f;
  };
  ASSERT_EQ(OpenFileLog(req).status, LoadStatus::kOk);
  EXPECT_LE(calls, 600);
  EXPECT_TRUE(monotonic);
  EXPECT_DOUBLE_EQ(last, 1.0);
}

TEST(OpenFileLogTest, StopAbandonsThePass) {
  testing::TempDir dir;
  LoadRequest req =
      Request(dir.Write("s.log", Join({"a killed by b HIT=0.5 HIM=1.0"})));
  // stop is already true before the call, so the pass gives up at once and reports kStopped.
  std::atomic<bool> stop{true};
  req.stop = &stop;
  EXPECT_EQ(OpenFileLog(req).status, LoadStatus::kStopped);
}

}  // namespace
}  // namespace vigilog
