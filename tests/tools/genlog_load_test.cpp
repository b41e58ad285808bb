// Generated logs through the real loading pass: every store is filled, the
// dialect and build come out as generated, and the pass counts each kind of
// line exactly as the grammar's plain substring tests count it in the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "gen_options.h"
#include "generator.h"
#include "log/open_file_log.h"
#include "sink.h"
#include "support/temp_dir.h"
#include "text/cp1251.h"

namespace genlog {
namespace {

bool Has(std::string_view line, std::string_view token) { return line.find(token) != std::string_view::npos; }

// Per-category line counts the loading pass must reach.
struct Expected {
  std::size_t kill = 0, session = 0, chat = 0, ban = 0, special = 0;
};

// The kinds of the UTF-8 lines of `text` by the grammar's substring tests.
Expected Count(std::string_view text) {
  // Lines holding any of these tokens never count as kills, but they are still checked for the
  // other categories.
  static constexpr std::string_view kExcluded[] = {"meshes\\brkbl", "[breakable_object]", "mp_lv_rad",
                                                   "level_prefix_mp_actor", "physic_destroyable_object"};
  Expected e;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // The last line may lack a newline; end then stops at the text's end, and pos moves past it,
    // which ends the loop.
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view l = text.substr(pos, end - pos);
    pos = end + 1;
    const bool excluded = std::any_of(std::begin(kExcluded), std::end(kExcluded), [&](auto t) { return Has(l, t); });
    if (!excluded) {
      // There are three kill shapes, and each adds separately. A line with "killed by", HIT=, HIM=
      // and DST= therefore counts twice.
      if (!Has(l, "killed by") && Has(l, "HP") && Has(l, "K_AP")) ++e.kill;
      if (Has(l, "killed by") && Has(l, "HIT=") && Has(l, "HIM=")) ++e.kill;
      if (Has(l, "killed by") && Has(l, "HIT=") && Has(l, "DST=")) ++e.kill;
    }
    if (Has(l, "session id") || Has(l, "session_id")) ++e.session;
    if (Has(l, "Чат")) ++e.chat;
    // The bools add as 0 or 1, so a line holding both ban tokens counts twice.
    e.ban += Has(l, "blocked") + Has(l, "banned by");
    if (Has(l, "died from bleeding") || Has(l, " by anomaly") || Has(l, " by radiation") || Has(l, "отНож") ||
        (Has(l, "killed") && (Has(l, "в голову") || Has(l, "himself") || Has(l, "with_eyeshot") ||
                              Has(l, "от Нож") || Has(l, "Граната Ф"))))
      ++e.special;
  }
  return e;
}

// testing::TempDir here is gtest's folder-path function, not the TempDir class. The bytes go to a
// file there and are loaded with the edition display off and a fixed collation locale, and then
// the file is deleted.
vigilog::LoadResult LoadText(const std::string& bytes, const std::string& name) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
  vigilog::testing::WriteBytes(path, bytes);
  vigilog::LoadRequest request;
  request.path = path;
  request.edition.showgame = false;
  request.collation_locale = "ru_RU";
  vigilog::LoadResult result = vigilog::OpenFileLog(request);
  std::filesystem::remove(path);
  return result;
}

// Each case generates its log twice with the same options and seed: once in the target encoding
// and line ends, to be loaded, and once as plain UTF-8 with LF, to be counted. The last case uses
// kNone to cover a log without an edition.
TEST(GenlogThroughTheLoadingPass, EveryDialectEditionAndEncodingLoadsAsGenerated) {
  struct Case {
    int dialect;
    Edition edition;
    Encoding encoding;
    LineEnd end;
  };
  const Case cases[] = {
      {1, Edition::kSoc, Encoding::kCp1251, LineEnd::kCrLf}, {2, Edition::kSoc, Encoding::kUtf8, LineEnd::kLf},
      {3, Edition::kCs, Encoding::kUtf8Bom, LineEnd::kCrLf}, {4, Edition::kCop, Encoding::kUtf16Le, LineEnd::kCr},
      {5, Edition::kCop, Encoding::kUtf16Be, LineEnd::kMixed}, {3, Edition::kNone, Encoding::kCp1251, LineEnd::kMixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dialect " + std::to_string(c.dialect) + " encoding " + std::to_string(static_cast<int>(c.encoding)));
    GenOptions o;
    o.max_lines = 1500;
    o.seed = 11 + c.dialect;
    o.dialects = {c.dialect};
    o.edition = c.edition;
    o.encoding = c.encoding;
    o.line_end = c.end;
    Sink sink(c.encoding, c.end, nullptr, o.seed);
    ASSERT_TRUE(Generate(o, sink));
    Sink plain(Encoding::kUtf8, LineEnd::kLf, nullptr, o.seed);
    ASSERT_TRUE(Generate(o, plain));

    const vigilog::LoadResult r = LoadText(sink.Text(), "generated.log");
    ASSERT_EQ(r.status, vigilog::LoadStatus::kOk) << r.message;
    const vigilog::ParsedLog& log = r.log;
    // The buffer must hold exactly max_lines lines whatever the encoding or line ends.
    EXPECT_EQ(log.buffer->LineCount(), 1500u);
    EXPECT_EQ(log.kill_format, c.dialect);
    EXPECT_EQ(log.game_build, BuildOf(c.edition));
    const Expected e = Count(plain.Text());
    // This guards against a weak sample: over 300 kills, and every other category nonzero, since
    // any zero factor makes the product zero.
    EXPECT_GT(e.kill, 300u);
    EXPECT_GT(e.session * e.chat * e.ban * e.special, 0u);
    EXPECT_EQ(log.kill_lines.size(), e.kill);
    EXPECT_EQ(log.session_lines.size(), e.session);
    EXPECT_EQ(log.chat_lines.size(), e.chat);
    EXPECT_EQ(log.ban_lines.size(), e.ban);
    EXPECT_EQ(log.special_kill_lines.size(), e.special);
    // Console markers are gone from every stored kill line, nick markers stay.
    for (std::string_view k : log.kill_lines) {
      EXPECT_FALSE(k.starts_with("# srv: ")) << k;
      EXPECT_TRUE(!k.starts_with("- ") || k.starts_with("- killed by") || k.starts_with("- [")) << k;
    }
    // Every player who connected is listed, the marker-like nicks included.
    const std::string& text = plain.Text();
    int nicks = 0;
    bool marker_nick = false;
    // Each nick runs from the preceding "\n- " up to " connected". A one-character nick is the
    // marker-like case, which must turn up at least once.
    for (std::size_t at = text.find(" connected\n"); at != std::string::npos; at = text.find(" connected\n", at + 1)) {
      const std::size_t start = text.rfind("\n- ", at) + 3;
      const std::string nick = text.substr(start, at - start);
      ++nicks;
      marker_nick |= nick.size() == 1;
      EXPECT_NE(std::find(log.player_names.begin(), log.player_names.end(), nick), log.player_names.end()) << nick;
    }
    EXPECT_GT(nicks, 10);
    EXPECT_TRUE(marker_nick);
  }
}

// The sample file is read raw and converted from CP1251 to UTF-8 before counting, so the expected
// counts use the same substring rules as the generated logs.
TEST(GenlogThroughTheLoadingPass, TheSampleLogReadsAsAClearSkyDialect3Log) {
  const std::string bytes =
      vigilog::testing::ReadBytes(std::string(VIGILOG_SOURCE_DIR) + "/data/sample/server.log");
  ASSERT_FALSE(bytes.empty());
  const vigilog::LoadResult r = LoadText(bytes, "sample.log");
  ASSERT_EQ(r.status, vigilog::LoadStatus::kOk);
  EXPECT_EQ(r.log.kill_format, 3);
  EXPECT_EQ(r.log.game_build, 3795);
  EXPECT_EQ(r.edition_text, "Чистое Небо (build 3795)");
  const Expected e = Count(vigilog::Cp1251ToUtf8(bytes));
  EXPECT_EQ(r.log.kill_lines.size(), e.kill);
  EXPECT_EQ(r.log.chat_lines.size(), e.chat);
  EXPECT_EQ(r.log.ban_lines.size(), e.ban);
  // 10 to 25 players (plus the blocked line, which the list shows whole).
  EXPECT_GE(r.log.player_names.size(), 11u);
  // The bounds allow 10 to 25 players plus one extra entry.
  EXPECT_LE(r.log.player_names.size(), 26u);
}

}  // namespace
}  // namespace genlog
