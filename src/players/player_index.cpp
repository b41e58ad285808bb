// Building the dossier index. Each count keys a line by the text that stands
// where a nick would have to stand for the dossier's test to hold: the text
// between " killed by " and the first " from " after it, the text before the
// first " killed by ", and so on. A nick holding that cutting token is left to
// a walk, so every answer equals the walk's.
#include "players/player_index.h"

#include <algorithm>

#include "log/grammar.h"
#include "players/whole_value.h"

namespace vigilog {
namespace {

constexpr std::string_view kKilledBy = " killed by ";
constexpr std::string_view kFrom = " from ";

const std::vector<std::uint32_t>& EmptyLines() {
  static const std::vector<std::uint32_t> empty;
  return empty;
}

void AddLine(std::vector<std::uint32_t>& lines, std::uint32_t n) {
  if (lines.empty() || lines.back() != n) lines.push_back(n);
}

// Adds one to each distinct key of one line.
void CountDistinct(std::unordered_map<std::string_view, std::uint32_t>& counts,
                   std::vector<std::string_view>& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  for (std::string_view k : keys) ++counts[k];
  keys.clear();
}

}  // namespace

bool PlayerIndex::IsIndexedValue(std::string_view value) {
  bool dot = false;
  for (char c : value) {
    if (c == '.') {
      dot = true;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
      return false;
    }
  }
  // The words of the line ("session", "hash", "ping") and short numbers stay
  // out; a hash has 32 characters and an IP at least one point.
  return dot || value.size() >= 8;
}

PlayerIndex::PlayerIndex(const ParsedLog& log) {
  const auto& sessions = log.session_lines;
  for (std::uint32_t i = 0; i < sessions.size(); ++i) {
    std::string_view line = sessions[i];
    std::string_view nick = SessionNick(line);
    session_by_nick_[nick].push_back(i);
    for (std::string_view label :
         {std::string_view("name: "), std::string_view("name : ")}) {
      for (std::size_t a = line.find(label); a != std::string_view::npos;
           a = line.find(label, a + 1)) {
        std::size_t start = a + label.size();
        std::size_t end = line.find("),", start);
        if (end != std::string_view::npos)
          AddLine(named_session_[line.substr(start, end - start)], i);
      }
    }
    ForEachValueRun(line, [&](std::string_view run) {
      if (IsIndexedValue(run)) AddLine(value_lines_[run], i);
    });
  }
  // A line may name the same nick twice; its number then stands once, and
  // the numbers stay ascending because lines are visited in order.

  std::vector<std::string_view> keys;
  const int format = log.kill_format;
  for (std::string_view line : log.kill_lines) {
    if (format == 1 || format == 2) {
      std::size_t a = line.find(" [");
      if (a != std::string_view::npos) ++hits_[line.substr(0, a)];
    } else if (format >= 3) {
      for (std::size_t a = line.find(kKilledBy); a != std::string_view::npos;
           a = line.find(kKilledBy, a + 1)) {
        std::size_t start = a + kKilledBy.size();
        std::size_t b = line.find(kFrom, start);
        if (b == std::string_view::npos)
          break;  // no later " killed by " has one either
        keys.push_back(line.substr(start, b - start));
      }
      CountDistinct(kills_, keys);
      std::size_t first = line.find(kKilledBy);
      if (first != std::string_view::npos)
        keys.push_back(line.substr(0, first));
      if (log.signed_log) {
        const std::size_t third =
            detail::AfterChars(line, 2);  // after a two-character prefix
        std::size_t second = line.find(kKilledBy, third);
        if (second != std::string_view::npos)
          keys.push_back(line.substr(third, second - third));
      }
      CountDistinct(deaths_, keys);
    }
  }

  for (std::uint32_t i = 0; i < log.special_kill_lines.size(); ++i) {
    std::string_view line = log.special_kill_lines[i];
    special_by_first_word_[line.substr(0, line.find(' '))].push_back(i);
  }
}

const std::vector<std::uint32_t>& PlayerIndex::SessionLinesOf(
    std::string_view nick) const {
  auto it = session_by_nick_.find(nick);
  return it == session_by_nick_.end() ? EmptyLines() : it->second;
}

const std::vector<std::uint32_t>* PlayerIndex::NamedSessionLines(
    std::string_view nick) const {
  if (nick.find("),") != std::string_view::npos) return nullptr;
  auto it = named_session_.find(nick);
  return it == named_session_.end() ? &EmptyLines() : &it->second;
}

const std::vector<std::uint32_t>* PlayerIndex::SessionLinesWithValue(
    std::string_view value) const {
  if (!IsIndexedValue(value)) return nullptr;
  auto it = value_lines_.find(value);
  return it == value_lines_.end() ? &EmptyLines() : &it->second;
}

std::optional<std::uint32_t> PlayerIndex::Hits(std::string_view nick) const {
  if (nick.find(" [") != std::string_view::npos) return std::nullopt;
  auto it = hits_.find(nick);
  return it == hits_.end() ? 0 : it->second;
}

std::optional<std::uint32_t> PlayerIndex::Kills(std::string_view nick) const {
  // " from " also occurs straddling the nick's end when the nick ends in "
  // from".
  if (nick.find(" from") != std::string_view::npos) return std::nullopt;
  auto it = kills_.find(nick);
  return it == kills_.end() ? 0 : it->second;
}

std::optional<std::uint32_t> PlayerIndex::Deaths(std::string_view nick) const {
  if (nick.find(" killed by") != std::string_view::npos) return std::nullopt;
  auto it = deaths_.find(nick);
  return it == deaths_.end() ? 0 : it->second;
}

const std::vector<std::uint32_t>& PlayerIndex::SpecialLinesStartingWith(
    std::string_view first_word) const {
  auto it = special_by_first_word_.find(first_word);
  return it == special_by_first_word_.end() ? EmptyLines() : it->second;
}

}  // namespace vigilog
