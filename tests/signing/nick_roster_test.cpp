// The per-player line lists: their nicks are exactly the loading pass's, and
// every nick that occurs in a line is found, overlapping ones included.
#include "nick_roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "line_reader.h"
#include "log/open_file_log.h"
#include "platform/process.h"
#include "test_util.h"

namespace logproc {
namespace {

using vigilog::testing::BinDir;
using vigilog::testing::SigningDir;

TEST(NickMatcher, FindsEveryNickInALineAsASubstringSearchWould) {
  const std::vector<std::string> nicks = {"Dog",   "Doggy", "og",  "g",
                                          "yDo",   "Лис",   "ис",  "a.b",
                                          "Dog_2", "ggy",   "Dogg"};
  const NickMatcher matcher(nicks);
  for (const std::string line : {"Doggy killed by Dog_2", "yDoggyDog", "Лиса",
                                 "a.ba.b", "", "zzz", "gDogg", "DoDoDoggy"}) {
    std::set<int> found;
    matcher.Find(line, [&](int id) { found.insert(id); });
    std::set<int> expected;
    for (std::size_t i = 0; i < nicks.size(); ++i)
      if (line.find(nicks[i]) != std::string::npos)
        expected.insert(static_cast<int>(i));
    EXPECT_EQ(found, expected) << line;
  }
}

// A generated log of every line kind and dialect, in each encoding a log can
// be signed in: the nicks the signature covers are the nicks the desktop
// program lists, so every nick it offers can get a complete copy.
TEST(NickGatherer, TakesTheNicksOfTheLoadingPass) {
  const std::filesystem::path genlog = BinDir() / vigilog::PathFromUtf8(vigilog::ExecutableFileName("genlog"));
  if (!std::filesystem::exists(genlog)) GTEST_SKIP() << "genlog is not built";
  SigningDir dir;
  for (const char* encoding : {"cp1251", "utf8", "utf8-bom"}) {
    const std::filesystem::path log = dir / (std::string(encoding) + ".log");
    const std::filesystem::path out = dir / "genlog.out";
    vigilog::testing::WriteBytes(out, "");
    vigilog::ProcessSpec spec{
        genlog,
        {"--dialect", "1-5", "--lines", "4000", "--eol", "mixed", "--encoding",
         encoding, "--players", "40", "--signed", "-o", log.string()},
        dir.path(),
        out,
        false};
    ASSERT_TRUE(vigilog::RunProcess(spec, {}).started);

    vigilog::LoadRequest request;
    request.path = log;
    request.edition.showgame = false;
    const vigilog::LoadResult loaded = vigilog::OpenFileLog(request);
    ASSERT_EQ(loaded.status, vigilog::LoadStatus::kOk);
    std::vector<std::string> listed(loaded.log.player_names.begin(),
                                    loaded.log.player_names.end());
    std::sort(listed.begin(), listed.end());
    ASSERT_GT(listed.size(), 10u) << encoding;

    LineReader lines;
    std::string error;
    ASSERT_TRUE(lines.Open(log, 0, std::filesystem::file_size(log), &error));
    std::string_view line;
    bool first = true;
    std::optional<NickGatherer> gatherer;
    while (lines.NextLine(line)) {
      if (first) {
        const bool bom = line.starts_with("\xEF\xBB\xBF");
        gatherer.emplace(bom);
        if (bom) line.remove_prefix(3);
        first = false;
      }
      gatherer->AddLine(line);
    }
    EXPECT_EQ(gatherer->Nicks(), listed) << encoding;
  }
}

}  // namespace
}  // namespace logproc
