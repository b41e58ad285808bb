// LineViews: a list of views kept as 32-bit starts must give back exactly the
// views it was given, whatever line ends, cut views, other texts, joins and
// moves it saw.
#include "log/line_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vigilog {
namespace {

using Views = std::vector<std::string_view>;

// Same texts at the same places: the views themselves, not only their bytes.
void ExpectSame(const LineViews& got, const Views& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(static_cast<const void*>(got[i].data()), static_cast<const void*>(want[i].data())) << i;
    EXPECT_EQ(got[i].size(), want[i].size()) << i;
  }
  EXPECT_EQ(Views(got.begin(), got.end()), want);
}

// Every kind of view the loading pass and the tests make, over one text: LF,
// CR LF and a lone CR, an empty line, suffixes, the same line twice, a view
// cut short, one that spans a line end, and the unterminated last line.
struct Fixture {
  std::string text = "alpha\nbravo one\r\ncharlie\r\rdelta\nlast line";
  std::string_view t{text};
  std::string_view Line(std::string_view s) const { return t.substr(t.find(s), s.size()); }
};

TEST(LineViewsTest, GivesBackEveryViewItTook) {
  Fixture f;
  const Views views = {
      f.Line("alpha"),
      f.Line("bravo one"),
      f.Line("one"),                        // a suffix, as kill lines are
      f.Line("one"),                        // the same start again
      f.Line("charlie"),
      f.t.substr(f.t.find("charlie"), 12),  // runs across the CRs
      f.t.substr(f.t.find("charlie") + 8, 0),  // the empty line between CR and CR
      f.Line("delta").substr(0, 3),         // cut short: not at a line end
      f.Line("last line"),                  // no line end after it
      f.Line("line"),
  };
  LineViews compact(f.t);
  for (std::string_view v : views) compact.push_back(v);
  ExpectSame(compact, views);

  // The classifier's way, for views that run to a line end or the text's end.
  LineViews lines(f.t);
  const Views whole = {f.Line("alpha"), f.Line("bravo one"), f.Line("charlie"),
                       f.t.substr(f.t.find("charlie") + 8, 0), f.Line("delta"), f.Line("last line")};
  for (std::string_view v : whole) lines.push_back_line(v);
  ExpectSame(lines, whole);

  // pop_back drops a view kept apart as well as a plain one.
  compact.pop_back();
  compact.pop_back();
  compact.push_back(f.Line("last"));
  Views popped(views.begin(), views.end() - 2);
  popped.push_back(f.Line("last"));
  ExpectSame(compact, popped);
}

// Ends are looked for a window of bytes at a time: lines shorter and longer
// than a window, each line end, and a text of lines ended by CR alone (where
// no LF follows at all).
TEST(LineViewsTest, LongLinesAndLinesEndedByCrAlone) {
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> at;  // start, length
    for (std::size_t length : {0, 1, 255, 256, 257, 511, 512, 1000, 3}) {
      at.emplace_back(text.size(), length);
      text.append(length, 'x');
      text += end;
    }
    at.emplace_back(text.size(), 700);  // the last line, with no line end
    text.append(700, 'y');
    const std::string_view t(text);
    LineViews list(t);
    Views want;
    for (const auto& [start, length] : at) {
      want.push_back(t.substr(start, length));
      list.push_back_line(want.back());
      want.push_back(t.substr(start + length / 2, length - length / 2));  // a suffix
      list.push_back(want.back());
    }
    ExpectSame(list, want);
  }
}

TEST(LineViewsTest, ViewsOutsideTheTextOrOutOfOrderKeepTheirPlaces) {
  Fixture f;
  const std::string other = "elsewhere\n";
  const std::vector<Views> cases = {
      {f.Line("bravo one"), std::string_view(other).substr(0, 9), f.Line("delta")},  // another text
      {f.Line("delta"), f.Line("alpha")},                                            // going back
      {std::string_view(), f.Line("alpha")},                                         // an empty view first
  };
  for (const Views& views : cases) {
    LineViews list(f.t);
    for (std::string_view v : views) list.push_back(v);
    ExpectSame(list, views);
    LineViews without_text;  // a list that was never told of a text
    for (std::string_view v : views) without_text.push_back(v);
    ExpectSame(without_text, views);
  }
}

TEST(LineViewsTest, JoinsCopiesAndMoves) {
  Fixture f;
  LineViews first(f.t), second(f.t);
  first.push_back(f.Line("alpha"));
  first.push_back(f.Line("bravo").substr(0, 2));  // kept apart
  second.push_back_line(f.Line("delta"));
  second.push_back(f.Line("last").substr(0, 2));  // kept apart
  second.push_back_line(f.Line("last line"));
  LineViews joined = first;
  joined.Append(second);
  const Views all = {f.Line("alpha"), f.Line("bravo").substr(0, 2), f.Line("delta"),
                     f.Line("last").substr(0, 2), f.Line("last line")};
  ExpectSame(joined, all);

  // A part of it, as a job's copy takes.
  LineViews part;
  part.Append(joined, 1, 4);
  ExpectSame(part, Views(all.begin() + 1, all.begin() + 4));
  EXPECT_TRUE(part.SharesTextWith(joined));

  // Views of another text after it: the list keeps both.
  const std::string more = "more\n";
  LineViews later(more);
  later.push_back_line(std::string_view(more).substr(0, 4));
  joined.Append(later);
  Views with_more = all;
  with_more.push_back(std::string_view(more).substr(0, 4));
  ExpectSame(joined, with_more);

  // The text copied elsewhere: views into it follow, the others stay.
  std::string moved = f.text;
  LineViews moving = first;
  moving.Append(second);
  moving.Rebase(f.t, moved.data());
  Views want;
  for (std::string_view v : all)
    want.push_back(std::string_view(moved.data() + (v.data() - f.t.data()), v.size()));
  ExpectSame(moving, want);
  joined.Rebase(f.t, moved.data());
  want.push_back(with_more.back());
  ExpectSame(joined, want);

  // A text that grows in place: views added later may end past the first end.
  std::string growing;
  growing.reserve(64);
  growing = "one\n";
  LineViews grow(growing);
  grow.push_back_line(std::string_view(growing).substr(0, 3));
  const char* before = growing.data();
  growing += "two\nthree";
  ASSERT_EQ(growing.data(), before);
  LineViews added(growing);
  added.push_back_line(std::string_view(growing).substr(4, 3));
  added.push_back_line(std::string_view(growing).substr(8, 5));
  grow.Append(added);
  ExpectSame(grow, {std::string_view(growing).substr(0, 3), std::string_view(growing).substr(4, 3),
                    std::string_view(growing).substr(8, 5)});
}

#if defined(__linux__) && UINTPTR_MAX > 0xffffffffu
// Starts past 4 and 8 GiB, in a sparse mapping: only the pages written to
// take memory.
TEST(LineViewsTest, StartsPastFourGibibytes) {
  constexpr std::size_t k4G = std::size_t{1} << 32;
  const std::size_t size = 2 * k4G + 4096;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (map == MAP_FAILED) GTEST_SKIP() << "no room for a sparse 8 GiB mapping";
  char* text = static_cast<char*>(map);
  const std::vector<std::size_t> at = {0, 100, k4G - 3, k4G + 7, 2 * k4G - 2, 2 * k4G + 10};
  for (std::size_t a : at) std::memcpy(text + a, "x\n", 2);
  std::memcpy(text + size - 3, "end", 3);
  const std::string_view all(text, size);
  LineViews list(all);
  Views want;
  for (std::size_t a : at) {
    want.push_back(all.substr(a, 1));
    list.push_back_line(want.back());
  }
  want.push_back(all.substr(size - 3));
  list.push_back_line(want.back());
  ExpectSame(list, want);
  list.pop_back();
  list.pop_back();  // back below 8 GiB
  list.push_back_line(all.substr(2 * k4G - 2, 1));
  want.resize(want.size() - 2);
  want.push_back(all.substr(2 * k4G - 2, 1));
  ExpectSame(list, want);
  munmap(map, size);
}
#endif

}  // namespace
}  // namespace vigilog
