// The set of names already seen in a pass: a text is new exactly once, and
// texts that differ in any one byte, or only in length, are both new.
#include "log/name_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigilog::detail {
namespace {

TEST(SeenNamesTest, EachDistinctTextIsNewOnce) {
  // Every length around the 4- and 8-byte steps of the comparison, each
  // changed at every position; the copies live apart from the originals.
  std::vector<std::string> texts;
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string base;
    for (std::size_t i = 0; i < n; ++i)
      base += static_cast<char>('a' + (i * 7 + n) % 26);
    texts.push_back(base);
    for (std::size_t i = 0; i < n; ++i) {
      std::string changed = base;
      changed[i] = static_cast<char>(changed[i] ^ 0x20);
      texts.push_back(changed);
    }
  }
  SeenNames seen;
  for (const std::string& t : texts) EXPECT_TRUE(seen.Insert(t)) << t;
  const std::vector<std::string> again(texts.begin(), texts.end());
  for (const std::string& t : again) EXPECT_FALSE(seen.Insert(t)) << t;
  // A prefix of a longer text is a text of its own.
  SeenNames prefixes;
  const std::string nick = "ШрамxXx76568_long_nick";
  for (std::size_t n = 0; n <= nick.size(); ++n)
    EXPECT_TRUE(prefixes.Insert(std::string_view(nick).substr(0, n))) << n;
}

}  // namespace
}  // namespace vigilog::detail
